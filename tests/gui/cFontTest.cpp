// Tests of the interface's font list: metrics files of every length, lookups by name, fonts loaded
// on demand only once, and the glyph texture kept through the resource manager's purge.
#include "gui/cFont.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/cInterface.h"
#include "render/ManagerFixture.h"

namespace {

std::string Widths(const std::vector<uint16_t>& values, const std::string& tail = "") {
    std::string bytes;
    for (uint16_t value : values) {
        bytes += char(value & 0xFF);
        bytes += char(value >> 8);
    }
    return bytes + tail;
}

class cFontTest : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        interface = NEW cInterface();
    }
    void TearDown() override {
        delete interface;
        ManagerFixture::TearDown();
    }
    cInterface* interface = nullptr;
};

TEST_F(cFontTest, MetricsOfEveryLength) {
    // A short file (two whole values and half of a third), a full one with extra bytes, none.
    WriteBytes("Data/FontMetrics/short.ofm", Widths({32, 64}, "\x10"));
    std::vector<uint16_t> full(256, 16);
    full[65] = 0x0140;  // 320 / 64: the high byte counts
    WriteBytes("Data/FontMetrics/full.ofm", Widths(full, Widths({64, 64})));

    cFont shortFont;
    EXPECT_TRUE(cInterface::LoadFontMetrics(&shortFont, "short"));
    EXPECT_STREQ(shortFont.name.GetText(), "short");
    EXPECT_FLOAT_EQ(shortFont.widths[0], 0.5f);
    EXPECT_FLOAT_EQ(shortFont.widths[1], 1.0f);
    for (int code : {2, 255, 256, 1023}) {
        EXPECT_FLOAT_EQ(shortFont.widths[code], 1.0f) << code;
    }

    cFont fullFont;
    cInterface::LoadFontMetrics(&fullFont, "full");
    EXPECT_FLOAT_EQ(fullFont.widths[0], 0.25f);
    EXPECT_FLOAT_EQ(fullFont.widths[65], 5.0f);
    EXPECT_FLOAT_EQ(fullFont.widths[255], 0.25f);
    EXPECT_FLOAT_EQ(fullFont.widths[256], 1.0f);  // the extra bytes are not read as code 256

    cFont missing;
    EXPECT_TRUE(cInterface::LoadFontMetrics(&missing, "absent"));
    EXPECT_FLOAT_EQ(missing.widths[32], 1.0f);
}

TEST_F(cFontTest, TextureIsTheFontsAndPersistent) {
    WriteBytes("Data/Textures/Fonts/tiny.otx", OtxBytes(16, 16, 16, 16, {}));
    cFont* font = interface->LoadFont("tiny");
    ASSERT_NE(font->texture, nullptr);
    EXPECT_STREQ(font->texture->GetName().GetText(), "Fonts/tiny");
    EXPECT_TRUE(font->texture->IsPersistent());
    manager->DestroyUnusedMaterials();
    EXPECT_EQ(manager->FindTexture("Fonts/tiny", false), font->texture);
}

TEST_F(cFontTest, FindFontByNameLoadingOnce) {
    EXPECT_EQ(interface->FindFont(false, "system"), nullptr);  // empty list
    cFont* first = interface->FindFont(true, "unknown");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name.GetText(), "unknown");
    EXPECT_EQ(interface->FindFont(true, "unknown"), first);
    EXPECT_EQ(interface->GetFontCount(), 1);

    cFont* second = interface->LoadFont("menufont_01");
    EXPECT_EQ(interface->FindFont(false, "menufont_01"), second);
    // Names compare whole: a prefix or another name without loading gives the first font.
    EXPECT_EQ(interface->FindFont(false, "menufont"), first);
    EXPECT_EQ(interface->FindFont(false, "unknown2"), first);
    EXPECT_EQ(interface->GetFontCount(), 2);
}

}  // namespace
