// The contact sheet has a 160-pixel cell for every model and texture, sixteen to a row, and names
// what it cannot read or draw instead of stopping.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/TempFolder.h"
#include "render/RunProgram.h"

namespace {

void WriteOtx(const std::string& path, int32_t width, int32_t height) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    for (int32_t value : {width, height, width, height}) {
        out.write(reinterpret_cast<const char*>(&value), 4);
    }
    out << std::string(size_t(width) * height * 4, '\x7f');
}

// Width and height from a PNG's header.
bool PngSize(const std::string& path, uint32_t& width, uint32_t& height) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
        return false;
    }
    width = uint32_t(header[16]) << 24 | uint32_t(header[17]) << 16 | uint32_t(header[18]) << 8 | header[19];
    height = uint32_t(header[20]) << 24 | uint32_t(header[21]) << 16 | uint32_t(header[22]) << 8 | header[23];
    return true;
}

}  // namespace

TEST(ContactSheet, HasACellPerModelAndTexture) {
    TempFolder folder;
    for (int i = 0; i < 16; ++i) {
        WriteOtx(folder / ("Data/Textures/gui/t" + std::to_string(i) + ".otx"), 8, 4);
    }
    WriteOtx(folder / "Data/Textures/wide.otx", 512, 16);
    std::ofstream(folder / "Data/Textures/broken.otx") << "no";
    // A model file whose name would add words to a scene line is not drawn, only named.
    std::filesystem::create_directories(folder / "Data/Models");
    std::ofstream(folder / "Data/Models/a b.o3d") << "x";
    std::string output;
    ASSERT_EQ(RunProgram(CONTACTSHEET_BINARY, folder / "Data" + " " + folder / "sheet.png", output), 0)
        << output;
    EXPECT_NE(output.find("broken is no texture file"), std::string::npos) << output;
    EXPECT_NE(output.find("'a b' is not drawn"), std::string::npos) << output;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(PngSize(folder / "sheet.png", width, height));
    EXPECT_EQ(width, 16u * 160u);
    EXPECT_EQ(height, 2u * 160u);  // 19 cells: 16, then 3

    EXPECT_EQ(RunProgram(CONTACTSHEET_BINARY, folder / "Empty" + " " + folder / "none.png", output), 1)
        << output;
}
