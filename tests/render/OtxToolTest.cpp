// otxtool under bad conditions: every output on a full disk fails with the reason and leaves the old
// file whole, a folder given for a file is refused, and a script's "enter" and "exit" last for the
// lines after them as in any script file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "PictureWriter.h"
#include "platform/FullDisk.h"
#include "platform/TempFolder.h"
#include "render/RunProgram.h"

namespace {

const std::string TOOL = OTXTOOL_BINARY;
const std::string TERRAIN = "Spawn t FractalTerrain\r\nt/GenerateHeightMap h 32 7 0 1 0.5 2\r\n";

int RunTool(const std::string& arguments, std::string& output, bool fullDisk = false) {
    return fullDisk ? RunProgram(OnAFullDisk(TOOL + " " + arguments), "", output)
                    : RunProgram(TOOL, arguments, output);
}

std::set<std::string> Names(const TempFolder& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(OtxToolOutput, OnAFullDiskEveryOutputFailsAndTheOldFileStaysWhole) {
    TempFolder folder;
    std::vector<uint8_t> rgba(64 * 64 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = uint8_t(i * 7919 % 251);  // noise, so the picture is many blocks long
    }
    ASSERT_TRUE(WritePng(folder / "in.png", 64, 64, rgba));
    std::string output;
    ASSERT_EQ(RunTool("from-png " + folder / "in.png " + folder / "t.otx", output), 0) << output;
    WriteBytes(folder / "s.osc", TERRAIN);
    const struct {
        const char* what;
        std::string arguments;
        const char* file;  // the output, holding old bytes before the run
    } cases[] = {
        {"to-png", "to-png " + folder / "t.otx " + folder / "old.png", "old.png"},
        {"from-png over a texture", "from-png " + folder / "in.png " + folder / "old.otx", "old.otx"},
        {"run into a picture", "run " + folder / "s.osc --out h=" + folder / "old.png", "old.png"},
        {"run into a texture", "run " + folder / "s.osc --out h=" + folder / "old.otx", "old.otx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(folder / c.file, "old bytes");
        const std::set<std::string> before = Names(folder);
        EXPECT_EQ(RunTool(c.arguments, output, true), 1) << output;
        EXPECT_NE(output.find("cannot write " + folder / c.file + ": File too large"), std::string::npos)
            << output;
        EXPECT_EQ(ReadBytes(folder / c.file), "old bytes");
        EXPECT_EQ(Names(folder), before);  // no temporary file left behind
        // Without the limit the same command writes the file.
        EXPECT_EQ(RunTool(c.arguments, output), 0) << output;
        EXPECT_GT(ReadBytes(folder / c.file).size(), 100u);
    }
}

TEST(OtxToolOutput, AFolderWhereAFileIsExpectedIsNotAFile) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "dir.otx");
    for (const std::string& arguments :
         {"info " + folder / "dir.otx", "to-png " + folder / "dir.otx " + folder / "o.png",
          "from-png " + folder / "dir.otx " + folder / "o.otx",
          "run " + folder / "dir.otx --out h=" + folder / "o.png"}) {
        SCOPED_TRACE(arguments);
        std::string output;
        EXPECT_EQ(RunTool(arguments, output), 1) << output;
        EXPECT_NE(output.find(folder / "dir.otx: not a file"), std::string::npos) << output;
    }
}

TEST(OtxToolOutput, EnterAndExitMoveTheCurrentModuleForTheLinesAfterThem) {
    TempFolder folder;
    WriteBytes(folder / "path.osc", TERRAIN);
    WriteBytes(folder / "enter.osc",
               "Spawn t FractalTerrain\r\nenter t\r\nGenerateHeightMap h 32 7 0 1 0.5 2\r\n"
               "exit\r\nSpawn u FractalTerrain\r\n");
    std::string byPath, entered;
    ASSERT_EQ(RunTool("run " + folder / "path.osc --out h=" + folder / "a.otx", byPath), 0) << byPath;
    ASSERT_EQ(RunTool("run " + folder / "enter.osc --out h=" + folder / "b.otx", entered), 0) << entered;
    EXPECT_EQ(entered.find("is not available"), std::string::npos) << entered;
    EXPECT_EQ(entered, byPath);  // the same texture: "h 32x32 crc32=..."
    EXPECT_EQ(ReadBytes(folder / "b.otx"), ReadBytes(folder / "a.otx"));
}

}  // namespace
