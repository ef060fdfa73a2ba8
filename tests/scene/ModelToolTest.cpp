// Tests of modeltool on the generated test model: the dump of its text and the dump of the cache
// that convert makes from it are the same text, and that text is the golden one; dump writes and
// deletes nothing, and an unreadable file exits 1 with the log line on stderr.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/FullDisk.h"
#include "platform/TempFolder.h"

namespace {

// Runs modeltool with the arguments in the folder, stdout and stderr into files there; the exit code.
int ModelTool(const TempFolder& folder, const std::string& arguments) {
    const std::string command =
        "cd '" + folder.Path() + "' && '" + MODELTOOL_BINARY + "' " + arguments + " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ModelToolTest, TextAndCacheDumpAlikeAndMatchTheGoldenDump) {
    TempFolder folder;
    const std::string text = folder / "Data/Models/test/rig.o3dt";
    const std::string cache = folder / "Data/Models/test/rig.o3d";
    ASSERT_EQ(ModelTool(folder, "rig Data"), 0);
    ASSERT_TRUE(std::filesystem::exists(text));
    EXPECT_TRUE(std::filesystem::exists(folder / "Data/Models/test/rig_bend.oant"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Data/Textures/rig_strip.otx"));

    ASSERT_EQ(ModelTool(folder, "dump Data/Models/test/rig.o3dt"), 0);
    const std::string fromText = ReadBytes(folder / "out.txt");
    EXPECT_TRUE(std::filesystem::exists(text));  // read only
    EXPECT_FALSE(std::filesystem::exists(cache));

    ASSERT_EQ(ModelTool(folder, "convert Data test/rig"), 0) << ReadBytes(folder / "err.txt");
    EXPECT_FALSE(std::filesystem::exists(text));
    ASSERT_TRUE(std::filesystem::exists(cache));
    ASSERT_EQ(ModelTool(folder, "dump Data/Models/test/rig.o3d"), 0);
    const std::string fromCache = ReadBytes(folder / "out.txt");

    EXPECT_EQ(fromCache, fromText);
    const std::string golden = ReadBytes(std::string(QUILLIMET_SCENE_GOLDEN_DIR) + "/rig.dump");
    EXPECT_EQ(fromText, golden) << "regenerate with: modeltool dump Data/Models/test/rig.o3dt";
}

TEST(ModelToolTest, AnUnreadableFileExitsOneWithTheLogLine) {
    TempFolder folder;
    EXPECT_EQ(ModelTool(folder, "dump Data/Models/none.o3dt"), 1);
    EXPECT_NE(ReadBytes(folder / "err.txt").find("Cannot find model 'Data/Models/none'."), std::string::npos);
    WriteBytes(folder / "broken.o3d", std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(ModelTool(folder, "dump broken.o3d"), 1);
    EXPECT_NE(ReadBytes(folder / "err.txt").find("Cannot read model cache 'broken'."), std::string::npos);
    EXPECT_EQ(ReadBytes(folder / "out.txt"), "");
    EXPECT_EQ(ModelTool(folder, "convert Data none"), 1);
    EXPECT_EQ(ModelTool(folder, "frobnicate"), 2);
}

}  // namespace

namespace {

// The bend animation on the rig: its text and the cache that convert makes dump alike, with the
// keys of every node and the model posed half a second in, and that text is the golden one.
TEST(ModelToolTest, AnimationTextAndCacheDumpAlikeAndMatchTheGoldenDump) {
    TempFolder folder;
    const std::string text = folder / "Data/Models/test/rig_bend.oant";
    const std::string cache = folder / "Data/Models/test/rig_bend.oan";
    ASSERT_EQ(ModelTool(folder, "rig Data"), 0);
    ASSERT_EQ(ModelTool(folder, "dump Data/Models/test/rig.o3dt Data/Models/test/rig_bend.oant 0.5"), 0)
        << ReadBytes(folder / "err.txt");
    const std::string fromText = ReadBytes(folder / "out.txt");
    EXPECT_TRUE(std::filesystem::exists(text));  // read only
    EXPECT_FALSE(std::filesystem::exists(cache));

    ASSERT_EQ(ModelTool(folder, "convert Data test/rig test/rig_bend"), 0) << ReadBytes(folder / "err.txt");
    EXPECT_FALSE(std::filesystem::exists(text));
    ASSERT_TRUE(std::filesystem::exists(cache));
    ASSERT_EQ(ModelTool(folder, "dump Data/Models/test/rig.o3d Data/Models/test/rig_bend.oan 0.5"), 0);
    const std::string fromCache = ReadBytes(folder / "out.txt");

    EXPECT_EQ(fromCache, fromText);
    const std::string golden = ReadBytes(std::string(QUILLIMET_SCENE_GOLDEN_DIR) + "/rig_bend.dump");
    EXPECT_EQ(fromText, golden) << "regenerate with: modeltool dump Data/Models/test/rig.o3dt "
                                   "Data/Models/test/rig_bend.oant 0.5";
    // Without a time the keys alone follow the model.
    ASSERT_EQ(ModelTool(folder, "dump Data/Models/test/rig.o3d Data/Models/test/rig_bend.oan"), 0);
    EXPECT_EQ(ReadBytes(folder / "out.txt"), fromText.substr(0, fromText.find("pose at")));
}

TEST(ModelToolTest, AnUnreadableAnimationExitsOneWithTheLogLine) {
    TempFolder folder;
    ASSERT_EQ(ModelTool(folder, "rig Data"), 0);
    const std::string model = "dump Data/Models/test/rig.o3dt ";
    EXPECT_EQ(ModelTool(folder, model + "none.oan"), 1);
    EXPECT_NE(ReadBytes(folder / "err.txt").find("Cannot find animation 'none'."), std::string::npos);
    WriteBytes(folder / "broken.oan", std::string("\x01\x00\x00\x00\x05\x00\x00\x00", 8));
    EXPECT_EQ(ModelTool(folder, model + "broken.oan"), 1);
    EXPECT_NE(ReadBytes(folder / "err.txt").find("Cannot read animation cache 'broken'."), std::string::npos);
    EXPECT_EQ(ReadBytes(folder / "out.txt"), "");
    EXPECT_EQ(ModelTool(folder, model + "Data/Models/test/rig_bend.oant soon"), 1);
}

}  // namespace

namespace {

// Runs modeltool in the folder as on a full disk; its exit code, stdout and stderr in output.
int ModelToolOnAFullDisk(const TempFolder& folder, const std::string& arguments, std::string& output) {
    const std::string command = "cd '" + folder.Path() + "' && " +
                                OnAFullDisk(std::string("'") + MODELTOOL_BINARY + "' " + arguments) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    output.clear();
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof(buffer), pipe)) {
        output += buffer;
    }
    const int status = pipe ? pclose(pipe) : -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ModelToolTest, RigOnAFullDiskSaysWhyAndLeavesNoEmptyFiles) {
    TempFolder folder;
    std::string output;
    EXPECT_EQ(ModelToolOnAFullDisk(folder, "rig Data", output), 1);
    EXPECT_NE(output.find("modeltool: cannot write Data/Models/test/rig.o3dt: File too large"),
              std::string::npos)
        << output;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "Data")) {
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
    // Files already there stay as they were.
    WriteBytes(folder / "Data/Models/test/rig.o3dt", "old text");
    EXPECT_EQ(ModelToolOnAFullDisk(folder, "rig Data", output), 1);
    EXPECT_EQ(ReadBytes(folder / "Data/Models/test/rig.o3dt"), "old text");
}

TEST(ModelToolTest, AFolderWhereAFileIsExpectedIsNotAFile) {
    TempFolder folder;
    ASSERT_EQ(ModelTool(folder, "rig Data"), 0);
    std::filesystem::create_directories(folder / "dir.o3d");
    std::filesystem::create_directories(folder / "dir.oan");
    for (const std::string arguments : {"dump dir.o3d", "dump Data/Models/test/rig.o3dt dir.oan"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(ModelTool(folder, arguments), 1);
        EXPECT_NE(ReadBytes(folder / "err.txt").find(": not a file"), std::string::npos)
            << ReadBytes(folder / "err.txt");
    }
}

TEST(ModelToolTest, ConvertThatConvertsNothingSaysWhy) {
    TempFolder folder;
    ASSERT_EQ(ModelTool(folder, "rig Data"), 0);
    const std::string models = folder / "Data/Models/test";
    // A read-only folder: the text stays and no cache is written.
    std::filesystem::permissions(models, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_EQ(ModelTool(folder, "convert Data test/rig"), 1);
    EXPECT_NE(ReadBytes(folder / "err.txt").find("Cannot write model cache 'test/rig'. Read-only"),
              std::string::npos)
        << ReadBytes(folder / "err.txt");
    std::filesystem::permissions(models, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    // A text cut short loads, but is not converted.
    const std::string text = ReadBytes(models + "/rig.o3dt");
    WriteBytes(models + "/rig.o3dt", text.substr(0, text.size() / 2));
    EXPECT_EQ(ModelTool(folder, "convert Data test/rig"), 1);
    EXPECT_NE(ReadBytes(folder / "err.txt").find("Model text 'test/rig' is cut short"), std::string::npos)
        << ReadBytes(folder / "err.txt");
    EXPECT_FALSE(std::filesystem::exists(models + "/rig.o3d"));
}

}  // namespace
