// The art names: every texture, model and clip the game asks for is in build/Data, every art name
// the sources write is listed, and every texture has power-of-two sides. The checks themselves are
// first seen to fail on small scratch folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "content/ArtList.h"
#include "platform/TempFolder.h"
#include "render/RunProgram.h"

namespace {

const std::string SOURCE = QUILLIMET_SOURCE_DIR;
const std::string BUILD = QUILLIMET_BUILD_DIR;
const std::string LIST = SOURCE + "/tests/content/art-names.txt";

void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void WriteOtxHeader(const std::string& path, int32_t width, int32_t height) {
    std::string bytes;
    for (int32_t value : {width, height, width, height}) {
        for (int b = 0; b < 4; ++b) {
            bytes += char((uint32_t(value) >> (8 * b)) & 255);
        }
    }
    Write(path, bytes);
}

std::string Joined(const std::vector<std::string>& messages) {
    std::string text;
    for (const std::string& message : messages) {
        text += message + "\n";
    }
    return text;
}

ArtList ReadList(const std::string& text, const TempFolder& folder) {
    Write(folder / "names.txt", text);
    ArtList list;
    std::string error;
    EXPECT_TRUE(list.Read(folder / "names.txt", error)) << error;
    return list;
}

}  // namespace

TEST(ArtNamesCheck, ReadsRowsAndRefusesALineWithoutAKnownKind) {
    TempFolder folder;
    const ArtList list =
        ReadList("# comment\r\n\r\ntexture gui/main/coin\r\nabsent zunlogo_a never loaded\r\n", folder);
    ASSERT_EQ(list.Rows().size(), 2u);
    EXPECT_EQ(list.Rows()[1].name, "zunlogo_a");
    EXPECT_EQ(list.Rows()[1].rest, "never loaded");
    EXPECT_EQ(list.Rows()[1].line, 4);

    Write(folder / "bad.txt", "texture a\npicture b\n");
    ArtList bad;
    std::string error;
    EXPECT_FALSE(bad.Read(folder / "bad.txt", error));
    EXPECT_NE(error.find("bad.txt:2:"), std::string::npos) << error;
}

// A listed file is found as the platform finds it (a folder spelled in another case), and a removed
// one is named.
TEST(ArtNamesCheck, NamesEachMissingFile) {
    TempFolder folder;
    const ArtList list = ReadList("texture Particles/glow_a\ntexture gui/main/coin\nmodel Bugs/bee\nclip "
                                  "Bugs/bee_idle\nabsent zunlogo_a x\n",
                                  folder);
    WriteOtxHeader(folder / "Data/Textures/particles/glow_a.otx", 4, 4);
    WriteOtxHeader(folder / "Data/Textures/gui/main/coin.otx", 4, 4);
    Write(folder / "Data/Models/Bugs/bee.o3d", "x");
    Write(folder / "Data/Models/Bugs/bee_idle.oan", "x");
    EXPECT_EQ(Joined(list.MissingFiles(folder / "Data")), "");

    std::filesystem::remove(folder / "Data/Textures/gui/main/coin.otx");
    std::filesystem::remove(folder / "Data/Models/Bugs/bee_idle.oan");
    const std::vector<std::string> missing = list.MissingFiles(folder / "Data");
    ASSERT_EQ(missing.size(), 2u) << Joined(missing);
    EXPECT_EQ(missing[0].rfind("Data/Textures/gui/main/coin.otx", 0), 0u) << missing[0];
    EXPECT_EQ(missing[1].rfind("Data/Models/Bugs/bee_idle.oan", 0), 0u) << missing[1];
}

TEST(ArtNamesCheck, LiteralsOfCodeAndTheirCovering) {
    TempFolder folder;
    const ArtList list =
        ReadList("texture gui/main/trophy_01_00\ntexture gui/main/coin\ntexture Particles/seeds_a\n", folder);
    const struct {
        const char* literal;
        bool covered;
    } cases[] = {
        {"gui/main/coin", true},        {"particles/SEEDS_A", true},  // the platform ignores case
        {"gui/main/trophy_0", true},    {"gui/main/", true},          // stems of composed names
        {"gui/main/co", false},         {"gui/main/nothing", false},  // a stem ends in _, 0 or /
        {"gui/main/trophy_02_", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.Covers(c.literal), c.covered) << c.literal;
    }

    const auto literals = ArtList::StringLiterals(
        "#include \"gui/cText.h\"\n/* \"gui/a\"\n */ f(\"gui/b\", 'x', '\"', \"q\\\"r\");\nR\"x(gui/c)x\"\n");
    ASSERT_EQ(literals.size(), 3u);
    EXPECT_EQ(literals[0], std::make_pair(3, std::string("gui/b")));
    EXPECT_EQ(literals[1], std::make_pair(3, std::string("q\\\"r")));
    EXPECT_EQ(literals[2], std::make_pair(4, std::string("gui/c")));
}

// A scratch copy of a source that asks for a texture nobody made is named with its line.
TEST(ArtNamesCheck, NamesAnUnlistedLiteralInTheSources) {
    TempFolder folder;
    const ArtList list = ReadList("texture gui/main/coin\n", folder);
    Write(folder / "src/game/cThing.cpp",
          "// draws \"gui/main/nothing\" once\nvoid F() {\n    Load(\"gui/main/coin\");\n    "
          "Load(\"gui/main/nothing\");\n    Log(\"guide/x\");\n}\n");
    const std::vector<std::string> unlisted = list.UnlistedLiterals(folder / "src");
    ASSERT_EQ(unlisted.size(), 1u) << Joined(unlisted);
    EXPECT_EQ(unlisted[0], "game/cThing.cpp:4: \"gui/main/nothing\" is not in art-names.txt");
}

TEST(ArtNamesCheck, NamesATextureWhoseSidesAreNoPowersOfTwo) {
    TempFolder folder;
    WriteOtxHeader(folder / "Textures/a.otx", 64, 32);
    WriteOtxHeader(folder / "Textures/gui/b.otx", 48, 64);
    WriteOtxHeader(folder / "Textures/c.otx", 0, 1);
    EXPECT_EQ(Joined(ArtList::NonPowerOfTwoTextures(folder / "Textures")),
              "c.otx is 0 x 1\ngui/b.otx is 48 x 64\n");
}

// The real list, Data folder and sources.
class ArtNames : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(list.Read(LIST, error)) << error;
    }
    ArtList list;
};

TEST_F(ArtNames, EveryListedNameIsInTheBuiltData) {
    EXPECT_EQ(Joined(list.MissingFiles(BUILD + "/Data")), "");
}

TEST_F(ArtNames, EveryArtNameTheSourcesWriteIsListed) {
    EXPECT_EQ(Joined(list.UnlistedLiterals(SOURCE + "/src")), "");
}

TEST_F(ArtNames, EveryTextureHasPowerOfTwoSides) {
    EXPECT_EQ(Joined(ArtList::NonPowerOfTwoTextures(BUILD + "/Data/Textures")), "");
}

// texgen draws exactly the listed textures: a recipe under a misspelt name would make a file that
// nothing asks for while the listed one stays missing.
TEST_F(ArtNames, TexgenDrawsExactlyTheListedTextures) {
    std::string output;
    ASSERT_EQ(RunProgram(TEXGEN_BINARY, "--list", output), 0) << output;
    std::set<std::string> drawn;
    std::istringstream lines(output);
    for (std::string name; std::getline(lines, name);) {
        drawn.insert(name);
    }
    std::set<std::string> listed;
    for (const ArtList::Row& row : list.Rows()) {
        if (row.kind == "texture") {
            listed.insert(row.name);
        }
    }
    std::string unlisted, undrawn;
    for (const std::string& name : drawn) {
        unlisted += listed.count(name) ? "" : name + "\n";
    }
    for (const std::string& name : listed) {
        undrawn += drawn.count(name) ? "" : name + "\n";
    }
    EXPECT_EQ(unlisted, "");
    EXPECT_EQ(undrawn, "");
}
