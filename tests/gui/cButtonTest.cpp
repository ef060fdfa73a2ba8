// Tests of the button: the colours derived from its two colours and state, the panel, check-box
// and image looks laid out on its children, the menu sounds, and push, toggle and radio behaviour
// driven through the interface's input.
#include "gui/cButton.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gui/RecordingHandler.h"
#include "gui/WidgetFixture.h"
#include "gui/cFont.h"
#include "gui/cInterface.h"
#include "gui/cPanel.h"
#include "gui/cText.h"
#include "platform/MainWindow.h"
#include "scene/cSprite.h"
#include "sound/OggTone.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundData.h"
#include "sound/cSoundManager.h"

namespace {

// Checks a button in two ways: some tests call its mouse methods directly, then Rebuild(), and
// read the colours, rectangles and vertices of its children; others send the pointer through the
// interface, whose Update() delivers the events and rebuilds what changed. The fixture supplies
// the interface, a sound manager whose playing channels are read back, and a handler that records
// the reports. Colours and layout are compared after a rebuild or a frame.
constexpr uint32_t C = 0x80FF4020u;
// C has full red and H low channels, so the shades below reach both ends of the channel range and
// show the clamping.
constexpr uint32_t H = 0xFF102030u;

// The palette of C and H worked out by hand, enabled.
constexpr uint32_t P1 = 0x60FF4020u, P2 = 0x7FFF4020u, P3 = 0x60DF2000u, P4 = 0x609F0000u, P5 = 0x7FFF8060u;
// The P shades come from C and the Q shades from H. Shade 3 takes 0x20 off each channel and shade
// 5 adds 0x40, both clamped, so 0x10, 0x20, 0x30 become 0, 0, 0x10 in Q3 and 0x50, 0x60, 0x70 in
// Q5. Alpha 255 drops to 254 in Q2 and Q5 and to three quarters, 191, in Q3.
constexpr uint32_t Q2 = 0xFE102030u, Q3 = 0xBF000010u, Q5 = 0xFE506070u;
// Black with only an alpha, halved and quartered: 63 and 31 from the 127 of P2 for S1 and S2, 127
// and 63 from the 254 of Q2 for T1 and T2.
constexpr uint32_t S1 = 0x3F000000u, S2 = 0x1F000000u, T1 = 0x7F000000u, T2 = 0x3F000000u;

class cButtonTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        plat::SetWindowStateForTesting(false, true);
        sound = NEW cSoundManager(plat::SoundBackend::MANUAL);
        interface = NEW cInterface();
        interface->Init();
        interface->SetClientSize(1600, 1200);  // one client pixel per interface unit
    }
    void TearDown() override {
        // The interface goes before the sound manager, the reverse of SetUp(). The handler is a
        // member of the fixture, so it outlives both.
        delete interface;
        delete sound;
        // Undoes the override made in SetUp(), so that it does not reach later tests.
        plat::ClearWindowStateForTesting();
        WidgetFixture::TearDown();
    }
    void WriteMenuSounds() {
        // Tests compare only names and volumes, so one tone serves for all three. A test that
        // skips this call runs with the files absent, as MissingSoundsAreSilent does.
        for (const char* name : {"sfx/menu_mouseover", "sfx/menu_click", "sfx/menu_disabled"}) {
            WriteSound(folder.Path(), name, EncodeOgg(MakeTone(4410, 1, 440.0), 1));
        }
    }
    // A button 200 x 40 at (x, y) set up with C and H.
    cButton* AddButton(float x, float y, int look, int mode, cInterfaceObject* parent = nullptr) {
        auto* button = NEW cButton();
        button->Setup("Play", "system", 16.0f, look, mode, C, H, 0.0f);
        button->SetRect(x, y, 200.0f, 40.0f);
        button->SetEventHandler(&handler);
        // With a parent the button is reached through it; without one it is a top-level widget,
        // and the widgets are sorted again after the insertion.
        if (parent) {
            parent->AddChild(button);
        } else {
            interface->AddWidget(button);
            interface->SortWidgets();
        }
        return button;
    }
    // The sounds started since the last call, by name and volume; their channels are stopped.
    std::vector<std::pair<std::string, float>> TakeSounds() {
        std::vector<std::pair<std::string, float>> played;
        // Channel 0 is not looked at. Stopping each channel once it is noted makes the next call
        // return only later sounds, so a test may also call this just to discard what has played.
        for (int i = 1; i < cSoundManager::CHANNEL_COUNT; ++i) {
            cSoundChannel* channel = sound->GetChannel(i);
            if (channel && channel->IsPlaying()) {
                played.emplace_back(channel->GetEffect()->GetName().GetText(), channel->GetVolume());
                channel->Stop();
            }
        }
        return played;
    }
    void Move(int x, int y) {
        interface->SetMouseClientPosition(x, y);
        interface->Update(0.0f);
    }
    void Press() {
        interface->MouseDown(0);
        // The press gets a frame of its own, and Release() another, so that a test can look at the
        // button while it is held.
        interface->Update(0.1f);
    }
    void Release() {
        interface->MouseUp(0);
        interface->Update(0.1f);
    }

    cSoundManager* sound = nullptr;
    cInterface* interface = nullptr;
    RecordingHandler handler;
};

using Sounds = std::vector<std::pair<std::string, float>>;
using E = cInterfaceObject::Event;

TEST_F(cButtonTest, ChildrenSpriteAndIdentity) {
    cButton button;
    EXPECT_STREQ(button.GetType().GetText(), "BUTTON");
    EXPECT_STREQ(button.GetClassName().GetText(), "Button");
    EXPECT_FALSE(button.IsHitTransparent());
    EXPECT_TRUE(button.IsDirty());
    ASSERT_EQ(button.GetChildCount(), 3);
    EXPECT_EQ(button.FindChild("Panel"), button.GetPanel());
    EXPECT_EQ(button.FindChild("CheckPanel"), button.GetCheckPanel());
    EXPECT_EQ(button.FindChild("Text"), button.GetLabel());
    EXPECT_NE(button.GetPanel(), button.GetCheckPanel());
    ASSERT_EQ(button.GetModelCount(), 1);
    EXPECT_EQ(button.GetModel(0), button.GetSprite());
    EXPECT_EQ(button.GetSprite()->GetMaterial(0), gui);
}

TEST_F(cButtonTest, PaletteFromTheTwoColours) {
    const cButton::Palette p = cButton::MakePalette(C, H, true);
    const std::vector<uint32_t> got{p.p1, p.p2, p.p3, p.p4, p.p5, p.q2, p.q3, p.q5, p.s1, p.s2, p.t1, p.t2};
    EXPECT_EQ(got, (std::vector<uint32_t>{P1, P2, P3, P4, P5, Q2, Q3, Q5, S1, S2, T1, T2}));
    // Disabled: both colours desaturated and darkened by 32 first.
    const cButton::Palette grey = cButton::MakePalette(C, H, false);
    // Adding the 32 back to 0x76, 0x47, 0x3F gives 150, 103, 95, a much narrower spread than the
    // 255, 64, 32 of C. H is so dark that two of its channels end at 0.
    EXPECT_EQ(grey.p2, 0x7F76473Fu);
    EXPECT_EQ(grey.q2, 0xFE000003u);
    // Alpha 0 and 255 stay in range.
    const cButton::Palette clear = cButton::MakePalette(0x00FFFFFFu, 0xFFFFFFFFu, true);
    // The alpha of p2 must not wrap below zero, and white must not overflow when q5 brightens it.
    EXPECT_EQ(clear.p2, 0x00FFFFFFu);
    EXPECT_EQ(clear.s1, 0u);
    EXPECT_EQ(clear.q5, 0xFEFFFFFFu);
}

TEST_F(cButtonTest, PanelStyleAndLabelColourByState) {
    cButton* button = AddButton(0, 0, cButton::LOOK_PANEL, cButton::MODE_PUSH);
    // Held and checked look alike: either one swaps the two fills and turns the border style from
    // 1 to 3, so P3, P4 at rest become P4, P3. Hovering picks the lighter pair P1, P3 and the
    // label shade Q5; holding or checking leaves the label as it is.
    const struct {
        bool hovered, held, checked;
        uint32_t fill, fill2;
        int style;
        uint32_t label;
    } cases[] = {
        {false, false, false, P3, P4, 1, Q2}, {true, false, false, P1, P3, 1, Q5},
        {true, true, false, P3, P1, 3, Q5},   {true, false, true, P3, P1, 3, Q5},
        {false, true, false, P4, P3, 3, Q2},  {false, false, true, P4, P3, 3, Q2},
        {false, true, true, P4, P3, 3, Q2},
    };
    for (const auto& c : cases) {
        c.hovered ? button->OnMouseEnter() : button->OnMouseLeave();
        c.held ? button->OnMouseDown(0) : button->OnMouseUp(0);
        c.checked ? button->Check() : button->Uncheck();
        button->Rebuild();
        const cPanel* panel = button->GetPanel();
        const std::string at = std::to_string(c.hovered) + std::to_string(c.held) + std::to_string(c.checked);
        EXPECT_EQ(panel->GetFillColor(), c.fill) << at;
        EXPECT_EQ(panel->GetFillColor2(), c.fill2) << at;
        EXPECT_EQ(panel->GetBorderStyle(), c.style) << at;
        EXPECT_EQ(panel->GetBorderColor(), P2) << at;
        EXPECT_EQ(panel->GetBorderWidth(), 3.0f) << at;
        EXPECT_EQ(button->GetLabel()->GetColor(), c.label) << at;
        EXPECT_EQ(button->GetLabel()->GetColor2(), c.label) << at;
    }

    // A disabled button draws the greyed colours.
    button->OnMouseLeave();
    // The last row leaves the button held and checked. The release comes first because Uncheck()
    // has no effect on a held button, and a check left over would swap the fills compared below.
    button->OnMouseUp(0);
    button->Uncheck();
    button->SetEnabled(false);
    button->Rebuild();
    const cButton::Palette grey = cButton::MakePalette(C, H, false);
    EXPECT_EQ(button->GetPanel()->GetFillColor(), grey.p3);
    EXPECT_EQ(button->GetPanel()->GetBorderColor(), grey.p2);
    EXPECT_EQ(button->GetLabel()->GetColor(), grey.q2);
}

TEST_F(cButtonTest, PanelLookLayout) {
    cButton* button = AddButton(0, 0, cButton::LOOK_PANEL, cButton::MODE_PUSH);
    button->Rebuild();
    const cPanel* panel = button->GetPanel();
    EXPECT_EQ(panel->GetWidth(), 200.0f);
    EXPECT_EQ(panel->GetHeight(), 40.0f);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_FALSE(button->GetCheckPanel()->IsVisible());
    EXPECT_FALSE(button->GetSprite()->IsVisible());
    // A 200 x 40 button with font size 16 puts its label at x 12.
    cText* label = button->GetLabel();
    EXPECT_EQ(label->GetX(), 12.0f);
    EXPECT_EQ(label->GetY(), 0.0f);
    EXPECT_EQ(label->GetWidth(), 200.0f);
    EXPECT_EQ(label->GetHeight(), 40.0f);
    EXPECT_STREQ(label->GetText().GetText(), "Play");
    ASSERT_NE(label->GetFont(), nullptr);
    EXPECT_STREQ(label->GetFont()->name.GetText(), "system");
    EXPECT_TRUE(label->IsHitTransparent());
    // Four glyphs of 16 units, no spacing, centred in the label's 200 units.
    EXPECT_FLOAT_EQ(VertexAt<TexturedVertex>(label->GetGlyphModel(), 0).x, 68.0f);
    // The pointer over the label presses the button.
    Move(100, 20);
    // The point lies inside the label, which starts at x 12; the hover reaches the button because
    // the label is hit-transparent.
    EXPECT_EQ(interface->GetHoveredWidget(), button);
}

TEST_F(cButtonTest, CheckBoxLayout) {
    cButton* button = AddButton(0, 0, cButton::LOOK_CHECKBOX, cButton::MODE_TOGGLE);
    button->Rebuild();
    // The box is a square with the button's height as its side. The label starts 6 units past it,
    // at 40 + 6 = 46, and takes the remaining width, 200 - 46 = 154.
    EXPECT_EQ(button->GetPanel()->GetWidth(), 40.0f);
    EXPECT_EQ(button->GetPanel()->GetHeight(), 40.0f);
    EXPECT_FALSE(button->GetCheckPanel()->IsVisible());
    cText* label = button->GetLabel();
    EXPECT_EQ(label->GetX(), 46.0f);
    EXPECT_EQ(label->GetWidth(), 154.0f);
    EXPECT_EQ(label->GetHeight(), 40.0f);
    EXPECT_FLOAT_EQ(VertexAt<TexturedVertex>(label->GetGlyphModel(), 0).x, 0.0f);  // left-aligned

    button->Check();
    button->Rebuild();
    const cPanel* mark = button->GetCheckPanel();
    EXPECT_TRUE(mark->IsVisible());
    // The mark is inset by 3 units on every side of the box: 40 - 2 * 3 = 34.
    EXPECT_EQ(mark->GetX(), 3.0f);
    EXPECT_EQ(mark->GetY(), 3.0f);
    EXPECT_EQ(mark->GetWidth(), 34.0f);
    EXPECT_EQ(mark->GetHeight(), 34.0f);
    EXPECT_EQ(mark->GetFillColor(), Q2);
    EXPECT_EQ(mark->GetFillColor2(), Q5);
    EXPECT_EQ(mark->GetBorderStyle(), 1);
    EXPECT_EQ(mark->GetBorderColor(), Q2);
    EXPECT_EQ(mark->GetBorderWidth(), 1.5f);
    // The box looks pressed while checked.
    EXPECT_EQ(button->GetPanel()->GetBorderStyle(), 3);

    // Over the box the button is hovered; over the label, the label itself.
    Move(20, 20);
    EXPECT_EQ(interface->GetHoveredWidget(), button);
    Move(100, 20);
    // In this look the label takes the pointer itself, so the tests that press a check box aim at
    // the box, at x 20.
    EXPECT_EQ(interface->GetHoveredWidget(), label);
}

TEST_F(cButtonTest, ImageLookTintAndLabelColours) {
    cButton* button = AddButton(0, 0, cButton::LOOK_IMAGE, cButton::MODE_TOGGLE);
    enum State { IDLE, HOVERED, HELD, CHECKED, DISABLED };
    // Held and checked share the full white tint and the label pair P5, Q5. The zeros in the
    // DISABLED rows are not compared; the loop takes those label colours from the grey palette.
    const struct {
        int imageStyle;
        State state;
        uint32_t tint, first, second;
    } cases[] = {
        // The plain style (0) rests with its label in the button's own colour and, disabled, keeps
        // its picture darkened under a dimmed label, so that both read.
        {0, IDLE, 0xE0808080u, P2, P2},    {1, IDLE, 0xE0808080u, S1, T1},
        {2, IDLE, 0xE0808080u, P3, Q3},    {3, IDLE, 0xFFA0A0A0u, P3, Q3},
        {0, HOVERED, 0xFFD0D0D0u, P2, Q2}, {3, HOVERED, 0xFFD0D0D0u, P2, Q2},
        {0, HELD, 0xFFFFFFFFu, P5, Q5},    {1, CHECKED, 0xFFFFFFFFu, P5, Q5},
        {3, CHECKED, 0xFFFFFFFFu, P5, Q5}, {0, DISABLED, 0xC0404040u, 0, 0},
        {1, DISABLED, 0x40000000u, 0, 0},  {3, DISABLED, 0xC0000000u, 0, 0},
    };
    const cButton::Palette grey = cButton::MakePalette(C, H, false);
    for (const auto& c : cases) {
        button->SetImageStyle(c.imageStyle);
        button->SetEnabled(c.state != DISABLED);
        c.state == HOVERED ? button->OnMouseEnter() : button->OnMouseLeave();
        c.state == HELD ? button->OnMouseDown(0) : button->OnMouseUp(0);
        c.state == CHECKED ? button->Check() : button->Uncheck();
        button->Rebuild();
        const std::string at = std::to_string(c.imageStyle) + "/" + std::to_string(c.state);
        EXPECT_EQ(button->GetSprite()->GetColor(), c.tint) << at;
        uint32_t first = c.first, second = c.second;
        if (c.state == DISABLED) {
            first = c.imageStyle == 0 ? grey.p1 : (c.imageStyle == 2 ? grey.p2 : grey.s2);
            second = c.imageStyle == 0 ? grey.p1 : (c.imageStyle == 2 ? grey.q2 : grey.t2);
        }
        EXPECT_EQ(button->GetLabel()->GetColor(), first) << at;
        EXPECT_EQ(button->GetLabel()->GetColor2(), second) << at;
        EXPECT_TRUE(button->GetSprite()->IsVisible()) << at;
        EXPECT_FALSE(button->GetPanel()->IsVisible()) << at;
        EXPECT_FALSE(button->GetCheckPanel()->IsVisible()) << at;
    }
    // Disabled image style 1 takes the shadow colours too.
    button->SetImageStyle(1);
    button->Rebuild();
    EXPECT_EQ(button->GetLabel()->GetColor(), grey.s2);

    // A fixed tint holds in every state.
    button->SetFixedTint(0xFF336699u);
    for (bool enabled : {false, true}) {
        button->SetEnabled(enabled);
        for (int state = 0; state < 3; ++state) {
            state == 1 ? button->OnMouseEnter() : button->OnMouseLeave();
            state == 2 ? button->Check() : button->Uncheck();
            button->Rebuild();
            EXPECT_EQ(button->GetSprite()->GetColor(), 0xFF336699u) << enabled << state;
        }
    }
}

TEST_F(cButtonTest, ImageSizesTheButtonAndPlacesSpriteAndLabel) {
    // The texture is 64 x 64 but its picture only 50 x 30, so the sizes below show that the button
    // follows the picture and not the texture.
    WriteBytes("Data/Textures/gui/icon.otx", OtxBytes(64, 64, 50, 30, {}));
    cButton* button = AddButton(0, 0, cButton::LOOK_IMAGE, cButton::MODE_PUSH);
    button->SetImage("gui/icon");
    ASSERT_NE(button->GetSprite()->GetTexture(0, 0), nullptr);
    EXPECT_EQ(button->GetWidth(), 50.0f);
    EXPECT_EQ(button->GetHeight(), 30.0f);
    EXPECT_TRUE(button->IsDirty());
    // A missing picture keeps the texture and the size.
    button->SetImage("gui/none");
    EXPECT_STREQ(button->GetSprite()->GetTexture(0, 0)->GetName().GetText(), "gui/icon");
    EXPECT_EQ(button->GetWidth(), 50.0f);

    button->SetImagePad(10.0f, 6.0f);
    button->SetTextOffset(4.0f, 2.0f, 0.0f);
    button->Rebuild();
    // Sprite (w + padW) x (h + padH) centred on ((w - padW / 2) / 2 - 1, (h - padH / 2) / 2 - 1).
    const cVector at = button->GetSprite()->GetLocalMatrix().GetTranslation();
    // Across, (50 - 10 / 2) / 2 - 1 = 21.5; down, (30 - 6 / 2) / 2 - 1 = 12.5.
    EXPECT_FLOAT_EQ(at.x, 21.5f);
    EXPECT_FLOAT_EQ(at.y, 12.5f);
    const TexturedVertex corner = VertexAt<TexturedVertex>(button->GetSprite(), 3);
    EXPECT_FLOAT_EQ(corner.x, 30.0f);
    EXPECT_FLOAT_EQ(corner.y, -18.0f);
    // The label: (offset x, h / 2 - size / 2 + offset y), the button's size, centred, hit-transparent.
    EXPECT_EQ(button->GetLabel()->GetX(), 4.0f);
    // With the font size 16 from AddButton(), 30 / 2 - 16 / 2 + 2 = 9.
    EXPECT_EQ(button->GetLabel()->GetY(), 9.0f);
    EXPECT_EQ(button->GetLabel()->GetWidth(), 50.0f);
    EXPECT_TRUE(button->GetLabel()->IsHitTransparent());
}

TEST_F(cButtonTest, MenuSounds) {
    WriteMenuSounds();
    const Sounds hover{{"sfx/menu_mouseover", 0.45f}};
    const Sounds click{{"sfx/menu_click", 0.5f}};
    // A toggle clicks in both states, since a press always flips it; push and radio buttons are
    // silent when already checked.
    const struct {
        int mode;
        bool checked;
        bool clicks;
    } cases[] = {{cButton::MODE_PUSH, false, true},   {cButton::MODE_PUSH, true, false},
                 {cButton::MODE_TOGGLE, false, true}, {cButton::MODE_TOGGLE, true, true},
                 {cButton::MODE_RADIO, false, true},  {cButton::MODE_RADIO, true, false}};
    for (const auto& c : cases) {
        // A fresh button for each row, driven by direct calls. The hover sound is taken before the
        // press, so the second comparison holds the sound of the press alone; release, click and
        // leaving must add none.
        cButton button;
        button.Setup("x", "system", 16.0f, cButton::LOOK_PANEL, c.mode, C, H, 0.0f);
        if (c.checked) {
            button.Check();
        }
        button.OnMouseEnter();
        EXPECT_EQ(TakeSounds(), hover) << c.mode << c.checked;
        button.OnMouseDown(0);
        EXPECT_EQ(TakeSounds(), c.clicks ? click : Sounds{}) << c.mode << c.checked;
        button.OnMouseUp(0);
        button.OnClick(0);
        button.OnMouseLeave();
        EXPECT_EQ(TakeSounds(), Sounds{});
    }
}

TEST_F(cButtonTest, MissingSoundsAreSilent) {
    cButton* button = AddButton(0, 0, cButton::LOOK_PANEL, cButton::MODE_PUSH);
    // The sound files are absent here, yet the click must still be reported once and the hover
    // kept.
    Move(50, 20);
    Press();
    Release();
    EXPECT_TRUE(TakeSounds().empty());
    EXPECT_EQ(handler.Count(E::EVENT_CLICK), 1);
    EXPECT_TRUE(button->IsHovered());
}

TEST_F(cButtonTest, ToggleFlipsBeforeItsClickIsReported) {
    struct Reader : RecordingHandler {
        void HandleEvent(cInterfaceObject* s, int code, int o, float x, float y, int v) override {
            RecordingHandler::HandleEvent(s, code, o, x, y, v);
            // The state is read during the report; a look after Release() could not tell whether
            // the flip came before or after it.
            if (code == E::EVENT_CLICK) {
                checkedAtClick.push_back(static_cast<cButton*>(s)->IsChecked());
            }
        }
        std::vector<bool> checkedAtClick;
    } reader;
    cButton* button = AddButton(0, 0, cButton::LOOK_CHECKBOX, cButton::MODE_TOGGLE);
    button->SetEventHandler(&reader);
    Move(20, 20);
    for (int i = 0; i < 2; ++i) {
        Press();
        EXPECT_TRUE(button->IsHeld());
        Release();
        EXPECT_FALSE(button->IsHeld());
        interface->Update(1.0f);  // no double click
    }
    EXPECT_EQ(reader.checkedAtClick, (std::vector<bool>{true, false}));
    // The enter and the move come from Move(); each press and release then adds 3, 4, 5. Both runs
    // are equal because the idle second between them keeps the next press from counting as a
    // double click.
    EXPECT_EQ(reader.Codes(), (std::vector<int>{E::EVENT_MOUSEENTER, E::EVENT_MOUSEMOVE, 3, 4, 5, 3, 4, 5}));
}

TEST_F(cButtonTest, RadioGroupUnchecksItsSiblingsAtMouseDown) {
    WriteMenuSounds();
    auto* group = NEW cInterfaceObject();
    group->SetRect(0, 0, 800, 400);
    interface->AddWidget(group);
    cButton* radios[3];
    for (int i = 0; i < 3; ++i) {
        // The radios lie at y 0, 50 and 100, each 40 high, so the pointer at (20, 70) meets the
        // box of the middle one.
        radios[i] = AddButton(0, float(i) * 50, cButton::LOOK_CHECKBOX, cButton::MODE_RADIO, group);
    }
    // A toggle and a plain widget beside them are left alone.
    cButton* toggle = AddButton(300, 0, cButton::LOOK_CHECKBOX, cButton::MODE_TOGGLE, group);
    toggle->Check();
    radios[0]->Check();
    radios[2]->Check();

    struct Reader : RecordingHandler {
        void HandleEvent(cInterfaceObject* s, int code, int o, float x, float y, int v) override {
            RecordingHandler::HandleEvent(s, code, o, x, y, v);
            if (code == E::EVENT_MOUSEDOWN) {
                // Sampling all three inside the report shows that the siblings are already
                // unchecked when the handler hears of the press, not only at the release.
                for (cButton* radio : radios) {
                    atDown.push_back(radio->IsChecked());
                }
            }
        }
        cButton* radios[3];
        std::vector<bool> atDown;
    } reader;
    for (int i = 0; i < 3; ++i) {
        reader.radios[i] = radios[i];
        radios[i]->SetEventHandler(&reader);
    }
    Move(20, 70);
    Press();
    EXPECT_EQ(reader.atDown, (std::vector<bool>{false, true, false}));
    // The frame rebuilt the unchecked ones: their marks are gone.
    EXPECT_FALSE(radios[0]->GetCheckPanel()->IsVisible());
    EXPECT_FALSE(radios[2]->GetCheckPanel()->IsVisible());
    EXPECT_TRUE(radios[1]->GetCheckPanel()->IsVisible());
    EXPECT_TRUE(toggle->IsChecked());
    // Drops the sounds of the first press, so that the comparison below sees the second one alone.
    TakeSounds();
    Release();
    EXPECT_TRUE(radios[1]->IsChecked());
    // Pressing the checked radio button again keeps it checked, and it makes no click sound.
    interface->Update(1.0f);
    Press();
    EXPECT_TRUE(radios[1]->IsChecked());
    EXPECT_EQ(TakeSounds(), Sounds{});
    Release();
    EXPECT_TRUE(radios[1]->IsChecked());
}

TEST_F(cButtonTest, UncheckWhileHeldKeepsTheCheck) {
    cButton* button = AddButton(0, 0, cButton::LOOK_PANEL, cButton::MODE_PUSH);
    button->Check();
    Move(50, 20);
    Press();
    // The same call is ignored while the button is held and obeyed after the release, so code that
    // must clear a check has to wait until the button is up.
    button->Uncheck();
    EXPECT_TRUE(button->IsChecked());
    Release();
    button->Uncheck();
    EXPECT_FALSE(button->IsChecked());
}

TEST_F(cButtonTest, DisabledButtonIsNeverHoveredAndAPressDeliversNothing) {
    WriteMenuSounds();
    cButton* button = AddButton(0, 0, cButton::LOOK_PANEL, cButton::MODE_PUSH);
    button->SetEnabled(false);
    Move(50, 20);
    EXPECT_FALSE(button->IsHovered());
    EXPECT_EQ(TakeSounds(), Sounds{});
    Press();
    Release();
    EXPECT_TRUE(handler.reports.empty());
    EXPECT_FALSE(button->IsHeld());
    // One sound covers the whole press and release, with no hover or click sound beside it,
    // although the handler hears nothing and the button is never held.
    EXPECT_EQ(TakeSounds(), (Sounds{{"sfx/menu_disabled", 0.6f}}));
}

}  // namespace
