// Tests of the fader's course through its states, the colour it draws at a level, the fades that
// take no time, and the three faders the interface starts with.
#include "gui/cFader.h"

#include <gtest/gtest.h>

#include "gui/WidgetFixture.h"
#include "gui/cInterface.h"
#include "platform/MainWindow.h"
#include "render/cRectangle.h"

namespace {

// Gives each test its own fader with the rectangle already made. A test drives it by hand: a call
// such as FadeOut sets the course, Update is given the seconds to pass, and the state, level,
// visibility and vertex colour are read back. The last test uses the interface's own faders
// instead, driven through the interface's Update.
class cFaderTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        fader = NEW cFader();
        fader->CreateModels();
    }
    void TearDown() override {
        // Deleted before the base fixture's teardown, the reverse of SetUp, because the fader's
        // rectangle draws with the fixture's gui material.
        delete fader;
        WidgetFixture::TearDown();
    }
    // Reads the first corner only; the alpha test below checks that all four corners agree. It
    // needs the rectangle, so it can't be called after DestroyModels.
    uint32_t Drawn() { return VertexAt<TexturedVertex>(fader->GetRect(), 0).color; }
    cFader* fader = nullptr;
};

TEST_F(cFaderTest, ModelsAreMadeOnceAndStartHidden) {
    EXPECT_STREQ(fader->GetType().GetText(), "FADER");
    EXPECT_STREQ(fader->GetName().GetText(), "Fader");
    EXPECT_EQ(fader->GetState(), cFader::STATE_CLEAR);
    EXPECT_FALSE(fader->IsVisible());
    // SetUp has already made the rectangle, so this second call must leave the count at one.
    fader->CreateModels();
    ASSERT_EQ(fader->GetModelCount(), 1);
    EXPECT_EQ(fader->GetModel(0), fader->GetRect());
    EXPECT_EQ(fader->GetRect()->GetMaterial(0), gui);
    fader->DestroyModels();
    EXPECT_EQ(fader->GetModelCount(), 0);
    EXPECT_EQ(fader->GetRect(), nullptr);
    fader->Update(0.1f, 0.1f);  // a fader without its rectangle still runs
    fader->CreateModels();
    EXPECT_EQ(fader->GetModelCount(), 1);
}

TEST_F(cFaderTest, OpaqueAfterOneUpdateOfAnyStep) {
    // The zero step matters: SetOpaque has to settle on an update that brings no time at all.
    for (float dt : {0.0f, 0.016f, 5.0f}) {
        fader->SetOpaque();
        EXPECT_TRUE(fader->IsVisible());
        fader->Update(dt, dt);
        EXPECT_EQ(fader->GetState(), cFader::STATE_OPAQUE) << dt;
        EXPECT_EQ(fader->GetLevel(), 1.0f) << dt;
        EXPECT_EQ(Drawn(), 0xFF000000u) << dt;
    }
}

TEST_F(cFaderTest, FadeOutOfTwoSecondsIsHalfWayAtOneAndClearAndHiddenAtTwo) {
    fader->SetOpaque();
    // Settles the opaque state first, so the fade starts from level 1 and one of its two seconds
    // leaves 1 - 1/2 = 0.5.
    fader->Update(0.0f, 0.0f);
    fader->FadeOut(2.0f);
    fader->Update(1.0f, 1.0f);
    EXPECT_EQ(fader->GetState(), cFader::STATE_FADING_OUT);
    EXPECT_FLOAT_EQ(fader->GetLevel(), 0.5f);
    EXPECT_TRUE(fader->IsVisible());
    EXPECT_EQ(Drawn(), 0x7F000000u);  // 255 x 0.5 truncated
    fader->Update(1.0f, 1.0f);
    EXPECT_EQ(fader->GetState(), cFader::STATE_CLEAR);
    EXPECT_EQ(fader->GetLevel(), 0.0f);
    EXPECT_FALSE(fader->IsVisible());
    EXPECT_EQ(Drawn(), 0x00000000u);
}

TEST_F(cFaderTest, TheDrawnAlphaIsTheColoursAlphaTimesTheLevelOverTheWholeScreen) {
    // Alpha 0x80 is 128; half way through the fade it becomes 64, which is 0x40, while the colour
    // part 336699 stays as it is.
    fader->SetColor(0x80336699u);
    fader->FadeIn(2.0f);
    fader->Update(1.0f, 1.0f);
    EXPECT_EQ(fader->GetState(), cFader::STATE_FADING_IN);
    cRectangle* rect = fader->GetRect();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(VertexAt<TexturedVertex>(rect, i).color, 0x40336699u) << i;
    }
    EXPECT_EQ(rect->GetWidth(), cInterface::DEFAULT_WIDTH);
    EXPECT_EQ(rect->GetHeight(), 1200.0f);
    // Brings the total to 2.5 s of a 2 s fade: the level must stop at 1, which gives back the full
    // alpha 0x80.
    fader->Update(1.5f, 1.5f);
    EXPECT_EQ(fader->GetState(), cFader::STATE_OPAQUE);
    EXPECT_EQ(Drawn(), 0x80336699u);
    // Opaque and clear stay as they are.
    fader->Update(1.0f, 1.0f);
    EXPECT_EQ(fader->GetLevel(), 1.0f);
}

TEST_F(cFaderTest, FadesOfNoTimeFinishAtOnce) {
    // State, level, visibility and colour are checked before any Update, so the call itself has to
    // finish the fade. The second pass starts from the clear state the first one ends in.
    for (float seconds : {0.0f, -1.0f}) {
        fader->FadeIn(seconds);
        EXPECT_EQ(fader->GetState(), cFader::STATE_OPAQUE) << seconds;
        EXPECT_EQ(fader->GetLevel(), 1.0f) << seconds;
        EXPECT_TRUE(fader->IsVisible());
        EXPECT_EQ(Drawn(), 0xFF000000u);
        fader->Update(0.0f, 0.0f);  // a frame without time, as while minimised
        EXPECT_EQ(fader->GetLevel(), 1.0f) << seconds;

        fader->FadeOut(seconds);
        EXPECT_EQ(fader->GetState(), cFader::STATE_CLEAR) << seconds;
        EXPECT_EQ(fader->GetLevel(), 0.0f) << seconds;
        EXPECT_FALSE(fader->IsVisible());
        fader->Update(0.0f, 0.0f);
        EXPECT_EQ(fader->GetLevel(), 0.0f) << seconds;
        EXPECT_EQ(Drawn(), 0x00000000u);
    }
}

TEST_F(cFaderTest, TheInterfaceStartsBlackAndClearsInTwoSeconds) {
    // Overrides the window state before the interface is made; the clear at the end lifts it so
    // that later tests don't inherit it.
    plat::SetWindowStateForTesting(false, true);
    cInterface* interface = NEW cInterface();
    interface->Init();
    const struct {
        cFader* fader;
        const char* name;
        // Keys set the drawing order. A plain widget's default key is 1000, which falls between
        // the bottom fader and the middle one.
        int key;
    } faders[] = {{interface->GetBottomFader(), "BottomFader", 0},
                  {interface->GetMiddleFader(), "MiddleFader", 3000},
                  {interface->GetTopFader(), "TopFader", 6000}};
    for (const auto& f : faders) {
        ASSERT_NE(f.fader, nullptr) << f.name;
        EXPECT_STREQ(f.fader->GetName().GetText(), f.name);
        EXPECT_EQ(f.fader->GetKey(), f.key);
        EXPECT_EQ(f.fader->GetParent(), interface);
        EXPECT_EQ(f.fader->GetModelCount(), 1) << f.name;
    }
    // Sorted: the bottom fader first, the top one last.
    EXPECT_EQ(interface->GetWidget(0), interface->GetBottomFader());
    EXPECT_EQ(interface->GetWidget(interface->GetWidgetCount() - 1), interface->GetTopFader());
    EXPECT_FALSE(interface->GetMiddleFader()->IsVisible());
    EXPECT_FALSE(interface->GetBottomFader()->IsVisible());
    cFader* top = interface->GetTopFader();
    EXPECT_TRUE(top->IsVisible());
    EXPECT_EQ(top->GetLevel(), 1.0f);
    // The fade out is already under way after Init, still at level 1 because no update has run.
    EXPECT_EQ(top->GetState(), cFader::STATE_FADING_OUT);
    interface->Update(1.0f);
    EXPECT_FLOAT_EQ(top->GetLevel(), 0.5f);
    interface->Update(1.0f);
    EXPECT_EQ(top->GetState(), cFader::STATE_CLEAR);
    EXPECT_FALSE(top->IsVisible());
    // Shutdown empties the widget list and nulls the fader pointers, so top and the table above
    // must not be used from here on.
    interface->Shutdown();
    EXPECT_EQ(interface->GetTopFader(), nullptr);
    EXPECT_EQ(interface->GetWidgetCount(), 0);
    delete interface;
    plat::ClearWindowStateForTesting();
}

}  // namespace
