// The layout audit: what a frame's widgets cover in window pixels, in drawing order, an image down
// to its opaque texels, a text down to its inked glyphs, with the opacity each draws at.
#include "gui/cWidgetAudit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gui/WidgetFixture.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "platform/GfxTypes.h"
#include "platform/MainWindow.h"
#include "render/cMaterial.h"
#include "scene/cSprite.h"

namespace {

class cWidgetAuditTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        plat::SetWindowStateForTesting(false, true);
        // A 64 x 32 picture whose texels show only in columns 16-47 and rows 8-23 (at alpha 0x80),
        // with a faint haze (alpha 8) everywhere else.
        std::vector<uint8_t> texels(64 * 32 * 4, 0);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 64; ++x) {
                const bool solid = x >= 16 && x < 48 && y >= 8 && y < 24;
                texels[(y * 64 + x) * 4 + 3] = solid ? 0x80 : 8;
            }
        }
        WriteBytes("Data/Textures/gui/card.otx", OtxBytes(64, 32, 64, 32, texels));
        // A font of 4 x 4-texel cells, each glyph inked in its middle two rows.
        std::vector<uint8_t> glyphs(64 * 64 * 4, 0);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                glyphs[(y * 64 + x) * 4 + 3] = (y % 4 == 1 || y % 4 == 2) ? 0xFF : 0;
            }
        }
        WriteBytes("Data/Textures/Fonts/cells.otx", OtxBytes(64, 64, 64, 64, glyphs));
        interface = NEW cInterface();
        interface->Init();
    }
    void TearDown() override {
        delete interface;
        plat::ClearWindowStateForTesting();
        WidgetFixture::TearDown();
    }
    // An image at (x, y), 64 x 32 units, tinted.
    static ciImagePanel* MakeCard(float x, float y, uint32_t tint) {
        ciImagePanel* card = NEW ciImagePanel();
        card->SetImage("gui/card");
        card->SetIPosition(x, y);
        card->SetColor(tint);
        return card;
    }
    ciImagePanel* Card(float x, float y, uint32_t tint) {
        ciImagePanel* card = MakeCard(x, y, tint);
        interface->AddWidget(card);
        return card;
    }
    // The frame's layout pass, then the audit as in a window of half the interface's size.
    std::vector<cWidgetAudit::cEntry> Audit() {
        for (int i = 0; i < interface->GetWidgetCount(); ++i) {
            interface->GetWidget(i)->UpdateTransform(cMatrix(), false);
        }
        return cWidgetAudit::Collect(*interface, 800, 600);
    }
    // "Hi" in 20-unit glyphs of the cells font at (at, at).
    static cText* Label(const char* name, float at, uint32_t top, uint32_t bottom) {
        cText* text = NEW cText();
        text->SetFont(cString("cells"));
        text->SetName(name);
        text->SetText("Hi");
        text->SetStyle(cText::ALIGN_LEFT, top, 20.0f, 20.0f, 0.0f, bottom, 0.0f);
        text->SetRect(at, at, 200.0f, 40.0f);
        return text;
    }
    static const cWidgetAudit::cEntry* Find(const std::vector<cWidgetAudit::cEntry>& entries,
                                            const char* path) {
        for (const auto& entry : entries) {
            if (entry.path == path) {
                return &entry;
            }
        }
        return nullptr;
    }

    cInterface* interface = nullptr;
};

TEST_F(cWidgetAuditTest, AnImageCoversItsOpaqueTexelsInWindowPixelsAtItsTintTimesItsTexels) {
    ciImagePanel* card = Card(200.0f, 100.0f, 0x80FFFFFFu);
    card->SetName("card");
    const auto entries = Audit();
    const cWidgetAudit::cEntry* entry = Find(entries, "card");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, cWidgetAudit::KIND_IMAGE);
    // Units (216 .. 248, 108 .. 124) less the sprite's one-unit shift, halved into pixels.
    EXPECT_NEAR(entry->x0, 107.5f, 0.5f);
    EXPECT_NEAR(entry->x1, 123.5f, 0.5f);
    EXPECT_NEAR(entry->y0, 53.5f, 0.5f);
    EXPECT_NEAR(entry->y1, 61.5f, 0.5f);
    EXPECT_NEAR(entry->opacity, (128.0f / 255.0f) * (128.0f / 255.0f), 0.01f);
    EXPECT_EQ(entry->letters, cWidgetAudit::LETTERS_NONE);
    EXPECT_EQ(std::string(cWidgetAudit::Format(*entry).GetText()),
              "widget " + std::to_string(entry->order) + " image 107 53 124 62 0.25 - card");
}

// A turned picture (the main menu's flowers spin) covers its turned texels: the solid 32 x 16 texels
// turned an eighth round stand (16 + 8) / sqrt 2 pixels across and down, about the sprite's middle.
TEST_F(cWidgetAuditTest, ATurnedImageCoversItsTurnedTexels) {
    ciImagePanel* card = Card(200.0f, 100.0f, 0xFFFFFFFFu);
    card->SetName("card");
    card->UpdateTransform(cMatrix(), false);  // built: the sprite stands at its middle
    cMatrix turned = card->GetSprite()->GetLocalMatrix();
    turned.RotateZ(0.78539816f);
    card->GetSprite()->SetLocalMatrix(turned);
    const auto entries = Audit();
    const cWidgetAudit::cEntry* entry = Find(entries, "card");
    ASSERT_NE(entry, nullptr);
    EXPECT_NEAR(entry->x1 - entry->x0, 16.97f, 0.6f);
    EXPECT_NEAR(entry->y1 - entry->y0, 16.97f, 0.6f);
    EXPECT_NEAR((entry->x0 + entry->x1) / 2.0f, 115.5f, 1.0f);
    EXPECT_NEAR((entry->y0 + entry->y1) / 2.0f, 57.5f, 1.0f);
}

TEST_F(cWidgetAuditTest, OnlyWhatDrawsIsListedInDrawingOrderParentsBeforeChildren) {
    ciImagePanel* back = Card(0.0f, 0.0f, 0xFFFFFFFFu);
    back->SetName("back");
    cText* label = Label("label", 10.0f, 0xFF00FF00u, 0xFF00FF00u);
    back->AddChild(label);
    back->AddChild(Label("a_shadow", 12.0f, 0x00000000u, 0x80000000u));
    Card(300.0f, 0.0f, 0x00FFFFFFu)->SetName("clear");       // transparent
    Card(400.0f, 0.0f, 0xFFFFFFFFu)->SetBusy(true);          // suspended
    ciImagePanel* hidden = Card(500.0f, 0.0f, 0xFFFFFFFFu);  // hidden, with a child that would draw
    hidden->SetName("hidden");
    hidden->SetVisible(false);
    hidden->AddChild(MakeCard(0.0f, 0.0f, 0xFFFFFFFFu));
    // A glow adds light onto what lies under it and hides nothing.
    cMaterial* adding = AddMaterial("TEST/adding");
    adding->GetRenderStates().alphaBlend = 1;
    adding->GetRenderStates().destinationBlend = plat::GFX_BLEND_ONE;
    Card(600.0f, 0.0f, 0xFFFFFFFFu)->GetSprite()->SetMaterial(0, adding);
    const auto entries = Audit();
    std::vector<std::string> order;
    for (const auto& entry : entries) {
        if (entry.kind != cWidgetAudit::KIND_POINTER) {
            order.push_back(entry.path.GetText());
        }
    }
    // Children in name order, as the renderer draws them.
    EXPECT_EQ(order, (std::vector<std::string>{"back", "back/a_shadow", "back/label"}));
    const cWidgetAudit::cEntry* text = Find(entries, "back/label");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->kind, cWidgetAudit::KIND_TEXT);
    EXPECT_EQ(text->letters, cWidgetAudit::LETTERS_TEXT);
    EXPECT_STREQ(text->shown.GetText(), "Hi");
    // Two 20-unit glyphs from (10, 10), inked in the middle half of their height.
    EXPECT_NEAR(text->x0, 5.0f, 0.5f);
    EXPECT_NEAR(text->x1, 25.0f, 0.5f);
    EXPECT_NEAR(text->y0, 7.5f, 0.5f);
    EXPECT_NEAR(text->y1, 12.5f, 0.5f);
    EXPECT_NEAR(text->opacity, 1.0f, 0.01f);
    EXPECT_EQ(Find(entries, "back/a_shadow")->letters, cWidgetAudit::LETTERS_SHADOW);
    EXPECT_GT(text->order, Find(entries, "back")->order);
}

// A text is listed once per block of lines, under its one order: a blank line parts two blocks, so a
// widget standing in that blank line lies clear of the letters; lines one under the other stay one.
TEST_F(cWidgetAuditTest, ATextIsListedOncePerBlockOfLines) {
    struct Case {
        const char* shown;
        std::vector<std::pair<float, float>> rows;  // each block's top and bottom, in window pixels
    };
    const Case cases[] = {
        {"Hi\nHi", {{7.5f, 22.5f}}},
        {"Hi\n\nHi", {{7.5f, 12.5f}, {27.5f, 32.5f}}},
        {"Hi\n\nHi\n\n\nHi", {{7.5f, 12.5f}, {27.5f, 32.5f}, {57.5f, 62.5f}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string name = "label" + std::to_string(n++);
        cText* label = Label(name.c_str(), 10.0f, 0xFF00FF00u, 0xFF00FF00u);
        label->SetText(c.shown);
        interface->AddWidget(label);
        std::vector<cWidgetAudit::cEntry> blocks;
        for (const auto& entry : Audit()) {
            if (entry.path == name.c_str()) {
                blocks.push_back(entry);
            }
        }
        ASSERT_EQ(blocks.size(), c.rows.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].order, blocks[0].order) << i;
            EXPECT_NEAR(blocks[i].y0, c.rows[i].first, 0.5f) << i;
            EXPECT_NEAR(blocks[i].y1, c.rows[i].second, 0.5f) << i;
            EXPECT_NEAR(blocks[i].x0, 5.0f, 0.5f) << i;
        }
    }
}

}  // namespace
