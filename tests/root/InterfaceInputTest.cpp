// Input injected in-process takes the real road to the widgets: SDL's queue, the pump's translation
// and key state, the window procedure, the interface's frame.
#include <gtest/gtest.h>

#include <vector>

#include "gui/RecordingHandler.h"
#include "gui/cInterface.h"
#include "gui/cInterfaceObject.h"
#include "platform/MessagePump.h"
#include "platform/TestInput.h"
#include "root/EngineFixture.h"
#include "root/WindowProc.h"
#include "sound/OggTone.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundManager.h"

namespace {

class InterfaceInputTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        WriteSound(work.Path(), "sfx/menu_disabled", EncodeOgg(MakeTone(4410, 1, 440.0), 1));
        Start();
        plat::ClearMessages();
        interface = engine->GetInterface();
        ASSERT_NE(interface, nullptr);
        // One client pixel per interface unit, whatever the window.
        interface->SetClientSize(static_cast<int>(interface->GetWidth()), 1200);
        for (cInterfaceObject** widget : {&first, &second}) {
            *widget = NEW cInterfaceObject();
            (*widget)->SetHitTransparent(false);
            (*widget)->SetEventHandler(&handler);
            interface->AddWidget(*widget);
        }
        first->SetKey(100);
        first->SetRect(0, 0, 10, 10);
        second->SetKey(200);
        second->SetRect(100, 100, 200, 200);
        interface->SortWidgets();
    }
    // Every waiting message through the window procedure, then one interface frame.
    void Frame(float dt) {
        plat::Message message;
        while (plat::PeekMessage(message)) {
            WindowProc(message);
        }
        interface->Update(dt);
    }

    cInterface* interface = nullptr;
    cInterfaceObject* first = nullptr;
    cInterfaceObject* second = nullptr;
    RecordingHandler handler;
};

TEST_F(InterfaceInputTest, PointerButtonsWheelAndKeysReachTheWidgets) {
    ASSERT_TRUE(plat::InjectMouseMove(150, 160));
    Frame(0.1f);
    EXPECT_EQ(interface->GetHoveredWidget(), second);
    ASSERT_TRUE(plat::InjectMouseButton(0, true));
    Frame(0.1f);
    ASSERT_TRUE(plat::InjectMouseButton(0, false));
    ASSERT_TRUE(plat::InjectMouseWheel(-1));
    Frame(0.1f);
    EXPECT_EQ(handler.Codes(),
              (std::vector<int>{cInterfaceObject::EVENT_MOUSEENTER, cInterfaceObject::EVENT_MOUSEMOVE,
                                cInterfaceObject::EVENT_MOUSEDOWN, cInterfaceObject::EVENT_MOUSEWHEEL,
                                cInterfaceObject::EVENT_MOUSEUP, cInterfaceObject::EVENT_CLICK}));
    EXPECT_EQ(handler.reports[1].x, 50.0f);
    EXPECT_EQ(handler.reports[1].y, 60.0f);
    EXPECT_EQ(handler.reports[3].x, -120.0f);

    // A key reaches every top-level widget but the first (the bottom fader), from the highest key
    // down; a character likewise; the release follows.
    handler.reports.clear();
    ASSERT_TRUE(plat::InjectKey("A", true));
    ASSERT_TRUE(plat::InjectText("a"));
    Frame(0.1f);
    ASSERT_TRUE(plat::InjectKey("A", false));
    Frame(0.1f);
    ASSERT_EQ(handler.Codes(),
              (std::vector<int>{cInterfaceObject::EVENT_CHAR, cInterfaceObject::EVENT_CHAR,
                                cInterfaceObject::EVENT_KEYDOWN, cInterfaceObject::EVENT_KEYDOWN,
                                cInterfaceObject::EVENT_KEYUP, cInterfaceObject::EVENT_KEYUP}));
    for (size_t i = 0; i < handler.reports.size(); ++i) {
        EXPECT_EQ(handler.reports[i].sender, i % 2 == 0 ? second : first) << i;
    }
    EXPECT_EQ(handler.reports[0].x, 'a');
    EXPECT_EQ(handler.reports[2].x, 30.0f);
}

// A move, a press and a release within one frame (a quick hand at a low frame rate): the press and
// the release land where the pointer went, and the widget there gets its click.
TEST_F(InterfaceInputTest, APressAfterAMoveInTheSameFrameLandsWhereThePointerWent) {
    ASSERT_TRUE(plat::InjectMouseMove(5, 5));
    Frame(0.2f);
    ASSERT_EQ(interface->GetHoveredWidget(), first);
    handler.reports.clear();
    ASSERT_TRUE(plat::InjectMouseMove(150, 160));
    ASSERT_TRUE(plat::InjectMouseButton(0, true));
    ASSERT_TRUE(plat::InjectMouseButton(0, false));
    Frame(0.2f);
    EXPECT_EQ(handler.Count(cInterfaceObject::EVENT_CLICK), 1);
    for (const EventReport& report : handler.reports) {
        if (report.code == cInterfaceObject::EVENT_CLICK ||
            report.code == cInterfaceObject::EVENT_MOUSEDOWN) {
            EXPECT_EQ(report.sender, second) << report.code;
        }
    }
}

// Keys pressed and released between two frames reach the widgets in that frame and in their order,
// however long the frame; a key held over several frames goes down once and comes up once.
TEST_F(InterfaceInputTest, KeysTappedBetweenTwoFramesAreDeliveredInOrder) {
    const auto keys = [this] {
        std::vector<std::pair<int, int>> seen;  // (code, key) as the second widget got them
        for (const EventReport& report : handler.reports) {
            if (report.sender == second && (report.code == cInterfaceObject::EVENT_KEYDOWN ||
                                            report.code == cInterfaceObject::EVENT_KEYUP)) {
                seen.emplace_back(report.code, static_cast<int>(report.x));
            }
        }
        handler.reports.clear();
        return seen;
    };
    constexpr int DOWN = cInterfaceObject::EVENT_KEYDOWN;
    constexpr int UP = cInterfaceObject::EVENT_KEYUP;
    ASSERT_TRUE(plat::InjectKey("Return", true));
    ASSERT_TRUE(plat::InjectKey("Return", false));
    ASSERT_TRUE(plat::InjectKey("Escape", true));
    ASSERT_TRUE(plat::InjectKey("Escape", false));
    Frame(0.2f);  // five frames a second
    EXPECT_EQ(keys(), (std::vector<std::pair<int, int>>{{DOWN, 28}, {UP, 28}, {DOWN, 1}, {UP, 1}}));

    // Held across frames, with repeats: one press, one release. A second tap of the same key within
    // the frame of its release is a press of its own.
    ASSERT_TRUE(plat::InjectKey("Space", true));
    Frame(0.2f);
    ASSERT_TRUE(plat::InjectKey("Space", true));
    Frame(0.2f);
    ASSERT_TRUE(plat::InjectKey("Space", false));
    ASSERT_TRUE(plat::InjectKey("Space", true));
    ASSERT_TRUE(plat::InjectKey("Space", false));
    Frame(0.2f);
    EXPECT_EQ(keys(), (std::vector<std::pair<int, int>>{{DOWN, 57}, {UP, 57}, {DOWN, 57}, {UP, 57}}));
    Frame(0.2f);
    EXPECT_TRUE(keys().empty());
}

}  // namespace

namespace {

// The script commands that stand in for the mouse; arguments are truncated to integers.
TEST_F(InterfaceInputTest, CommandsStandInForTheMouse) {
    interface->Execute("mousemax 0 0");  // stored as 1 x 1: no division by zero
    EXPECT_EQ(interface->GetClientWidth(), 1);
    EXPECT_EQ(interface->GetClientHeight(), 1);
    interface->SetClientSize(static_cast<int>(interface->GetWidth()), 1200);
    interface->Execute("mousemove 150.9 160.2");
    Frame(0.1f);
    EXPECT_EQ(interface->GetMouseClientX(), 150);
    EXPECT_EQ(interface->GetHoveredWidget(), second);
    interface->Execute("mousewheel -120");
    interface->Execute("mousedown 0");
    interface->Execute("mouseup 0");
    Frame(0.1f);
    EXPECT_EQ(handler.Codes(),
              (std::vector<int>{cInterfaceObject::EVENT_MOUSEENTER, cInterfaceObject::EVENT_MOUSEMOVE,
                                cInterfaceObject::EVENT_MOUSEWHEEL, cInterfaceObject::EVENT_MOUSEDOWN,
                                cInterfaceObject::EVENT_MOUSEUP, cInterfaceObject::EVENT_CLICK}));
    EXPECT_EQ(handler.reports[2].x, -120.0f);
}

}  // namespace

namespace {

// A press on a disabled widget plays the refusal sound and delivers nothing, neither then nor at
// the release.
TEST_F(InterfaceInputTest, DisabledPressPlaysTheRefusalSoundAndDeliversNothing) {
    second->SetEnabled(false);
    ASSERT_TRUE(plat::InjectMouseMove(150, 160));
    Frame(0.1f);
    ASSERT_TRUE(plat::InjectMouseButton(0, true));
    Frame(0.1f);
    ASSERT_TRUE(plat::InjectMouseButton(0, false));
    Frame(0.1f);
    EXPECT_TRUE(handler.reports.empty());
    ASSERT_NE(gSoundManager, nullptr);
    int playing = 0;
    for (int i = 1; i < cSoundManager::CHANNEL_COUNT; ++i) {
        cSoundChannel* channel = gSoundManager->GetChannel(i);
        if (channel && channel->IsPlaying()) {
            ++playing;
            EXPECT_FLOAT_EQ(channel->GetVolume(), 0.6f);
            EXPECT_FLOAT_EQ(channel->GetPitch(), 1.0f);
        }
    }
    EXPECT_EQ(playing, 1);
}

}  // namespace
