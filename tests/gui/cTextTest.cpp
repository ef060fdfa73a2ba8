// Tests of the text widget's layout, read back from the glyph model: pen positions with
// proportional and fixed widths, alignment, wrapping and line feeds, the escapes, the three-byte
// codes, and texts that are cut short or too long.
#include "gui/cText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/Color.h"
#include "engine/InterpreterFixture.h"
#include "gui/GlyphQuad.h"
#include "gui/cFont.h"
#include "gui/cInterface.h"
#include "render/cModel.h"

namespace {

struct Glyph {
    float left, right, top, bottom;
    uint32_t topColor, bottomColor;
    float u, v;
};

class cTextTest : public InterpreterFixture {
protected:
    void SetUp() override {
        InterpreterFixture::SetUp();
        font.name = "test";
        font.widths['A'] = 0.5f;
        text = NEW cText();
        text->SetSize(1000.0f, 100.0f);
        text->SetFont(&font);
    }
    void TearDown() override {
        delete text;
        InterpreterFixture::TearDown();
    }
    std::vector<Glyph> Layout(const std::string& bytes) {
        text->SetText(cString(bytes.c_str(), int(bytes.size())));
        text->Rebuild();
        cModel* model = text->GetGlyphModel();
        EXPECT_EQ(model->GetVertexFormat(), 1);
        const int count = model->GetVertexCount() / 4;
        EXPECT_EQ(model->GetIndexCount(0), count * 6);
        struct V {
            float x, y, z;
            uint32_t color;
            float u, v;
        };
        const auto* v = reinterpret_cast<const V*>(model->GetVertexData());
        const auto* i = reinterpret_cast<const uint16_t*>(model->GetIndexData(0));
        std::vector<Glyph> glyphs;
        for (int k = 0; k < count; ++k) {
            const V* q = v + 4 * k;
            EXPECT_EQ(q[1].x, q[3].x);
            EXPECT_EQ(q[0].y, q[1].y);
            const std::vector<uint16_t> expected{uint16_t(4 * k),     uint16_t(4 * k + 1),
                                                 uint16_t(4 * k + 2), uint16_t(4 * k + 3),
                                                 uint16_t(4 * k + 2), uint16_t(4 * k + 1)};
            EXPECT_EQ(std::vector<uint16_t>(i + 6 * k, i + 6 * k + 6), expected);
            glyphs.push_back({q[0].x, q[1].x, q[0].y, q[2].y, q[0].color, q[2].color, q[0].u, q[0].v});
        }
        return glyphs;
    }
    cFont font;
    cText* text = nullptr;
};

TEST_F(cTextTest, ProportionalAndFixedAdvance) {
    std::vector<Glyph> g = Layout("AB");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FLOAT_EQ(g[0].left, -4.0f);
    EXPECT_FLOAT_EQ(g[0].right, 12.0f);
    EXPECT_FLOAT_EQ(g[1].left, 10.0f);
    EXPECT_FLOAT_EQ(g[1].right, 26.0f);
    EXPECT_FLOAT_EQ(text->GetTextWidth(), 26.0f);
    EXPECT_FLOAT_EQ(text->GetTextHeight(), 24.0f);
    EXPECT_FLOAT_EQ(g[0].top, 0.0f);
    EXPECT_FLOAT_EQ(g[0].bottom, 24.0f);
    EXPECT_FLOAT_EQ(g[0].u, 1 * 0.0625f);  // 'A' = 65: column 1, row 4
    EXPECT_FLOAT_EQ(g[0].v, 4 * 0.0625f);

    text->SetProportional(false);
    g = Layout("AB");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FLOAT_EQ(g[0].left, 0.0f);
    EXPECT_FLOAT_EQ(g[1].left, 18.0f);
    EXPECT_FLOAT_EQ(text->GetTextWidth(), 34.0f);
}

TEST_F(cTextTest, Alignment) {
    // Five glyphs of 20 units: a line 100 wide in a widget 300 wide.
    const struct {
        int alignment;
        float firstLeft;
    } cases[] = {{0, 0.0f}, {1, 100.0f}, {2, 200.0f}};
    text->SetSize(300.0f, 100.0f);
    for (const auto& c : cases) {
        text->SetStyle(c.alignment, 0xFFFFFFFFu, 20.0f, 24.0f, 0.0f, 0xFFFFFFFFu, 0.0f);
        const std::vector<Glyph> g = Layout("BCDEF");
        ASSERT_EQ(g.size(), 5u);
        EXPECT_FLOAT_EQ(g[0].left, c.firstLeft) << c.alignment;
        EXPECT_FLOAT_EQ(g[4].right, c.firstLeft + 100.0f) << c.alignment;
    }
}

TEST_F(cTextTest, WrapOverflowAndLineFeed) {
    text->SetSize(50.0f, 100.0f);
    text->SetStyle(0, 0xFFFFFFFFu, 10.0f, 24.0f, 0.0f, 0xFFFFFFFFu, 0.5f);
    // Wrapping drops the space; the next line starts at 0, one line and a half-line spacing lower.
    std::vector<Glyph> g = Layout("BBB CCC");
    ASSERT_EQ(g.size(), 6u);
    EXPECT_FLOAT_EQ(g[2].left, 20.0f);
    EXPECT_FLOAT_EQ(g[3].left, 0.0f);
    EXPECT_FLOAT_EQ(g[3].top, 24.0f + 12.0f);
    EXPECT_FLOAT_EQ(g[3].bottom, 48.0f + 12.0f);
    EXPECT_FLOAT_EQ(text->GetTextHeight(), 60.0f);

    // No space: one line, overflowing.
    g = Layout("BBBBBBBB");
    ASSERT_EQ(g.size(), 8u);
    EXPECT_FLOAT_EQ(g[7].left, 70.0f);
    EXPECT_FLOAT_EQ(g[7].top, 0.0f);
    EXPECT_FLOAT_EQ(text->GetTextWidth(), 80.0f);

    // A line feed breaks a line that fits.
    g = Layout("B\nC");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FLOAT_EQ(g[1].left, 0.0f);
    EXPECT_FLOAT_EQ(g[1].top, 36.0f);

    // World space: lines go downwards from the offset.
    text->SetScreenSpace(false);
    text->SetOffset(5.0f, 100.0f, 2.0f);
    g = Layout("B\nC");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FLOAT_EQ(g[0].left, 5.0f);
    EXPECT_FLOAT_EQ(g[0].top, 100.0f);
    EXPECT_FLOAT_EQ(g[0].bottom, 76.0f);
    EXPECT_FLOAT_EQ(g[1].top, 100.0f - 24.0f + 12.0f);
}

TEST_F(cTextTest, Escapes) {
    text->SetColors(0x80112233u, 0xFF445566u);
    std::vector<Glyph> g = Layout("#CrB#crC#C0D");
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].topColor, 0x80FF0000u);
    EXPECT_EQ(g[0].bottomColor, 0xFF445566u);
    EXPECT_EQ(g[1].bottomColor, 0xFFFF0000u);
    EXPECT_EQ(g[2].topColor, 0x80112233u);  // the widget's RGB, the current alpha
    EXPECT_EQ(g[2].bottomColor, 0xFFFF0000u);

    g = Layout("#O2B#o1C#CzD");
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].topColor, 0x80112233u);  // from the widget's 0x80
    EXPECT_EQ(g[1].bottomColor, 0x40445566u);
    EXPECT_EQ(g[2].topColor, 0x80112233u);  // an unknown letter changes nothing

    // On a transparent top colour #O draws its letters; '##' draws one '#'.
    text->SetColors(0x00FFFFFFu, 0xFFFFFFFFu);
    g = Layout("#O2##");
    ASSERT_EQ(g.size(), 3u);
    EXPECT_FLOAT_EQ(g[0].u, ('O' % 16) * 0.0625f);
    EXPECT_FLOAT_EQ(g[1].u, ('2' % 16) * 0.0625f);
    EXPECT_FLOAT_EQ(g[2].v, ('#' / 16) * 0.0625f);

    // Size: 4 more units each way, raised by 2.
    text->SetProportional(false);
    g = Layout("#+4B");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_FLOAT_EQ(g[0].right - g[0].left, 20.0f);
    EXPECT_FLOAT_EQ(g[0].top, -2.0f);
    EXPECT_FLOAT_EQ(g[0].bottom, 26.0f);
}

TEST_F(cTextTest, ThreeByteCodesAndCutTexts) {
    std::vector<Glyph> g = Layout("\xFF\x81\x41");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_FLOAT_EQ(g[0].left, -4.0f);  // code 65 with its width
    EXPECT_FLOAT_EQ(g[0].v, 4 * 0.0625f);
    g = Layout("\xFF\x88\x7F");  // (136 - 129) * 128 + 127 = 1023: row 63
    ASSERT_EQ(g.size(), 1u);
    EXPECT_FLOAT_EQ(g[0].v, 63 * 0.0625f);
    // Outside 0-1023 lays out as code 0.
    for (const char* bytes : {"\xFF\xFF\xFF", "\xFF\x01\x01"}) {
        g = Layout(bytes);
        ASSERT_EQ(g.size(), 1u);
        EXPECT_FLOAT_EQ(g[0].u, 0.0f);
        EXPECT_FLOAT_EQ(g[0].v, 0.0f);
    }
    // A cut escape or form ends the text there.
    for (const char* bytes : {"B#", "B#C", "B\xFF", "B\xFF\x81"}) {
        EXPECT_EQ(Layout(bytes).size(), 1u) << bytes;
    }
}

TEST_F(cTextTest, MeasuringTakesTheBytesPlacingTakes) {
    // "##" draws one '#' and leaves the line feed after it; "#C" and "#" before a line feed take
    // it as their argument or glyph. Either way "BC" is drawn, on the line placing gives it.
    const struct {
        const char* bytes;
        float top;
    } cases[] = {{"##\nBC", 24.0f}, {"#C\nBC", 0.0f}, {"#\nBC", 0.0f}, {"A##B\nBC", 24.0f}};
    for (const auto& c : cases) {
        const std::vector<Glyph> g = Layout(c.bytes);
        ASSERT_GE(g.size(), 2u) << c.bytes;
        const Glyph& b = g[g.size() - 2];
        const Glyph& last = g.back();
        EXPECT_FLOAT_EQ(b.u, ('B' % 16) * 0.0625f) << c.bytes;
        EXPECT_FLOAT_EQ(last.u, ('C' % 16) * 0.0625f) << c.bytes;
        EXPECT_FLOAT_EQ(b.top, c.top) << c.bytes;
        EXPECT_FLOAT_EQ(last.top, c.top) << c.bytes;
    }
}

TEST_F(cTextTest, TooManyGlyphsAreCutWithAWarning) {
    text->SetProportional(false);
    EXPECT_EQ(Layout(std::string(cText::MAX_GLYPHS + 10, 'B')).size(), size_t(cText::MAX_GLYPHS));
    bool warned = false;
    for (const std::string& line : log.Lines()) {
        warned = warned || line.find("16384") != std::string::npos;
    }
    EXPECT_TRUE(warned);
    // Storage is only grown: a shorter text keeps it.
    const int capacity = text->GetGlyphModel()->GetVertexBytesCapacity();
    EXPECT_EQ(Layout("BC").size(), 2u);
    EXPECT_EQ(text->GetGlyphModel()->GetVertexBytesCapacity(), capacity);
}

// Each layout holds the indices of all its quads, whether its storage is new (grown), kept from a
// longer text or kept from a shorter one (Layout checks every quad's six indices).
TEST_F(cTextTest, EveryLayoutHoldsTheIndicesOfItsQuads) {
    for (const std::string& bytes : {std::string("AB"), std::string(300, 'A'), std::string("B"),
                                     std::string(200, 'C'), std::string(900, 'D')}) {
        EXPECT_EQ(Layout(bytes).size(), bytes.size());
    }
}

TEST_F(cTextTest, NoFontLaysOutNothing) {
    cText plain;
    plain.SetText("AB");
    plain.Rebuild();
    EXPECT_EQ(plain.GetGlyphModel()->GetVertexCount(), 0);
    EXPECT_FLOAT_EQ(plain.GetTextWidth(), 0.0f);
    EXPECT_STREQ(plain.GetType().GetText(), "TEXT");
}

}  // namespace

namespace {

TEST_F(cTextTest, SetFontLoadsAnUnknownFontOnce) {
    cInterface* interface = NEW cInterface();
    cText other;
    text->SetFont("menufont_09");
    other.SetFont("menufont_09");
    EXPECT_EQ(interface->GetFontCount(), 1);
    ASSERT_NE(text->GetFont(), nullptr);
    EXPECT_EQ(text->GetFont(), other.GetFont());
    EXPECT_STREQ(text->GetFont()->name.GetText(), "menufont_09");
    EXPECT_TRUE(text->IsDirty());
    // Missing metrics: every glyph a full cell.
    text->SetProportional(false);
    text->SetProportional(true);
    text->SetText("AB");
    text->Rebuild();
    EXPECT_FLOAT_EQ(text->GetTextWidth(), 34.0f);
    delete interface;
}

}  // namespace

namespace {

TEST_F(cTextTest, FadeToTransparentSuspendsUntilANewFade) {
    text->SetColors(0xFFFFFFFFu, 0xFF000000u);
    text->FadeColors(0x00FFFFFFu, 0x00000000u, 2.0f);
    text->Update(1.0f, 1.0f);
    EXPECT_EQ(text->GetColor(), LerpColor(0xFFFFFFFFu, 0x00FFFFFFu, 0.5f));
    EXPECT_FALSE(text->IsBusy());
    text->Update(5.0f, 5.0f);
    EXPECT_EQ(text->GetColor(), LerpColor(0xFFFFFFFFu, 0x00FFFFFFu, 1.0f));
    EXPECT_TRUE(text->IsBusy());
    text->SetText("later");
    text->Update(1.0f, 1.0f);
    EXPECT_TRUE(text->IsBusy());
    text->FadeColors(0xFFFFFFFFu, 0xFFFFFFFFu, 1.0f);
    text->Update(0.5f, 0.5f);
    EXPECT_FALSE(text->IsBusy());
}

// The outline: drawn before the glyphs, eight black copies of each shifted about it, as opaque as
// the glyph under the outline's alpha; gone again at alpha 0 and left out for a text too long.
TEST_F(cTextTest, OutlineCopiesEveryGlyphInBlackUnderTheLetters) {
    text->SetStyle(0, 0x80FF8040u, 20.0f, 40.0f, 0.0f, 0xFFFF0000u, 0.0f);
    text->ClearSaveable();
    text->SetOutline(0x80u, 0.1f);
    EXPECT_FALSE(text->IsSaveable()) << "a text kept out of the saved world stays out";
    const std::vector<Glyph> g = Layout("AB");
    ASSERT_EQ(g.size(), 2u);
    cModel* outline = text->GetOutlineModel();
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(text->GetModelCount(), 2);
    EXPECT_EQ(text->GetModel(0), outline) << "the outline draws first";
    EXPECT_EQ(text->GetModel(1), text->GetGlyphModel());
    ASSERT_EQ(outline->GetVertexCount(), 2 * 8 * 4);
    ASSERT_EQ(outline->GetIndexCount(0), 2 * 8 * 6);
    const auto* v = reinterpret_cast<const GlyphVertex*>(outline->GetVertexData());
    float minLeft = 1e9f, maxTop = -1e9f;
    for (int k = 0; k < 16; ++k) {
        const Glyph& of = g[k % 2];
        const float dx = v[4 * k].x - of.left, dy = v[4 * k].y - of.top;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 4.0f, 0.01f) << k;  // a tenth of the glyph height
        EXPECT_EQ(v[4 * k].color, 0x40000000u) << k;                  // 0x80 of the top's 0x80
        EXPECT_EQ(v[4 * k + 2].color, 0x80000000u) << k;              // 0x80 of the bottom's 0xFF
        EXPECT_FLOAT_EQ(v[4 * k].u, of.u);
        minLeft = std::min(minLeft, dx);
        maxTop = std::max(maxTop, dy);
    }
    EXPECT_FLOAT_EQ(minLeft, -4.0f);
    EXPECT_FLOAT_EQ(maxTop, 4.0f);

    text->SetOutline(0u, 0.1f);
    Layout("AB");
    EXPECT_EQ(outline->GetVertexCount(), 0);
    text->SetOutline(0x80u, 0.1f);
    Layout(std::string(cText::OUTLINED_GLYPHS + 1, 'A'));
    EXPECT_EQ(outline->GetVertexCount(), 0) << "a text too long keeps no outline";
}

}  // namespace
