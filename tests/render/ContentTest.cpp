// The assembled build folder holds every resource the render code asks for by name, and each one
// loads; otxtool reports, converts and round-trips.
#include <gtest/gtest.h>

#include "render/RunProgram.h"

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <string>

#include "PictureWriter.h"
#include "render/ManagerFixture.h"
#include "render/StbImage.h"

namespace {

// Checks the built content and the texture tool from the outside. The content test copies files
// from the build folder below the working directory and lets a resource manager find them by name.
// The tool tests run otxtool as a separate program on files in a temporary folder, then judge it
// by its exit code, its printed text and the files it wrote, which are read back with the image
// loader, the texture reader or the tool itself.
const std::string BUILD = QUILLIMET_BUILD_DIR;

// Runs otxtool with the arguments; its exit code and what it printed on stdout and stderr.
int RunTool(const std::string& arguments, std::string& output) {
    return RunProgram(OTXTOOL_BINARY, arguments, output);
}

// Returns the pixels as four bytes each, row after row, or an empty vector if the file can't be
// opened or decoded. The loader's buffer is copied and freed here, so the caller owns only the
// vector.
std::vector<uint8_t> DecodePng(const std::string& path, int& width, int& height) {
    FILE* stream = std::fopen(path.c_str(), "rb");
    if (!stream) {
        return {};
    }
    uint8_t* pixels = StbImageLoad(stream, &width, &height);
    std::fclose(stream);
    if (!pixels) {
        return {};
    }
    std::vector<uint8_t> result(pixels, pixels + size_t(width) * height * 4);
    StbImageFree(pixels);
    return result;
}

using ContentTest = ManagerFixture;

TEST_F(ContentTest, EveryNamedResourceExistsInTheBuild) {
    for (const char* name : {"glass_reflection_01", "glass_reflection_02"}) {
        const std::string path = BUILD + "/Data/Textures/" + name + ".otx";
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        std::filesystem::create_directories("Data/Textures");
        // copy_file throws if the target already exists, so the working directory must not hold
        // these files from an earlier run.
        std::filesystem::copy_file(path, std::string("Data/Textures/") + name + ".otx");
    }
    for (int n = 1; n <= 3; ++n) {
        const std::string path = BUILD + "/branding/splash" + std::to_string(n) + ".jpg";
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        std::filesystem::create_directories("branding");
        std::filesystem::copy_file(path, "branding/splash" + std::to_string(n) + ".jpg");
    }
    // The files have to be in place before the manager looks for them.
    manager->Init();
    for (const char* name : {"glass_reflection_01", "glass_reflection_02"}) {
        cTexture* texture = manager->FindTexture(name, false);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_GT(texture->GetWidth(), 0) << name;
        EXPECT_EQ(texture->GetContentWidth(), texture->GetWidth()) << name;
    }
    // The pictures copied as splash1 to splash3 are asked for under these names.
    for (const char* name : {"brandlogo1", "brandlogo2", "brandlogo3"}) {
        cTexture* texture = manager->FindTexture(name, false);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->GetContentWidth(), 640) << name;
        EXPECT_EQ(texture->GetContentHeight(), 480) << name;
    }
    EXPECT_FALSE(Logged("Warning"));
}

TEST(OtxTool, InfoConvertsAndRoundTrips) {
    TempFolder folder;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 5 * 3; ++i) {
        // Alpha runs from 128 to 142, so the exact comparison after the round trip also proves
        // that colours aren't scaled by alpha on the way. The last pixel is 224, 241, 42, 142.
        rgba.insert(rgba.end(), {uint8_t(i * 16), uint8_t(255 - i), uint8_t(i * 3), uint8_t(128 + i)});
    }
    const std::string png = folder / "in.png";
    ASSERT_TRUE(WritePng(png, 5, 3, rgba));
    std::string output;
    // The / binds tighter than the +, so each folder / name is a whole path before it is joined to
    // the command.
    ASSERT_EQ(RunTool("from-png " + png + " " + folder / "t.otx", output), 0) << output;
    EXPECT_EQ(RunTool("info " + folder / "t.otx", output), 0);
    EXPECT_EQ(output, "5x3 content 5x3\n");
    ASSERT_EQ(RunTool("to-png " + folder / "t.otx " + folder / "out.png", output), 0) << output;
    int width = 0;
    int height = 0;
    // This call also fills in width and height, so it has to come before their checks.
    EXPECT_EQ(DecodePng(folder / "out.png", width, height), rgba);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);

    // The texels are B, G, R, A in the file.
    cOtxFile otx;
    std::ifstream in(folder / "t.otx", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(otx.Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 4096),
              cOtxFile::RESULT_OK);
    EXPECT_EQ(otx.texelData[0], rgba[2]);
    EXPECT_EQ(otx.texelData[2], rgba[0]);

    // Ten bytes end inside the 16-byte header.
    WriteBytes(folder / "bad.otx", bytes.substr(0, 10));
    EXPECT_EQ(RunTool("info " + folder / "bad.otx", output), 1);
    EXPECT_NE(output.find("shorter than its 16-byte header"), std::string::npos) << output;
    // The header is whole here but one texel byte is missing: 5 x 3 texels need 60 bytes and 59
    // are left.
    WriteBytes(folder / "short.otx", bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(RunTool("info " + folder / "short.otx", output), 1);
    EXPECT_NE(output.find("fewer texel bytes than its size needs"), std::string::npos) << output;
    EXPECT_EQ(RunTool("info " + folder / "none.otx", output), 1);
    EXPECT_NE(output.find("cannot read"), std::string::npos) << output;
    EXPECT_EQ(RunTool("from-png " + folder / "bad.otx " + folder / "x.otx", output), 1);
    // Exit code 2 marks a command line the tool can't use, 1 a command that was understood but
    // failed.
    EXPECT_EQ(RunTool("bogus", output), 2);
}

// "run": a terrain script gives the same texels on every run and writes both file kinds.
TEST(OtxTool, RunsTerrainScripts) {
    TempFolder folder;
    // The script makes height map h, colours it through a black to white gradient into c, and ends
    // with an unknown generator class, which is reported without failing the run.
    WriteBytes(folder / "t.osc", "Spawn t FractalTerrain\r\nt/GenerateHeightMap h 32 7 0 1 0.5 2\r\n"
                                 "t/Gradient/addcolor 0 FF000000\r\nt/Gradient/addcolor 1 FFFFFFFF\r\n"
                                 "t/ComputeHeightColorMap c h\r\nSpawn x Other\r\n");
    const std::string arguments =
        "run " + folder / "t.osc" + " --out h=" + folder / "h.png" + " --out c=" + folder / "c.otx";
    std::string first, second;
    ASSERT_EQ(RunTool(arguments, first), 0) << first;
    ASSERT_EQ(RunTool(arguments, second), 0) << second;
    // The printed lines carry a checksum of each texture, so equal output stands for equal texels.
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("h 32x32 crc32="), std::string::npos) << first;
    EXPECT_NE(first.find("c 32x32 crc32="), std::string::npos) << first;
    EXPECT_NE(first.find("Generator class 'Other' not found."), std::string::npos) << first;
    int width = 0, height = 0;
    EXPECT_EQ(DecodePng(folder / "h.png", width, height).size(), 32u * 32u * 4u);
    std::string info;
    EXPECT_EQ(RunTool("info " + folder / "c.otx", info), 0);
    EXPECT_EQ(info, "32x32 content 32x32\n");
    // The script itself is unchanged; asking for a texture it never made is enough to fail the
    // run.
    EXPECT_EQ(RunTool(arguments + " --out missing=" + folder / "m.png", info), 1);
    EXPECT_NE(info.find("no texture 'missing'"), std::string::npos) << info;
    // An --out without =file is a usage error, hence 2.
    EXPECT_EQ(RunTool("run " + folder / "t.osc" + " --out h", info), 2);
}

}  // namespace
