// The in-game interface's tooltips over the field: a camera looks straight down on the one entity
// under the pointer, the world's own picking finds it, and the interface builds, shows, lays out
// and fades its tooltip frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/MathUtil.h"
#include "entities/ceBug.h"
#include "entities/ceCamera.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "entities/ceMouseDetectorSphere.h"
#include "entities/ceTextHolder.h"
#include "game/GameInterfaceTerms.h"
#include "game/HudFixture.h"
#include "game/cMenuInterface.h"
#include "game/cScriptedClick.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"

namespace {

class HudTooltipTest : public GameInterfaceTest {
protected:
    void SetUp() override {
        GameInterfaceTest::SetUp();
        WriteData("Models/test/item.o3dt", {"*ROOT item_root", "*PARENT Scene_Root", "*BONE ref_top",
                                            "*NEUTRALPOS 0 10 0", "*PARENT item_root"});
        // Species 0 needs no compost, species 1 does.
        for (int i = 0; i < 2; ++i) {
            WriteData("Scripts/Flowers/flower_0" + std::to_string(i + 1) + ".osc",
                      {"sp NameText ROSE", "sp DescText DESC_A", "sp DescTextB DESC_B",
                       "sp Icon gui/main/flower_icon_0" + std::to_string(i + 2) + "_a", "sp WaterNeed 1",
                       "sp RewaterNeed 1", "sp Bloomings 2", "sp CompostNeed " + std::to_string(2 * i),
                       "sp Nectars 3", "sp ExtraSeedChance 25", "sp Value 40"});
        }
        worldScript = {"SpawnEntity Camera CAMERA", "> Camera", "sp Position 50 50 -100", "<"};
        StartAt(1024, 768);
        for (int i = 0; i < 2; ++i) {
            const cString name = i == 0 ? "00" : "01";
            if (!game->GetFlowerSpecies().Find(name)) {
                ceFlower* species = NEW ceFlower();
                species->SetFlowerIndex(i, false);
                species->SetName(name);
                game->GetFlowerSpecies().Add(species);
            }
        }
        gInterface->SetClientSize(1024, 768);
        gInterface->SetMouseClientPosition(512, 384);  // the middle of the screen, over (50, 50)
        // The level's set-up sent the camera on its way: it looks straight down again.
        world->GetCamera()->SetEyeTarget(cVector(50.0f, 50.0f, -100.0f), true);
        world->GetCamera()->SetLookAtTarget(cVector(50.0f, 50.0f, 0.0f), true);
        for (const char* name : {"jar_mix", "jar_1", "jar_2", "jar_3"}) {
            Find<ceJar>(name)->SetPosition(-500.0f, -500.0f, 0.0f);  // out of the way
        }
    }

    // The first ground point (z 0) of the area, in half-unit steps, whose window pixel passes the test.
    bool FindGroundPoint(float xMin, float xMax, float yMin, float yMax, cVector& found,
                         const std::function<bool(int, int)>& test) {
        for (float y = yMin; y <= yMax; y += 0.5f) {
            for (float x = xMin; x <= xMax; x += 0.5f) {
                int px = 0, py = 0;
                if (cScriptedClick::Project(*world, cVector(x, y, 0.0f), px, py) && test(px, py)) {
                    found = cVector(x, y, 0.0f);
                    return true;
                }
            }
        }
        return false;
    }
    // World frames without the level, whose camera would follow the pointer away.
    void WorldFrames(int count) {
        game->SetCurrentLevel(nullptr);
        for (int i = 0; i < count; ++i) {
            world->Update(DT, DT);
            world->UpdateTransform(cMatrix(), true);
        }
        game->SetCurrentLevel(level);
    }

    // World frames until the world hovers the entity (or 10 have run); then the pointer as the world
    // keeps it is the middle of the screen. The frames run without the level, whose camera would
    // follow the pointer away.
    void Hover(cBody* entity) {
        game->SetCurrentLevel(nullptr);
        for (int i = 0; i < 10 && world->GetHoveredEntity() != entity; ++i) {
            world->Update(0.01f, 0.01f);
            world->UpdateTransform(cMatrix(), true);
        }
        game->SetCurrentLevel(level);
        cBody* hovered = world->GetHoveredEntity();
        const cVector eye = world->GetCamera()->GetPosition();
        ASSERT_EQ(hovered, entity) << (hovered ? hovered->GetName().GetText() : "none") << " " << eye.x << " "
                                   << eye.y << " " << eye.z;
    }
    // The pointer to (x, y) units, then three frames with the texts measured, for the card to stand.
    void PointAndSettle(float x, float y) {
        world->SetMousePosition(cVector(x, y, 0.0f));
        for (int i = 0; i < 3; ++i) {
            hud->UpdateTransform(cMatrix(), true);  // the texts measured
            Run(DT);
        }
    }
    // Entities under the pointer go away between cases.
    void Clear(cBody* entity) {
        if (auto* item = dynamic_cast<ceItem*>(entity); item && item->GetDetector()) {
            world->DeleteEntity(item->GetDetector());
        }
        world->DeleteEntity(entity);
        game->SetCurrentLevel(nullptr);
        world->Update(0.01f, 0.01f);
        world->UpdateTransform(cMatrix(), true);
        game->SetCurrentLevel(level);
    }
    ceItem* Item(const std::string& name, const std::vector<std::string>& lines,
                 const char* where = "50 50 0") {
        std::vector<std::string> script = {"sp Model test/item", std::string("sp Position ") + where};
        script.insert(script.end(), lines.begin(), lines.end());
        WriteData("Scripts/Items/" + name + ".osc", script);
        profile->SetItemState(name.c_str(), ceItem::STATE_OWNED);
        ceItem* item = dynamic_cast<ceItem*>(world->SpawnEntity(name.c_str(), "ITEM"));
        item->Build(name.c_str());
        return item;
    }
    ceJar* Jar() { return Find<ceJar>("jar_mix"); }
    std::string Title() const { return hud->tooltipTitle->GetText().GetText(); }
    std::string Detail() const { return hud->tooltipText->GetText().GetText(); }
};

TEST_F(HudTooltipTest, JarsBugsAndBeds) {
    struct JarCase {
        int state, kind;
        int layers[5];
        const char* title;
        const char* text;
        const char* icons[5];
    };
    const char* const mix = "gui/main/flower_icon_00_a";
    const char* const rose = "gui/main/flower_icon_02_a";
    const JarCase jars[] = {
        {1, -1, {0, -1, -1, -1, -1}, "Jar", "Mixed honey", {rose, mix, mix, mix, mix}},
        {3, 0, {0, 0, -1, -1, -1}, "Jar", "Rose honey", {rose, rose, rose, rose, rose}},
        {2, -2, {8, 1234, -1, -1, -1}, "Jar", "Mixed honey", {mix, mix, mix, mix, mix}},
        {0, 0, {-1, -1, -1, -1, -1}, "", "", {}},
    };
    ceJar* jar = Jar();
    ASSERT_NE(jar, nullptr);
    jar->SetPosition(50.0f, 50.0f, 0.0f);
    Hover(jar);
    for (const JarCase& c : jars) {
        SCOPED_TRACE(c.text);
        jar->state = c.state;
        jar->flowerKind = c.kind;
        for (int i = 0; i < 5; ++i) {
            jar->honeyKinds[i] = c.layers[i];
        }
        Run(0.5f);
        EXPECT_EQ(Title(), c.title);
        EXPECT_EQ(Detail(), c.text);
        for (int i = 0; c.title[0] && i < 5; ++i) {
            EXPECT_STREQ(hud->tooltipIcons[i]->GetImageName().GetText(), c.icons[i]);
            EXPECT_EQ(hud->tooltipIcons[i]->GetColor(), Faded(c.layers[i] == -1 ? 0x80808080u : 0xCFFFFFFFu));
            ExpectAt(hud->tooltipIcons[i], 800.0f + 40.0f + 48.0f * static_cast<float>(i), 600.0f + 104.0f);
        }
        Run(0.5f);  // the fade-out of an empty title
    }
    jar->SetPosition(0.0f, 0.0f, 0.0f);

    Script(
        {"SpawnEntity bee BUG", "> bee", "SetBugClass bee", "sp NameText BEE", "sp Position 50 50 -5", "<"});
    ceBug* bee = Find<ceBug>("bee");
    Hover(bee);
    Run(0.3f);
    EXPECT_EQ(Title(), "Bee");
    EXPECT_EQ(hud->tooltipTitle->GetColor(), Faded(0xFFFFFF80u));
    Clear(bee);

    Script({"SpawnEntity bed FLOWER", "> bed", "sp Position 50 50 0", "<"});
    ceFlower* bed = Find<ceFlower>("bed");
    Hover(bed);
    Run(0.3f);
    EXPECT_EQ(Title(), "Empty bed");
    EXPECT_EQ(Detail(), "");
    bed->SetFlowerIndex(0, false);
    bed->state = 2;
    Run(0.3f);
    EXPECT_EQ(Title(), "Rose");
    EXPECT_EQ(Detail(), std::string(bed->GetStatusText().GetText()));
    EXPECT_EQ(hud->tooltipText->GetColor(), Faded(0xCFFFFF80u));
}

TEST_F(HudTooltipTest, ASeedBoxShowsItsCountsAfterTheWait) {
    struct Case {
        int species;
        int seeds;
        const char* title;
        const char* counts[6];
        bool compostHidden;
    };
    const Case cases[] = {
        {0, 3, "Seed box #Cax3", {"x3", "x0", "x2", "x6", "25%", "40/jar"}, true},
        {1, 0, "Seed box #Crx0", {"x3", "x2", "x2", "x6", "25%", "40/jar"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ceItem* box =
            Item("box" + std::to_string(c.species),
                 {"sp ItemClass seed", "sp ItemLevel " + std::to_string(c.species), "sp NameText SEEDBOX"});
        box->AddSeeds(c.seeds - box->GetSeeds());
        Hover(box);
        Run(0.4f);
        EXPECT_EQ(Title(), c.title);
        EXPECT_EQ(Detail(), "") << "the details wait";
        EXPECT_TRUE(hud->tooltipHasCounts);
        Run(0.4f);
        EXPECT_EQ(Detail(), "\n\n\n\nValue\n\n\nRed\nThorny");
        EXPECT_STREQ(hud->tooltipIcons[2]->GetImageName().GetText(),
                     c.species == 0 ? "gui/main/flower_icon_02_a" : "gui/main/flower_icon_03_a");
        for (int i = 0; i < 6; ++i) {
            EXPECT_STREQ(hud->tooltipCounts[i]->GetText().GetText(), c.counts[i]) << i;
        }
        Run(0.3f);
        EXPECT_EQ(hud->tooltipCounts[5]->GetColor(), Faded(0xCFFFFF80u));
        // The grid beside the pointer at (800, 600); a need of nothing is put out of sight.
        ExpectAt(hud->tooltipIcons[2], 840, 704);
        ExpectAt(hud->tooltipCounts[4], 84 + 168 + 800, 704);
        ExpectAt(hud->tooltipIcons[5], 840, 804);
        if (c.compostHidden) {
            ExpectAt(hud->tooltipIcons[1], -128, -128);
            ExpectAt(hud->tooltipCounts[1], -128, -128);
            EXPECT_FLOAT_EQ(hud->tooltipIcons[1]->GetWidth(), 64.0f);
        } else {
            ExpectAt(hud->tooltipIcons[1], 800 + 40 + 84, 656);
        }
        Clear(box);
        Run(0.5f);
    }
}

TEST_F(HudTooltipTest, TheMeterShowsTheOrder) {
    ceItem* meter = Item("meter", {"sp ItemClass meter", "sp NameText METER"});
    Hover(meter);
    Run(0.3f);
    EXPECT_EQ(Title(), "Meter");
    EXPECT_EQ(Detail(), "No orders");
    level->orderTimeOutMax = 100.0f;
    level->orderTimeOut = 75.5f;
    level->orderBonus = 50;
    level->timeBonus = 0;
    Run(0.3f);
    EXPECT_EQ(Detail(), "1:15\n\nBonus: $50");
    level->timeBonus = 40;
    Run(0.3f);
    EXPECT_EQ(Detail(), "1:15\n\nBonus: $50\n+ Time bonus: $30");
}

TEST_F(HudTooltipTest, TheShopAdvisesBuyingAndUpgrading) {
    ceItem* gym = Item("gym", {"sp ItemClass gym", "sp NameText GYM", "sp Price 100", "sp Upgrade gym2"});
    Item("gym2", {"sp ItemClass gym", "sp NameText GYM2", "sp Price 500"}, "500 500 0");
    Hover(gym);
    struct Case {
        int state;  // the gym's
        float money;
        const char* text;
    };
    const Case cases[] = {
        {3, 1000, "Upgrade to\n#cyBig gym\n#cy$500\n\n#cgClick to upgrade"},
        {3, 499, "Upgrade to\n#cyBig gym\n#cy$500\n\n#crNot enough money"},
        {2, 100, "#cy$100\n\n#cgClick to buy"},
        {2, 99, "#cy$100\n\n#crNot enough money"},
    };
    profile->SetItemState("gym2", 2);
    hud->SetMode(cGameInterface::MODE_SHOP);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        profile->SetItemState("gym", c.state);
        profile->SetProperty("TotalMoney", 0, c.money);
        Run(0.3f);
        EXPECT_EQ(Title(), "Gym");
        EXPECT_EQ(Detail(), c.text);
    }
    profile->SetItemState("gym2", 0);
    profile->SetItemState("gym", 3);
    Run(0.3f);
    EXPECT_EQ(Detail(), "") << "owned, nothing to upgrade to";
    profile->SetItemState("gym2", 2);
    hud->SetMode(cGameInterface::MODE_PLAY);
    Run(0.3f);
    EXPECT_EQ(Title(), "Gym");
    EXPECT_EQ(Detail(), "") << "outside the shop the name alone";
}

// A seed box's card in the shop: its price on a line of its own below the species' description.
TEST_F(HudTooltipTest, TheShopsPriceStandsBelowASeedBoxsDescription) {
    ceItem* box = Item("box", {"sp ItemClass seed", "sp ItemLevel 0", "sp NameText SEEDBOX", "sp Price 100"});
    profile->SetItemState("box", 2);
    profile->SetProperty("TotalMoney", 0, 150.0f);
    hud->SetMode(cGameInterface::MODE_SHOP);
    Hover(box);
    Run(0.8f);
    EXPECT_EQ(Detail(), "\n\n\n\nValue\n\n\nRed\nThorny\n\n#cy$100\n\n#cgClick to buy");
}

// A jar's card, its texts and its row of layers, stays whole above the bottom bar in play, also with
// the pointer on the bar.
TEST_F(HudTooltipTest, ACardStaysWholeAboveTheBottomBar) {
    hud->SetMode(cGameInterface::MODE_PLAY);
    Run(1.5f);
    const float barTop = hud->bottomBar->GetY();
    ASSERT_LT(barTop, 1200.0f);
    ceJar* jar = Jar();
    jar->SetPosition(50.0f, 50.0f, 0.0f);
    jar->state = 1;
    jar->flowerKind = -1;
    Hover(jar);
    Run(0.5f);
    ASSERT_EQ(Title(), "Jar");
    PointAndSettle(W / 2.0f, 1150.0f);
    EXPECT_LE(hud->tooltipText->GetY() + hud->tooltipText->GetTextHeight(), barTop);
    for (int i = 0; i < 5; ++i) {
        EXPECT_LE(hud->tooltipIcons[i]->GetY() + hud->tooltipIcons[i]->GetHeight(), barTop) << i;
    }
}

// In play a jar's card near the HUD's frames above the bar (the queen's frame, a pick-up card, the
// gauge) goes to the pointer's left or above them, so that neither lies behind the other; away from
// them it stays at the pointer's right.
TEST_F(HudTooltipTest, ACardInPlayLeavesTheFramesToBeRead) {
    hud->SetMode(cGameInterface::MODE_PLAY);
    hud->powerUpBox[0]->SetColor(0xFFFFFFFFu);  // a pick-up card showing
    Run(1.5f);
    const float barTop = hud->bottomBar->GetY();
    std::vector<cGameInterface::cFrame> frames;
    for (const cGameInterface::cFrame& f : hud->Frames()) {
        if (f.y0 < barTop) {
            frames.push_back(f);
        }
    }
    ASSERT_GE(frames.size(), 3u) << "the queen's frame, the gauge and the pick-up card";
    ceJar* jar = Jar();
    jar->SetPosition(50.0f, 50.0f, 0.0f);
    jar->state = 1;
    jar->flowerKind = -1;
    Hover(jar);
    Run(0.5f);
    struct Case {
        const char* name;
        float x, y;  // the pointer, in units
    };
    const Case cases[] = {{"left of the queen's frame", W - 600.0f, 900.0f},
                          {"over her frame's top", W - 300.0f, 720.0f},
                          {"left of the pick-up card", W - 500.0f, 60.0f},
                          {"by the gauge", 120.0f, 700.0f},
                          {"far from them", 400.0f, 300.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointAndSettle(c.x, c.y);
        ASSERT_EQ(Title(), "Jar");
        cGameInterface::cFrame card{};
        ASSERT_TRUE(hud->HoverCardRect(card));
        for (const cGameInterface::cFrame& f : frames) {
            EXPECT_FALSE(card.x0 < f.x1 && f.x0 < card.x1 && card.y0 < f.y1 && f.y0 < card.y1)
                << "the card at " << card.x0 << " " << card.y0 << " " << card.x1 << " " << card.y1
                << " over the frame at " << f.x0 << " " << f.y0 << " " << f.x1 << " " << f.y1;
        }
        EXPECT_GE(card.x0, 0.0f);
        EXPECT_LE(card.x1, W);
        EXPECT_GE(card.y0, 0.0f);
    }
    EXPECT_GT(hud->tooltipTitle->GetX(), 400.0f) << "away from them the card stays at the pointer's right";
}

// The queen's line said in the shop and the card of an item the pointer finds near her bubble both
// read: the card goes to the pointer's left or above the bubble, wherever the pointer is.
TEST_F(HudTooltipTest, AShopCardLeavesTheQueensLineToBeRead) {
    ceItem* gym = Item("gym", {"sp ItemClass gym", "sp NameText GYM", "sp Price 100"});
    profile->SetItemState("gym", 2);
    profile->SetProperty("TotalMoney", 0, 1000.0f);
    hud->SetHintText(0, "HINT_A");
    hud->SetMode(cGameInterface::MODE_SHOP);
    Run(2.5f);
    cGameInterface::cFrame talk{};
    ASSERT_TRUE(hud->TalkRect(talk));
    Hover(gym);
    struct Case {
        const char* name;
        float x, y;  // the pointer, in units
    };
    const float midX = 0.5f * (talk.x0 + talk.x1);
    const Case cases[] = {{"left of it", talk.x0 - 60.0f, talk.y0 + 40.0f},
                          {"on its middle", midX, 0.5f * (talk.y0 + talk.y1)},
                          {"just above it", midX, talk.y0 - 60.0f},
                          {"on its right end", talk.x1 - 40.0f, talk.y0 + 100.0f},
                          {"far from it", 200.0f, 200.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointAndSettle(c.x, c.y);
        ASSERT_EQ(Title(), "Gym");
        cGameInterface::cFrame card{};
        ASSERT_TRUE(hud->HoverCardRect(card));
        EXPECT_FALSE(card.x0 < talk.x1 && talk.x0 < card.x1 && card.y0 < talk.y1 && talk.y0 < card.y1)
            << card.x0 << " " << card.y0 << " " << card.x1 << " " << card.y1;
        EXPECT_GE(card.x0, 0.0f);
        EXPECT_LE(card.x1, W);
        EXPECT_GE(card.y0, 0.0f);
    }
    EXPECT_GT(hud->tooltipTitle->GetX(), 200.0f)
        << "away from the bubble the card stays at the pointer's right";
    EXPECT_NEAR(hud->tooltipTitle->GetY(), 208.0f, 1.0f);
}

// A hint arrow's text that the card would cover sends the card to the pointer's left, clear of it;
// a hint elsewhere leaves the card at the pointer's right.
TEST_F(HudTooltipTest, ACardLeavesAHintArrowsTextToBeRead) {
    hud->SetMode(cGameInterface::MODE_PLAY);
    Run(1.5f);
    ceJar* jar = Jar();
    jar->SetPosition(50.0f, 50.0f, 0.0f);
    jar->state = 1;
    jar->flowerKind = -1;
    Hover(jar);
    Run(0.5f);
    ASSERT_EQ(Title(), "Jar");
    const float pointer = 800.0f;  // the middle of the screen, in units
    ASSERT_GT(hud->tooltipTitle->GetX(), pointer);
    // The card's title line in window pixels (units of a 1600-wide screen on 1024 x 768).
    const float scale = 1024.0f / 1600.0f;
    const float titleX = hud->tooltipTitle->GetX() * scale, titleY = hud->tooltipTitle->GetY() * scale;
    // A world point under the card's title, and one far from it.
    cVector under, away(10.0f, 10.0f, 0.0f);
    ASSERT_TRUE(FindGroundPoint(50.0f, 80.0f, 30.0f, 70.0f, under, [&](int px, int py) {
        return px > titleX + 40.0f && px < titleX + 80.0f && py > titleY + 8.0f && py < titleY + 24.0f;
    }));
    struct Case {
        const char* name;
        cVector at;
        bool left;
    };
    for (const Case& c : {Case{"under", under, true}, Case{"away", away, false}}) {
        SCOPED_TRACE(c.name);
        auto* hint = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"));
        ASSERT_NE(hint, nullptr);
        hint->Show(true, 3, 0.1f, 0.0f, 1.0f, false, c.at, "Plant", 2.5f, 0xCFFF8000u, 0xFFFFCF80u);
        for (int i = 0; i < 5; ++i) {
            hud->UpdateTransform(cMatrix(), true);
            Run(DT);
        }
        const float x1 = hud->tooltipTitle->GetX() + hud->tooltipTitle->GetTextWidth();
        if (c.left) {
            EXPECT_LT(x1, pointer);
            int px = 0, py = 0;
            ASSERT_TRUE(cScriptedClick::Project(*world, c.at, px, py));
            EXPECT_LT(x1 * scale, static_cast<float>(px));
        } else {
            EXPECT_GT(hud->tooltipTitle->GetX(), pointer);
        }
        world->DeleteEntity(hint);
        Run(DT);
    }
}

// The card stays where it is shown, at the pointer's right; a pop-up in the world under it and a
// banner on the screen across it move until they are clear of it, and stay near their own place.
TEST_F(HudTooltipTest, APopUpMovesClearOfTheCard) {
    hud->SetMode(cGameInterface::MODE_PLAY);
    Run(1.5f);
    ceJar* jar = Jar();
    jar->SetPosition(50.0f, 50.0f, 0.0f);
    jar->state = 1;
    jar->flowerKind = -1;
    Hover(jar);
    Run(0.5f);
    ASSERT_EQ(Title(), "Jar");
    cGameInterface::cFrame card{};
    ASSERT_TRUE(hud->HoverCardRect(card));
    const float pointer = 800.0f;  // the middle of the screen, in units
    ASSERT_GT(card.x0, pointer);
    const float scale = 1024.0f / 1600.0f;
    const float midX = (card.x0 + card.x1) / 2.0f, midY = (card.y0 + card.y1) / 2.0f;
    cVector under;
    ASSERT_TRUE(FindGroundPoint(50.0f, 90.0f, 30.0f, 80.0f, under, [&](int px, int py) {
        return std::fabs(px - midX * scale) < 4.0f && std::fabs(py - midY * scale) < 4.0f;
    }));
    struct Case {
        const char* name;
        bool inWorld;
        cVector at;
        float size;
    };
    const Case cases[] = {{"in the world", true, under, 2.5f},
                          {"on the screen", false, cVector(W / 2.0f - 800.0f, midY - 32.0f, 0.0f), 64.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* popUp = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"));
        ASSERT_NE(popUp, nullptr);
        popUp->Show(c.inWorld, 2, 0.5f, 30.0f, 1.0f, true, c.at, "Jar full!\n$50", c.size, 0xCFFFC080u,
                    0xFFFFFF40u);
        // Through its growth into the hold.
        for (int i = 0; i < 40; ++i) {
            WorldFrames(1);
            hud->UpdateTransform(cMatrix(), true);
            Run(DT);
            if (i < 2) {
                continue;  // the first frames measure its lines
            }
            cGameInterface::cFrame now{}, shown{};
            ASSERT_TRUE(hud->HoverCardRect(now));
            EXPECT_NEAR(now.x0, card.x0, 1.0f) << "the card stays at the pointer";
            EXPECT_NEAR(now.y0, card.y0, 1.0f) << "the card stays at the pointer";
            ASSERT_TRUE(hud->PopUpRect(*popUp, shown));
            ASSERT_FALSE(shown.x0 < now.x1 && now.x0 < shown.x1 && shown.y0 < now.y1 && now.y0 < shown.y1)
                << "frame " << i << ": " << shown.x0 << " " << shown.y0 << " " << shown.x1 << " " << shown.y1
                << " on the card " << now.x0 << " " << now.y0 << " " << now.x1 << " " << now.y1;
            EXPECT_LT(std::fabs((shown.y0 + shown.y1) / 2.0f - midY), 400.0f) << "near its place";
        }
        world->DeleteEntity(popUp);
        WorldFrames(1);
        Run(DT);
    }
}

// A hint arrow falls from high over the field into its place as it fades in. A pop-up shown where
// the hint's text draws early in that fall keeps clear of it frame by frame, where it draws, not
// where it will settle; and the hint's reported place is where it draws.
TEST_F(HudTooltipTest, APopUpKeepsClearOfAHintArrowWhereItDrawsAsItFalls) {
    hud->SetMode(cGameInterface::MODE_PLAY);
    Run(1.5f);
    world->SetMousePosition(cVector(10.0f, 10.0f, 0.0f));  // no card over the field
    WorldFrames(1);
    const float scale = 1024.0f / 1600.0f;  // window pixels per interface unit
    const auto frame = [&] {
        WorldFrames(1);
        hud->UpdateTransform(cMatrix(), true);
        Run(DT);
    };
    // The hint's text as it draws: about the body's place in the last frame, at its depth.
    const auto drawn = [&](const ceTextHolder& hint, cGameInterface::cFrame& rect) {
        const cVector at = hint.GetPosition();
        int px = 0, py = 0;
        if (!cScriptedClick::Project(*world, at, px, py)) {
            return false;
        }
        const float depth = at.z - world->GetCamera()->GetPosition().z;
        gameinterface::HintView view{px / scale, py / scale, 1200.0f / (2.0f * depth * std::tan(PI / 6.0f)),
                                     1, hint.text->GetText().GetLength()};
        const gameinterface::Area a = gameinterface::WorldTextArea(hint, view);
        const float dx = hint.screenShiftX * view.perUnit, dy = -hint.screenShiftY * view.perUnit;
        rect = {a.x0 + dx, a.y0 + dy, a.x1 + dx, a.y1 + dy};
        return true;
    };
    auto* hint = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"));
    ASSERT_NE(hint, nullptr);
    hint->Show(true, 3, 1.0f, 30.0f, 1.0f, false, cVector(25.0f, 30.0f, 0.0f), "Fill the jar", 2.5f,
               0xCFFF8000u, 0xFFFFCF80u);
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    cGameInterface::cFrame early{};
    ASSERT_TRUE(drawn(*hint, early));
    cVector under;
    ASSERT_TRUE(FindGroundPoint(-20.0f, 60.0f, -20.0f, 60.0f, under, [&](int px, int py) {
        return std::fabs(px - (early.x0 + early.x1) / 2.0f * scale) < 4.0f &&
               std::fabs(py - (early.y0 + early.y1) / 2.0f * scale) < 4.0f;
    }));
    auto* popUp = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"));
    ASSERT_NE(popUp, nullptr);
    popUp->Show(true, 2, 0.1f, 30.0f, 1.0f, true, under, "Jar full!", 2.5f, 0xCFFFC080u, 0xFFFFFF40u);
    for (int i = 0; i < 50; ++i) {
        frame();
        cGameInterface::cFrame hintRect{}, reported{}, shown{};
        ASSERT_TRUE(drawn(*hint, hintRect));
        ASSERT_TRUE(hud->PopUpRect(*hint, reported));
        EXPECT_NEAR((reported.x0 + reported.x1) / 2.0f, (hintRect.x0 + hintRect.x1) / 2.0f, 2.0f)
            << "frame " << i;
        EXPECT_NEAR(reported.y0, hintRect.y0, 2.0f) << "frame " << i;
        ASSERT_TRUE(hud->PopUpRect(*popUp, shown));
        ASSERT_FALSE(shown.x0 < hintRect.x1 && hintRect.x0 < shown.x1 && shown.y0 < hintRect.y1 &&
                     hintRect.y0 < shown.y1)
            << "frame " << i << ": " << shown.x0 << " " << shown.y0 << " " << shown.x1 << " " << shown.y1
            << " on the hint " << hintRect.x0 << " " << hintRect.y0 << " " << hintRect.x1 << " "
            << hintRect.y1;
    }
    EXPECT_EQ(hint->phase, ceTextHolder::PHASE_HOLD);
    world->DeleteEntity(hint);
    world->DeleteEntity(popUp);
    WorldFrames(1);
}

TEST_F(HudTooltipTest, TheTextsStayOnScreenAndFadeOutOnceOverAMenu) {
    ceItem* meter = Item("meter", {"sp ItemClass meter", "sp NameText METER"});
    Hover(meter);
    Run(0.3f);
    ASSERT_EQ(Title(), "Meter");
    // Near the right and bottom edges the texts move in, the icon row with them.
    PointAndSettle(W - 10.0f, 1190.0f);
    const float widest = std::max(hud->tooltipTitle->GetTextWidth(), hud->tooltipText->GetTextWidth());
    const float h = hud->tooltipText->GetTextHeight();
    ASSERT_GT(widest, 0.0f);
    ExpectAt(hud->tooltipTitle, W - widest - 32.0f, 1088.0f - h);
    ExpectAt(hud->tooltipText, W - widest - 32.0f, 1136.0f - h);
    ExpectAt(hud->tooltipIcons[0], W - widest - 32.0f - 8.0f, 1136.0f - h + 48.0f);

    // A widget of the menus under the pointer: one fade-out, then the texts are emptied.
    ciImagePanel* menu = NEW ciImagePanel();
    menu->SetName("menuPanel");
    menu->SetRect(0.0f, 0.0f, W, 1200.0f);
    menu->SetHitTransparent(false);
    gInterface->AddWidget(menu);
    std::vector<float> timers;
    for (int i = 0; i < 20; ++i) {
        Run(DT);
        timers.push_back(hud->tooltipClearTimer);
    }
    EXPECT_NEAR(timers[0], 0.3f, 1e-5f);
    for (size_t i = 1; i < timers.size(); ++i) {
        EXPECT_LE(timers[i], timers[i - 1]) << "never restarted";
    }
    EXPECT_FLOAT_EQ(timers.back(), 0.0f);
    EXPECT_EQ(Title(), "");
    EXPECT_EQ(Detail(), "");
    EXPECT_TRUE(hud->tooltipIcons[0]->IsBusy());
    gInterface->RemoveWidget(menu);
    delete menu;
}

// A card whose texts change near the right edge stands on the screen in the first frame it draws
// them, not by the old texts' width until the next frame: here an emptied card gets a jar's texts.
TEST_F(HudTooltipTest, ANewCardNearTheRightEdgeStandsOnTheScreenInItsFirstFrame) {
    ceJar* jar = Jar();
    ASSERT_NE(jar, nullptr);
    jar->SetPosition(50.0f, 50.0f, 0.0f);
    Hover(jar);
    world->SetMousePosition(cVector(W - 10.0f, 600.0f, 0.0f));
    // Frames as the game draws them: the interface updated, then laid out for drawing.
    const auto frame = [this] {
        hud->Update(DT, DT);
        hud->UpdateTransform(cMatrix(), true);
    };
    const auto expectOnScreen = [this](const char* when) {
        for (const cText* text : {hud->tooltipTitle, hud->tooltipText}) {
            if (text->GetText().GetLength() > 0) {
                EXPECT_LE(text->GetX() + text->GetTextWidth(), W - 32.0f + 0.01f)
                    << when << ": " << text->GetText().GetText();
            }
        }
    };
    jar->state = 0;  // an empty title: the card fades out and its texts are emptied
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    ASSERT_EQ(Title(), "");
    struct Case {
        int state, kind;
        const char* title;
    };
    for (const Case& c : {Case{3, 0, "Jar"}, Case{1, -1, "Jar"}}) {
        jar->state = c.state;
        jar->flowerKind = c.kind;
        jar->honeyKinds[0] = 0;
        frame();
        ASSERT_EQ(Title(), c.title);
        expectOnScreen("the first frame");
        frame();
        expectOnScreen("the next frame");
    }
    jar->SetPosition(0.0f, 0.0f, 0.0f);
}

// The carried seed follows the pointer with its species' icon; carried more than 10 s over the bare
// field, the tooltip says how to put it back.
TEST_F(HudTooltipTest, TheCarriedSeedFollowsThePointer) {
    world->SelectSeed(1);
    world->SetMousePosition(cVector(300.0f, 400.0f, 0.0f));
    Run(DT);
    EXPECT_FALSE(hud->carriedSeedIcon->IsBusy());
    EXPECT_STREQ(hud->carriedSeedIcon->GetImageName().GetText(), "gui/main/flower_icon_03_a");
    ExpectAt(hud->carriedSeedIcon, 268, 368);
    EXPECT_EQ(Title(), "");
    game->SetCurrentLevel(nullptr);  // the field's frames, without the level's camera
    for (int i = 0; i < 1010; ++i) {
        world->Update(0.01f, 0.01f);
    }
    game->SetCurrentLevel(level);
    ASSERT_TRUE(world->IsSeedSelectionOld());
    world->SetMousePosition(cVector(300.0f, 400.0f, 0.0f));
    Run(0.3f);
    EXPECT_EQ(Title(), "Right-click");
    world->SelectSeed(-1);
    Run(DT);
    EXPECT_TRUE(hud->carriedSeedIcon->IsBusy());
    world->SelectSeed(77);  // no species of that index: nothing to carry
    Run(DT);
    EXPECT_TRUE(hud->carriedSeedIcon->IsBusy());
}

}  // namespace

namespace {

// A hint arrow's text that would fall under the queen's frame moves on the screen until it is clear
// of every bar and frame; one over the open field keeps its place.
// The pause page lies over the field: a hint's text under its top edge moves clear of it while
// the page shows, and the page is no frame once the menus are elsewhere.
TEST_F(HudTooltipTest, AHintArrowsTextStaysClearOfThePausePage) {
    hud->SetMode(cGameInterface::MODE_PLAY);
    Run(1.5f);
    cMenuInterface* menus = game->GetMenu();
    ASSERT_NE(menus, nullptr);
    menus->SetVisible(true);
    menus->SetState(cMenuInterface::STATE_PAUSE);
    for (int i = 0; i < 90; ++i) {
        menus->Update(DT, DT);
    }
    WorldFrames(1);
    // The page's top edge in the middle, in window pixels (units of a 1600-wide screen on 1024 x 768).
    const ciImagePanel* page = menus->pausePanel;
    ASSERT_GT(page->GetWidth(), 0.0f);
    const float scale = 1024.0f / 1600.0f;
    const float edgeX = (page->GetX() + page->GetWidth() / 2.0f) * scale;
    const float edgeY = page->GetY() * scale;
    const cGameInterface::cFrame pageFrame{page->GetX(), page->GetY(), page->GetX() + page->GetWidth(),
                                           page->GetY() + page->GetHeight()};
    const std::vector<cGameInterface::cFrame> frames = hud->Frames();
    ASSERT_TRUE(std::any_of(frames.begin(), frames.end(), [&pageFrame](const cGameInterface::cFrame& f) {
        return f.x0 == pageFrame.x0 && f.y0 == pageFrame.y0 && f.x1 == pageFrame.x1 && f.y1 == pageFrame.y1;
    }));
    cVector at;
    bool found = false;
    for (float y = -50.0f; y <= 150.0f && !found; y += 0.5f) {
        for (float x = -50.0f; x <= 150.0f && !found; x += 0.5f) {
            int px = 0, py = 0;
            // The arrow's point somewhat below the edge: its text stands across it.
            if (cScriptedClick::Project(*world, cVector(x, y, 0.0f), px, py) &&
                std::fabs(px - edgeX) < 4.0f && std::fabs(py - edgeY - 60.0f) < 4.0f) {
                at = cVector(x, y, 0.0f);
                found = true;
            }
        }
    }
    ASSERT_TRUE(found);
    auto* hint = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"));
    ASSERT_NE(hint, nullptr);
    hint->Show(true, 3, 0.1f, 0.0f, 1.0f, false, at, "Click an empty bed", 2.5f, 0xCFFF8000u, 0xFFFFCF80u);
    WorldFrames(10);
    Run(DT);
    cGameInterface::cFrame shown{};
    ASSERT_TRUE(hud->HintTextRect(*hint, shown));
    EXPECT_FALSE(shown.x0 < pageFrame.x1 && pageFrame.x0 < shown.x1 && shown.y0 < pageFrame.y1 &&
                 pageFrame.y0 < shown.y1)
        << shown.x0 << " " << shown.y0 << " " << shown.x1 << " " << shown.y1;
    EXPECT_GE(shown.y0, 0.0f);

    menus->SetState(cMenuInterface::STATE_INGAME);
    const std::vector<cGameInterface::cFrame> after = hud->Frames();
    EXPECT_EQ(after.size() + 1, frames.size()) << "the page is a frame only while it shows";
    world->DeleteEntity(hint);
}

TEST_F(HudTooltipTest, AHintArrowsTextStaysClearOfTheBarsAndFrames) {
    hud->SetMode(cGameInterface::MODE_PLAY);
    Run(1.5f);
    WorldFrames(1);
    const std::vector<cGameInterface::cFrame> frames = hud->Frames();
    ASSERT_FALSE(frames.empty());
    const auto underFrame = [&frames](const cGameInterface::cFrame& r) {
        return std::any_of(frames.begin(), frames.end(), [&r](const cGameInterface::cFrame& f) {
            return r.x0 < f.x1 && f.x0 < r.x1 && r.y0 < f.y1 && f.y0 < r.y1;
        });
    };
    // The queen's frame's middle, in window pixels (units of a 1600-wide screen on 1024 x 768).
    const float scale = 1024.0f / 1600.0f;
    float frameX = 0.0f, frameY = 0.0f;
    for (const cInterfaceObject* w = hud->queenFrame; w && w != hud; w = w->GetParentWidget()) {
        frameX += w->GetX();
        frameY += w->GetY();
    }
    ASSERT_GT(hud->queenFrame->GetWidth(), 0.0f);
    const float midX = (frameX + hud->queenFrame->GetWidth() / 2.0f) * scale;
    const float midY = (frameY + hud->queenFrame->GetHeight() / 2.0f) * scale;
    cVector under;
    // The camera looks down on (50, 50) from 100 units.
    ASSERT_TRUE(FindGroundPoint(-50.0f, 150.0f, -50.0f, 150.0f, under, [&](int px, int py) {
        return std::fabs(px - midX) < 4.0f && std::fabs(py - midY) < 4.0f;
    }));
    struct Case {
        const char* name;
        cVector at;
        bool moves;
    };
    for (const Case& c :
         {Case{"under the queen", under, true}, Case{"on the field", cVector(50.0f, 50.0f, 0.0f), false}}) {
        SCOPED_TRACE(c.name);
        auto* hint = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"));
        ASSERT_NE(hint, nullptr);
        hint->Show(true, 3, 0.1f, 0.0f, 1.0f, false, c.at, "Click it!", 2.5f, 0xCFFF8000u, 0xFFFFCF80u);
        WorldFrames(10);
        Run(DT);
        cGameInterface::cFrame shown{};
        ASSERT_TRUE(hud->HintTextRect(*hint, shown));
        EXPECT_FALSE(underFrame(shown));
        EXPECT_GE(shown.x0, 0.0f);
        EXPECT_LE(shown.x1, 1600.0f);
        EXPECT_GE(shown.y0, 0.0f);
        EXPECT_EQ(hint->screenShiftX != 0.0f || hint->screenShiftY != 0.0f, c.moves);
        // The arrow still points at the hint's place.
        EXPECT_NEAR(hint->GetPosition().x, c.at.x, 1e-3f);
        world->DeleteEntity(hint);
        WorldFrames(1);
    }
}

// The world draws its texts before the interface's own update: a hint arrow's text is kept clear
// of the frames for the view the frame draws, so that a camera that has just moved (it follows the
// pointer, a frame at a time at a few frames a second) does not carry "Click it!" under the queen's
// frame for a frame.
TEST_F(HudTooltipTest, AHintArrowsTextIsClearOfTheFramesInTheFrameTheCameraMoves) {
    hud->SetMode(cGameInterface::MODE_PLAY);
    Run(1.5f);
    WorldFrames(1);
    const std::vector<cGameInterface::cFrame> frames = hud->Frames();
    const float scale = 1024.0f / 1600.0f;  // window pixels per interface unit
    float frameX = 0.0f, frameY = 0.0f;
    for (const cInterfaceObject* w = hud->queenFrame; w && w != hud; w = w->GetParentWidget()) {
        frameX += w->GetX();
        frameY += w->GetY();
    }
    const float midX = (frameX + hud->queenFrame->GetWidth() / 2.0f) * scale;
    const float midY = (frameY + hud->queenFrame->GetHeight() / 2.0f) * scale;
    cVector under;
    ASSERT_TRUE(FindGroundPoint(-50.0f, 150.0f, -50.0f, 150.0f, under, [&](int px, int py) {
        return std::fabs(px - midX) < 4.0f && std::fabs(py - midY) < 4.0f;
    }));
    const cVector at(50.0f, 50.0f, 0.0f);
    auto* hint = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"));
    ASSERT_NE(hint, nullptr);
    hint->Show(true, 3, 0.1f, 0.0f, 1.0f, false, at, "Click it!", 2.5f, 0xCFFF8000u, 0xFFFFCF80u);
    WorldFrames(10);
    Run(DT);
    ASSERT_EQ(hint->screenShiftY, 0.0f) << "on the field it stays";
    // The view moves so that the hint's place shows where the frame's middle was.
    ceCamera* camera = world->GetCamera();
    const cVector d = at - under;
    camera->SetEyeTarget(camera->GetEyeTarget() + d, true);
    camera->SetLookAtTarget(camera->GetLookAtTarget() + d, true);
    WorldFrames(1);  // the frame's world update; then the world draws
    cGameInterface::cFrame shown{};
    ASSERT_TRUE(hud->HintTextRect(*hint, shown));
    EXPECT_EQ(hint->appliedShiftX, hint->screenShiftX) << "drawn as placed";
    EXPECT_EQ(hint->appliedShiftY, hint->screenShiftY) << "drawn as placed";
    for (const cGameInterface::cFrame& f : frames) {
        EXPECT_FALSE(shown.x0 < f.x1 && f.x0 < shown.x1 && shown.y0 < f.y1 && f.y0 < shown.y1)
            << "drawn at " << shown.x0 << " " << shown.y0 << " " << shown.x1 << " " << shown.y1
            << " under the frame at " << f.x0 << " " << f.y0 << " " << f.x1 << " " << f.y1;
    }
    world->DeleteEntity(hint);
    WorldFrames(1);
}

}  // namespace

namespace {

// The texts the field can show at once about an order: at the honey meter the new order, the
// warning, the time-out and the completed order, at the jar beside it the full jar, and a hint
// arrow over the jar. Each reads clear of the meter, of the others and of the HUD's frames, near the
// place it was shown at; and a pop-up under the queen's frame, the bottom bar or a pick-up card
// moves clear of it.
TEST_F(HudTooltipTest, TextsThatShowAtOnceEachReadClearOfTheMeterAndTheFrames) {
    ceItem* meter =
        Item("meter", {"sp ItemClass meter", "sp NameText METER", "sp RefOffset -6", "sp RefSize 5"});
    ASSERT_NE(meter->GetDetector(), nullptr);
    hud->SetMode(cGameInterface::MODE_PLAY);
    Run(1.5f);
    world->SetMousePosition(cVector(10.0f, 10.0f, 0.0f));  // no card over the field
    WorldFrames(1);
    hud->powerUpBox[0]->SetColor(0xFFFFFFFFu);  // a pick-up card showing
    const cVector p = meter->GetRefNode() ? meter->GetRefNode()->GetWorldPosition() : meter->GetPosition();
    const float scale = 1024.0f / 1600.0f;  // window pixels per interface unit
    const auto ground = [&](const ciImagePanel* panel, cVector& at) {
        float x = 0.0f, y = 0.0f;
        for (const cInterfaceObject* w = panel; w && w != hud; w = w->GetParentWidget()) {
            x += w->GetX();
            y += w->GetY();
        }
        const float midX = (x + panel->GetWidth() / 2.0f) * scale,
                    midY = (y + panel->GetHeight() / 2.0f) * scale;
        return FindGroundPoint(-50.0f, 150.0f, -50.0f, 150.0f, at, [&](int px, int py) {
            return std::fabs(px - midX) < 4.0f && std::fabs(py - midY) < 4.0f;
        });
    };
    cVector underQueen, underBar, underCard;
    ASSERT_TRUE(ground(hud->queenFrame, underQueen));
    ASSERT_TRUE(ground(hud->bottomBar, underBar));
    ASSERT_TRUE(ground(hud->powerUpBox[0], underCard));

    // Near what it speaks of: its middle within so many interface units of its own place.
    constexpr float BESIDE = 200.0f, OUT_OF_A_FRAME = 400.0f;
    struct Shown {
        const char* what;
        int style;
        cVector at;
        float near;
    };
    const Shown atOnce[] = {
        {"New order!", 2, p + cVector(-12.0f, 0.0f, 6.0f), BESIDE},
        {"30 seconds left!", 2, p, BESIDE},
        {"Time's up!", 2, p, BESIDE},
        {"Order complete!\n$36", 2, p + cVector(-12.0f, 0.0f, 0.0f), BESIDE},
        {"Jar full!\n$50", 2, p + cVector(-14.0f, 4.0f, -6.0f), BESIDE},
        {"Fill the mix jar", 3, p + cVector(-14.0f, 4.0f, 0.0f), BESIDE},
        {"Plant more seeds", 2, underCard, OUT_OF_A_FRAME},
        {"Dried out!", 2, underQueen, OUT_OF_A_FRAME},
        {"+$25", 2, underBar, OUT_OF_A_FRAME},
    };
    std::vector<ceTextHolder*> holders;
    for (const Shown& s : atOnce) {
        auto* holder = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"));
        ASSERT_NE(holder, nullptr);
        holder->Show(true, s.style, 0.1f, 30.0f, 1.0f, s.style != 3, s.at, s.what, 2.5f, 0xCFFFC080u,
                     0xFFFFFF40u);
        holders.push_back(holder);
    }
    WorldFrames(10);
    Run(DT);
    WorldFrames(1);

    const std::vector<cGameInterface::cFrame> frames = hud->Frames();
    // Overlapping by more than a unit of rounding: texts laid out edge to edge do not meet.
    const auto meet = [](const cGameInterface::cFrame& a, const cGameInterface::cFrame& b) {
        constexpr float E = 1.0f;
        return a.x0 + E < b.x1 && b.x0 + E < a.x1 && a.y0 + E < b.y1 && b.y0 + E < a.y1;
    };
    // The meter's dial as the screen sees it: about the point the texts about the order start from,
    // as wide as the sphere a press on it hits.
    int mx = 0, my = 0;
    ASSERT_TRUE(cScriptedClick::Project(*world, p, mx, my));
    const float depth = p.z - world->GetCamera()->GetPosition().z;
    const float r = meter->GetDetector()->GetRadius() * 1200.0f / (2.0f * depth * std::tan(PI / 6.0f));
    const cGameInterface::cFrame meterArea{mx / scale - r, my / scale - r, mx / scale + r, my / scale + r};
    std::vector<cGameInterface::cFrame> rects;
    for (size_t i = 0; i < holders.size(); ++i) {
        SCOPED_TRACE(atOnce[i].what);
        cGameInterface::cFrame shown{};
        ASSERT_TRUE(hud->PopUpRect(*holders[i], shown));
        SCOPED_TRACE(std::to_string(shown.x0) + " " + std::to_string(shown.y0) + " " +
                     std::to_string(shown.x1) + " " + std::to_string(shown.y1));
        for (const cGameInterface::cFrame& f : frames) {
            EXPECT_FALSE(meet(shown, f)) << "under a frame at " << f.x0 << " " << f.y0;
        }
        if (atOnce[i].style != 3) {
            EXPECT_FALSE(meet(shown, meterArea)) << "over the meter";
        }
        for (size_t k = 0; k < rects.size(); ++k) {
            EXPECT_FALSE(meet(shown, rects[k])) << "over " << atOnce[k].what;
        }
        EXPECT_GE(shown.x0, 0.0f);
        EXPECT_LE(shown.x1, W);
        EXPECT_GE(shown.y0, 0.0f);
        EXPECT_LE(shown.y1, 1200.0f);
        int px = 0, py = 0;
        ASSERT_TRUE(cScriptedClick::Project(*world, atOnce[i].at, px, py));
        EXPECT_LT(
            std::hypot((shown.x0 + shown.x1) / 2.0f - px / scale, (shown.y0 + shown.y1) / 2.0f - py / scale),
            atOnce[i].near);
        rects.push_back(shown);
    }
    for (ceTextHolder* holder : holders) {
        world->DeleteEntity(holder);
    }
    Clear(meter);
}

}  // namespace
