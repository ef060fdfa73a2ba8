// The pop-up texts over the HUD: an on-screen banner keeps clear of the order icons it announces,
// and while the pause page shows the world's pop-ups wait hidden, where the hint arrows stay up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "entities/ceCamera.h"
#include "entities/ceTextHolder.h"
#include "game/HudFixture.h"
#include "game/cMenuInterface.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"

namespace {

class HudPopUpTest : public GameInterfaceTest {
protected:
    void SetUp() override {
        GameInterfaceTest::SetUp();
        worldScript = {"SpawnEntity Camera CAMERA", "> Camera", "sp Position 50 50 -100", "<"};
        StartAt(1024, 768);
        hud->SetMode(cGameInterface::MODE_PLAY);
        Run(1.5f);
    }
    // One frame as the game runs it: the interface, the world's entities (without the level, whose
    // camera would follow the pointer away), then the layout that measures the texts.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            hud->Update(DT, DT);
            game->SetCurrentLevel(nullptr);
            world->Update(DT, DT);
            world->UpdateTransform(cMatrix(), true);
            game->SetCurrentLevel(level);
            hud->UpdateTransform(cMatrix(), true);
        }
    }
    ceTextHolder* Show(bool inWorld, int style, const cVector& at, const char* shown, float size) {
        auto* holder = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"));
        EXPECT_NE(holder, nullptr);
        if (holder) {
            holder->Show(inWorld, style, 1.0f, 4.0f, 2.0f, style != 3, at, shown, size, 0xCFFFFFC0u,
                         0xFFFFE080u);
        }
        return holder;
    }
    static bool Meet(const cGameInterface::cFrame& a, const cGameInterface::cFrame& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    }
};

// The banners the level shows with an order or a power-up, at the order icons' height, from their
// first frame (twice their size) through the hold: never on an icon, always on the screen, and in
// the hold at their own place when that is clear.
TEST_F(HudPopUpTest, AScreenBannerKeepsClearOfTheOrderIcons) {
    struct Case {
        const char* shown;
        float y;
        float seconds;  // into the banner's life when it is measured
        bool atItsPlace;
    };
    const Case cases[] = {
        {"New order! Fill the jar!", 128.0f, 0.06f, false},
        {"New order! Fill the jar!", 128.0f, 0.5f, false},
        {"New order! Fill the jar!", 128.0f, 2.0f, true},
        {"+$50", 200.0f, 0.5f, false},
        {"+$50", 200.0f, 2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " at " + std::to_string(c.seconds) + " s");
        ceTextHolder* banner = Show(false, 2, cVector(W / 2.0f - 800.0f, c.y, 0.0f), c.shown, 64.0f);
        ASSERT_NE(banner, nullptr);
        hud->UpdateOrderDisplay(0, 1, -1);
        Frames(static_cast<int>(c.seconds / DT));
        const std::vector<cGameInterface::cFrame> icons = hud->OrderIconAreas();
        ASSERT_EQ(icons.size(), 4u);
        cGameInterface::cFrame shown{};
        ASSERT_TRUE(hud->PopUpRect(*banner, shown));
        for (const cGameInterface::cFrame& icon : icons) {
            EXPECT_FALSE(Meet(shown, icon)) << shown.x0 << " " << shown.y0 << " " << shown.x1 << " "
                                            << shown.y1 << " on " << icon.x0 << " " << icon.y0;
        }
        EXPECT_GE(shown.y0, 0.0f);
        if (c.atItsPlace) {
            EXPECT_EQ(banner->screenShiftY, 0.0f);
        }
        world->DeleteEntity(banner);
        hud->UpdateOrderDisplay(-1, -1, -1);
        Frames(1);
    }
}

// Two banners given one place ("+30 seconds!" and the new order's, both at y 128), shown in one
// frame or a little apart, with the order's icons or without: through both lives each reads whole on
// the screen, clear of the other and of the icons; the first keeps its place and the second never
// jumps (it stays low once its place was taken, also after the first is gone).
TEST_F(HudPopUpTest, TwoBannersGivenOnePlaceStandInAColumn) {
    struct Case {
        const char* name;
        float apart;  // seconds between the two
        bool icons;
    };
    const Case cases[] = {
        {"at once, with the icons", 0.0f, true},
        {"half a second apart, with the icons", 0.5f, true},
        {"in the first one's fade, without the icons", 5.4f, false},
        {"a second apart, without the icons", 1.0f, false},
    };
    const auto meet = [](const cGameInterface::cFrame& a, const cGameInterface::cFrame& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    const auto text = [](const cGameInterface::cFrame& f) {
        return std::to_string(f.x0) + " " + std::to_string(f.y0) + " " + std::to_string(f.x1) + " " +
               std::to_string(f.y1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ceTextHolder* first = Show(false, 2, cVector(W / 2.0f - 800.0f, 128.0f, 0.0f), "+30 seconds!", 64.0f);
        ASSERT_NE(first, nullptr);
        first->appearTime = 1.0f;
        first->holdTime = 4.0f;
        first->fadeTime = 2.0f;
        if (c.icons) {
            hud->UpdateOrderDisplay(0, 1, -1);
        }
        Frames(static_cast<int>(std::lround(c.apart / DT)));
        ceTextHolder* second =
            Show(false, 2, cVector(W / 2.0f - 800.0f, 128.0f, 0.0f), "New order! Fill the jar!", 64.0f);
        ASSERT_NE(second, nullptr);
        second->appearTime = 1.0f;
        second->holdTime = 4.0f;
        second->fadeTime = 2.0f;
        // A text that has died is deleted by the world's next update: each is looked up by its handle.
        const cEntityHandle firstHandle = world->GetHandle(first);
        const cEntityHandle secondHandle = world->GetHandle(second);
        const auto live = [this](const cEntityHandle& handle) {
            auto* holder = dynamic_cast<ceTextHolder*>(world->Resolve(handle));
            return holder && !holder->IsDead() ? holder : nullptr;
        };
        float lastY = -1.0f;
        for (int frame = 0; frame < 7.0f / DT; ++frame) {
            Frames(1);
            second = live(secondHandle);
            if (!second) {
                break;
            }
            first = live(firstHandle);
            cGameInterface::cFrame two{};
            if (!second->text->IsVisible()) {
                ASSERT_LT(frame, 2) << "it shows once measured";
                continue;
            }
            ASSERT_TRUE(hud->PopUpRect(*second, two));
            SCOPED_TRACE("frame " + std::to_string(frame) + ": the second at " + text(two));
            EXPECT_GE(two.y0, 0.0f);
            EXPECT_LE(two.y1, hud->bottomBar->GetY());
            for (const cGameInterface::cFrame& icon : hud->OrderIconAreas()) {
                EXPECT_FALSE(meet(two, icon)) << "on an icon at " << text(icon);
            }
            const float top = second->placeY + second->screenShiftY;
            if (lastY >= 0.0f) {
                ASSERT_LT(std::fabs(top - lastY), 24.0f) << "a jump";
            }
            lastY = top;
            cGameInterface::cFrame one{};
            if (!first || !first->text->IsVisible() || !hud->PopUpRect(*first, one)) {
                continue;
            }
            ASSERT_FALSE(meet(one, two)) << "over the first at " << text(one);
            if (first->phase == ceTextHolder::PHASE_HOLD) {
                EXPECT_EQ(first->screenShiftY, 0.0f) << "the first keeps its place";
            }
        }
        for (const cEntityHandle& handle : {firstHandle, secondHandle}) {
            if (ceTextHolder* holder = live(handle)) {
                world->DeleteEntity(holder);
            }
        }
        hud->UpdateOrderDisplay(-1, -1, -1);
        Frames(1);
    }
}

// A text on the screen that would lie under the HUD's frames (the expert goal's two crossing lines
// low over the queen's frame, a banner on the bottom bar, one under a pick-up card) moves clear of
// every frame, stays on the screen, and an announcement keeps its lines in their order.
TEST_F(HudPopUpTest, AScreenTextKeepsClearOfTheFrames) {
    // One pick-up card showing, the other slots empty.
    for (const char* slot : {"PowerUpType1", "PowerUpType2"}) {
        level->RegisterProperty(slot, -1, 0.0f, 0);
        level->SetProperty(slot, 0, 6.0f);
    }
    world->SetMousePosition(cVector(10.0f, 10.0f, 0.0f));  // no card over the field
    Frames(60);
    hud->powerUpBox[0]->SetColor(0xFFFFFFFFu);
    const float barTop = hud->bottomBar->GetY();
    ASSERT_LT(barTop, 1200.0f);
    struct Line {
        int style;
        float x, y;
        const char* shown;
        float size, drift;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"the expert goal",
         {{4, W / 2.0f - 816.0f, 768.0f, "Amazing!", 96.0f, 8.0f},
          {5, W / 2.0f - 752.0f, 864.0f, "Expert goal reached!", 96.0f, -8.0f}}},
        {"on the bottom bar", {{2, W / 2.0f - 800.0f, barTop + 16.0f, "Plant more seeds", 64.0f, 0.0f}}},
        {"under a pick-up card",
         {{2, W / 2.0f - 800.0f, 64.0f, "New orders! Fill all the jars now!", 64.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ceTextHolder*> holders;
        for (const Line& line : c.lines) {
            ceTextHolder* holder =
                Show(false, line.style, cVector(line.x, line.y, 0.0f), line.shown, line.size);
            ASSERT_NE(holder, nullptr);
            holder->SetVelocity(cVector(line.drift, 0.0f, 0.0f));
            holders.push_back(holder);
        }
        for (int frame = 0; frame < 150; ++frame) {
            Frames(1);
            if (frame < 2) {
                continue;  // its lines measured
            }
            std::vector<cGameInterface::cFrame> shown;
            for (ceTextHolder* holder : holders) {
                cGameInterface::cFrame rect{};
                ASSERT_TRUE(hud->PopUpRect(*holder, rect));
                rect.x0 = std::max(rect.x0, 0.0f);  // off the screen's sides it is not read
                rect.x1 = std::min(rect.x1, W);
                SCOPED_TRACE("frame " + std::to_string(frame) + ": " + holder->text->GetText().GetText() +
                             " at " + std::to_string(rect.x0) + " " + std::to_string(rect.y0) + " " +
                             std::to_string(rect.x1) + " " + std::to_string(rect.y1));
                for (const cGameInterface::cFrame& f : hud->Frames()) {
                    ASSERT_FALSE(Meet(rect, f))
                        << "under a frame at " << f.x0 << " " << f.y0 << " " << f.x1 << " " << f.y1;
                }
                EXPECT_GE(rect.y0, 0.0f);
                if (!shown.empty()) {
                    EXPECT_GE(rect.y0, shown.back().y1 - 1.0f) << "its lines in their order";
                }
                shown.push_back(rect);
            }
        }
        for (ceTextHolder* holder : holders) {
            world->DeleteEntity(holder);
        }
        Frames(1);
    }
}

// A pop-up in the world shown where a banner on the screen stands moves clear of the banner.
TEST_F(HudPopUpTest, AFieldPopUpKeepsClearOfAScreenBanner) {
    world->SetMousePosition(cVector(10.0f, 10.0f, 0.0f));  // no card over the field
    // The camera looks straight down on the field's middle.
    world->GetCamera()->SetEyeTarget(cVector(50.0f, 50.0f, -100.0f), true);
    world->GetCamera()->SetLookAtTarget(cVector(50.0f, 50.0f, 0.0f), true);
    ceTextHolder* field = Show(true, 2, cVector(50.0f, 50.0f, -6.0f), "Order complete!\n$46", 2.5f);
    ASSERT_NE(field, nullptr);
    Frames(5);
    cGameInterface::cFrame alone{};
    ASSERT_TRUE(hud->PopUpRect(*field, alone));
    // A banner across the screen at the pop-up's height.
    ceTextHolder* banner = Show(false, 2, cVector(W / 2.0f - 800.0f, alone.y0, 0.0f),
                                "Amazing! The expert goal is reached! Well done!", 64.0f);
    ASSERT_NE(banner, nullptr);
    for (int frame = 0; frame < 100; ++frame) {
        Frames(1);
        cGameInterface::cFrame a{}, b{};
        if (frame < 3 || !hud->PopUpRect(*banner, a) || !hud->PopUpRect(*field, b)) {
            continue;
        }
        ASSERT_FALSE(Meet(a, b)) << "frame " << frame << ": the pop-up at " << b.x0 << " " << b.y0 << " "
                                 << b.x1 << " " << b.y1 << " under the banner at " << a.x0 << " " << a.y0
                                 << " " << a.x1 << " " << a.y1;
    }
    world->DeleteEntity(banner);
    world->DeleteEntity(field);
    Frames(1);
}

// Under a page of the menus over the field (the pause page, the options opened from it, a level's
// results) the world stands still and its pop-ups wait hidden: a banner frozen in its fade stood
// half under the results panel for as long as the results showed.
TEST_F(HudPopUpTest, PopUpsWaitHiddenUnderThePagesOverTheField) {
    cMenuInterface* menus = game->GetMenu();
    ASSERT_NE(menus, nullptr);
    menus->SetVisible(true);
    for (const int page :
         {cMenuInterface::STATE_PAUSE, cMenuInterface::STATE_OPTIONS, cMenuInterface::STATE_RESULTS}) {
        SCOPED_TRACE(page);
        ceTextHolder* banner = Show(false, 2, cVector(W / 2.0f - 800.0f, 128.0f, 0.0f), "New order!", 64.0f);
        ceTextHolder* field = Show(true, 2, cVector(50.0f, 50.0f, -6.0f), "Jar full!", 2.5f);
        ceTextHolder* hint = Show(true, 3, cVector(50.0f, 50.0f, 0.0f), "Click it!", 2.5f);
        ASSERT_TRUE(banner && field && hint);
        Frames(10);
        menus->SetState(cMenuInterface::STATE_PAUSE);
        if (page != cMenuInterface::STATE_PAUSE) {
            menus->SetState(page);
        }
        world->SetPaused(true);  // as the results' page finds it, the level's end having paused it
        const float bannerAge = banner->age;
        Frames(30);
        EXPECT_FALSE(banner->text->IsVisible());
        EXPECT_FALSE(field->text->IsVisible());
        if (page == cMenuInterface::STATE_PAUSE) {
            EXPECT_TRUE(hint->text->IsVisible()) << "a hint arrow's text stays up, clear of the page";
        }
        EXPECT_EQ(banner->age, bannerAge) << "the world stands still";

        menus->SetState(cMenuInterface::STATE_INGAME);
        world->SetPaused(false);
        Frames(1);
        EXPECT_TRUE(banner->text->IsVisible());
        EXPECT_TRUE(field->text->IsVisible());
        EXPECT_EQ(banner->phase, ceTextHolder::PHASE_APPEAR);
        for (ceTextHolder* holder : {banner, field, hint}) {
            world->DeleteEntity(holder);
        }
        Frames(1);
    }
}

}  // namespace

// A pop-up over something near the window's edge reads whole: where its lines would reach past an
// edge of the screen they come wholly onto it, and one about something well out of view stays out.
// Points along lines across the view's left and right edges and its top, the anchor on the screen
// and beyond it.
TEST_F(HudPopUpTest, AFieldPopUpAtTheWindowsEdgeStaysWholeOnTheScreen) {
    world->SetMousePosition(cVector(10.0f, 10.0f, 0.0f));  // no card over the field
    world->GetCamera()->SetEyeTarget(cVector(50.0f, 50.0f, -100.0f), true);
    world->GetCamera()->SetLookAtTarget(cVector(50.0f, 50.0f, 0.0f), true);
    const cGameInterface::cFrame screen{0.0f, 0.0f, W, cInterface::HEIGHT};
    struct Sweep {
        const char* edge;
        cVector from, step;
    };
    const Sweep sweeps[] = {
        {"across, high", cVector(-200.0f, 10.0f, -6.0f), cVector(4.0f, 0.0f, 0.0f)},
        {"across, low", cVector(-200.0f, 40.0f, -6.0f), cVector(4.0f, 0.0f, 0.0f)},
        {"up and down", cVector(50.0f, -150.0f, -6.0f), cVector(0.0f, 4.0f, 0.0f)},
    };
    for (const Sweep& sweep : sweeps) {
        int cut = 0, whole = 0, beyond = 0;
        for (int k = 0; k <= 125; ++k) {
            const cVector at = sweep.from + sweep.step * static_cast<float>(k);
            ceTextHolder* popUp = Show(true, 2, at, "Full!\n+$50", 2.5f);
            ASSERT_NE(popUp, nullptr);
            Frames(3);
            cGameInterface::cFrame shown{};
            if (hud->PopUpRect(*popUp, shown) && Meet(shown, screen)) {
                constexpr float ROUNDING = 0.01f;  // of the shift's trip through world units
                const bool inside = shown.x0 >= -ROUNDING && shown.x1 <= W + ROUNDING &&
                                    shown.y0 >= -ROUNDING && shown.y1 <= cInterface::HEIGHT + ROUNDING;
                (inside ? whole : cut) += 1;
                EXPECT_TRUE(inside) << sweep.edge << " at " << at.x << " " << at.y << ": the pop-up at "
                                    << shown.x0 << " " << shown.y0 << " " << shown.x1 << " " << shown.y1
                                    << " is cut by the screen's edge (" << W << " x 1200)";
            } else {
                ++beyond;
            }
            world->DeleteEntity(popUp);
            Frames(1);
        }
        // The sweep crosses the view: it meets pop-ups on the screen and leaves some beyond it.
        EXPECT_GT(whole, 10) << sweep.edge;
        EXPECT_GT(beyond, 10) << sweep.edge;
        EXPECT_EQ(cut, 0) << sweep.edge;
    }
}
