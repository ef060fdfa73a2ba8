// The level's honey orders: the weighted draw from the order sets, time-outs against the level
// clock, the warning, completion and its reward, failure, the pause between orders, and the set
// indices the level refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "entities/ceLight.h"
#include "game/LevelFixture.h"
#include "gui/cInterface.h"
#include "gui/cText.h"

namespace {

// Drives a real level through script lines and single frames, then reads the outcome from its
// properties, the interface, the jars, the light and the texts. BeginOrders loads the order sets,
// fixes the clock and the draws, and starts play. A test then forces a draw with NextOrder, or
// writes the order's time fields itself and lets frames run them down. A frame takes 0.02 s, so
// the odd start values put a limit between two particular frames.
class LevelOrderTest : public LevelFixture {
protected:
    // A level in play with the order lines, its clock at the seconds given and its draws seeded.
    void BeginOrders(const std::vector<std::string>& lines, float dayTime) {
        Begin(lines);
        Run({"sp DayTime " + std::to_string(dayTime)});
        // With a fixed seed the draws are the same on every run, so the counted ratios cannot fail
        // by chance.
        level->seed = 12345u;
        Play();
    }
    // The honey meter, at (20, 30, -4).
    ceItem* AddMeter() {
        ceItem* meter = dynamic_cast<ceItem*>(world->SpawnEntity("meter", "ITEM"));
        meter->SetStringProperty("ItemClass", "meter");
        meter->SetPosition(20.0f, 30.0f, -4.0f);
        meter->UpdateTransform(cMatrix(), true);
        return meter;
    }
    // Starts the next order in the coming frame.
    void NextOrder() {
        // Zeroing both times drops a running order without completing or failing it. The timer
        // gets 0.001 s, less than a frame, so it runs out in the coming one; a timer of exactly 0
        // would start nothing.
        level->orderTimeOut = level->orderTimeOutMax = 0.0f;
        level->orderTimer = 0.001f;
        Frames(1);
    }
    void ClearTexts() {
        for (ceTextHolder* text : Texts()) {
            world->DeleteEntity(text);
        }
    }
};

// Of 4000 draws about 1000 should fall to the first set and 3000 to the second. The tolerance
// accepts ratios from 2.7 to 3.3.
TEST_F(LevelOrderTest, SetWeightsOfTwentyFiveAndSeventyFiveGiveOneOrderToThree) {
    BeginOrders({"OrderSetup 0 0 -1 -1 60 100 10 10", "OrderSetup 1 1 -1 -1 60 100 10 10", "setorder 0 25",
                 "setorder 1 75"},
                1000.0f);
    int counts[2] = {0, 0};
    for (int i = 0; i < 4000; ++i) {
        // -5 is neither a flower kind nor the -1 of an unused jar, so a value of 0 or more proves
        // that this round's order reached the interface. It also keeps the index into counts from
        // being negative.
        hud->orderKinds[0] = -5;
        NextOrder();
        ASSERT_GE(hud->orderKinds[0], 0);
        ++counts[hud->orderKinds[0]];
        ClearTexts();
    }
    const double ratio = static_cast<double>(counts[1]) / counts[0];
    EXPECT_NEAR(ratio, 3.0, 0.3) << counts[0] << " : " << counts[1];
    EXPECT_FLOAT_EQ(level->GetProperty("Stat_AllOrders"), 4000.0f);
}

// OrderSetup alone leaves a set at weight 0, and a draw over weights that are all 0 yields no
// order.
TEST_F(LevelOrderTest, WithoutSetWeightsNoOrderComes) {
    BeginOrders({"OrderSetup 0 0 -1 -1 60 100 10 10", "OrderSetup 3 1 -1 -1 60 100 10 10"}, 1000.0f);
    EXPECT_EQ(level->GetOrderSetCount(), 4) << "the sets in between are made empty";
    NextOrder();
    EXPECT_FLOAT_EQ(level->GetOrderTimeOut(), 0.0f);
    EXPECT_FLOAT_EQ(level->GetProperty("Stat_AllOrders"), 0.0f);
}

TEST_F(LevelOrderTest, TimeOutsFollowTheLevelClock) {
    struct Row {
        const char* type;
        float dayTime;
        float timeOut;  // 0: no order
    };
    const Row rows[] = {
        {"normal", 40.0f, 35.0f},     // clock - 5 when the level ends first
        {"normal", 1000.0f, 68.0f},   // the record's time + 8
        {"normal", 30.0f, 0.0f},      // none in the last 30 s
        {"challenge", 68.0f, 68.0f},  // a challenge never shortens
        {"challenge", 10.0f, 68.0f},  // and starts orders in its first 30 s
    };
    BeginOrders({"OrderSetup 0 0 -1 -1 60 100 10 10", "setorder 0 100"}, 0.0f);
    // The rows share one level. NextOrder clears both times first, so the 0 expected in the third
    // row cannot be hidden by the 68 of the row before.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + std::to_string(row.dayTime));
        Run({std::string("sp Type ") + row.type, "sp DayTime " + std::to_string(row.dayTime)});
        // A normal level takes the smaller of 60 + 8 and the clock less 5: at 40 s that is 35, at
        // 1000 s it is 68. A challenge at 68 s keeps 68, where a normal level would give 63.
        NextOrder();
        EXPECT_FLOAT_EQ(level->GetOrderTimeOutMax(), row.timeOut);
        if (row.timeOut > 0.0f) {
            EXPECT_NEAR(level->GetOrderTimeOut(), row.timeOut - 0.02f, 1e-4f) << "it runs in the same frame";
        }
    }
}

TEST_F(LevelOrderTest, ANewOrderCallsItsJarsAndTellsTheInterface) {
    // After the set index come the flower kinds of jars 0, 1 and 2; -1 leaves jar 1 out of the
    // order.
    BeginOrders({"OrderSetup 0 2 -1 4 60 100 10 10", "setorder 0 100"}, 1000.0f);
    // The meter has to stand before the order starts, as the world text and the light take their
    // places from it: x 8 is 12 left of the meter, z 2 is 6 below it.
    ceItem* meter = AddMeter();
    (void)meter;
    NextOrder();
    ceJar* jar0 = world->GetJar(0);
    ceJar* jar1 = world->GetJar(1);
    ceJar* jar2 = world->GetJar(2);
    EXPECT_EQ(jar0->state, ceJar::STATE_CALLED);
    EXPECT_EQ(jar0->flowerKind, 2);
    EXPECT_NE(jar1->state, ceJar::STATE_CALLED);
    EXPECT_EQ(jar2->state, ceJar::STATE_CALLED);
    EXPECT_EQ(jar2->flowerKind, 4);
    EXPECT_EQ(jar2->jarIndex, 2);
    EXPECT_EQ(hud->orderKinds[0], 2);
    EXPECT_EQ(hud->orderKinds[1], -1);
    EXPECT_EQ(hud->orderKinds[2], 4);

    const std::vector<ceTextHolder*> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->GetText()->GetText(), "Make these") << "more than one jar";
    EXPECT_FALSE(texts[0]->inWorld);
    EXPECT_FLOAT_EQ(texts[0]->position.x, static_cast<float>(HalfWidth()) - 800.0f);
    EXPECT_FLOAT_EQ(texts[0]->position.y, 128.0f);
    EXPECT_EQ(texts[1]->GetText()->GetText(), "New order");
    EXPECT_TRUE(texts[1]->inWorld);
    EXPECT_FLOAT_EQ(texts[1]->position.x, 8.0f);
    EXPECT_FLOAT_EQ(texts[1]->position.z, 2.0f);
    ceLight* light = world->GetExplosionLight();
    EXPECT_EQ(light->flashForm, 0);
    EXPECT_FLOAT_EQ(light->flashIntensity, 3.0f);
    EXPECT_FLOAT_EQ(light->GetPosition().y, 30.0f);
}

TEST_F(LevelOrderTest, TheWarningComesOnceAndNeverForAnOrderOfThirtySecondsOrLess) {
    BeginOrders({"OrderSetup 0 0 -1 -1 60 100 10 10", "setorder 0 100"}, 1000.0f);
    AddMeter();
    ceLight* light = world->GetExplosionLight();
    // One frame brings 30.03 to 30.01, still above the limit; the second brings it to 29.99 and
    // sets off the warning.
    level->orderTimeOut = 30.03f;
    level->orderTimeOutMax = 68.0f;
    light->flashColour = 0;
    Frames(1);
    EXPECT_EQ(light->flashColour, 0u) << "still above 30";
    Frames(1);
    EXPECT_EQ(light->flashColour, 0xFFFF8000u);
    EXPECT_EQ(light->flashForm, 1);
    // Clearing the colour by hand makes a second flash visible, since it would write the colour
    // again.
    light->flashColour = 0;
    Frames(20);
    EXPECT_EQ(light->flashColour, 0u) << "once";

    Run({"sp DayTime 35"});
    NextOrder();  // 60 + 8 shortened to 30
    EXPECT_FLOAT_EQ(level->GetOrderTimeOutMax(), 30.0f);
    light->flashColour = 0;
    // A full second takes this order from 30 to about 29 s. It started at the limit, not above it,
    // so no warning is due.
    Frames(50);
    EXPECT_EQ(light->flashColour, 0u);
}

// Texts at the meter that show at once stand one under the other, each clear of the one above: the
// warning, then the order running out a moment later.
TEST_F(LevelOrderTest, TextsAtTheMeterThatShowAtOnceStandInAColumn) {
    BeginOrders({"OrderSetup 0 0 -1 -1 60 100 10 10", "setorder 0 100"}, 1000.0f);
    AddMeter();
    ClearTexts();
    // 30.01 falls to 29.99 in one frame and warns; 0.01 then falls below 0 in the next, so the
    // second text comes while the first still shows.
    level->orderTimeOut = 30.01f;
    level->orderTimeOutMax = 68.0f;
    Frames(1);
    level->orderTimeOut = 0.01f;
    Frames(1);
    std::vector<ceTextHolder*> shown;
    for (ceTextHolder* text : Texts()) {
        if (text->inWorld && text->style != 3) {
            shown.push_back(text);
        }
    }
    ASSERT_EQ(shown.size(), 2u);
    // The fixture has no language: the two are told apart by their colours.
    ceTextHolder* warning = shown[0]->colourTop == 0xCFFFC080u ? shown[0] : shown[1];
    // If neither text had the warning's colour, shown[1] would be taken for it and the colour
    // check below would fail.
    ceTextHolder* timesUp = warning == shown[0] ? shown[1] : shown[0];
    EXPECT_EQ(warning->colourTop, 0xCFFFC080u);
    EXPECT_EQ(timesUp->colourTop, 0xCFFFC040u);
    EXPECT_FLOAT_EQ(timesUp->position.x, warning->position.x);
    // Up is -z: the later text stands under the earlier by more than a line of its size.
    EXPECT_GE(timesUp->position.z - warning->position.z, warning->size * 1.5f);
}

TEST_F(LevelOrderTest, CompletionPaysTheBonusAndTheTimeLeftsShare) {
    struct Row {
        float dayTime;
        int orderBonus;
        float money;  // paid
    };
    const Row rows[] = {{100.0f, 50, 52.0f},  // 50 + trunc(10 x 19.98 / 68)
                        {0.0f, 50, 0.0f},     // the day is over: nothing paid, the jars still go
                        {100.0f, INT32_MAX, static_cast<float>(INT32_MAX)}};  // the sum stays 32-bit
    for (const Row& row : rows) {
        SCOPED_TRACE(row.orderBonus);
        // Without order sets no new order can follow the completed one and overwrite the zeroed
        // times checked below.
        BeginOrders({}, row.dayTime);
        level->orderTimeOut = 20.02f;
        level->orderTimeOutMax = 68.0f;
        level->orderBonus = row.orderBonus;
        level->timeBonus = 10;
        ceJar* jar = world->GetJar(1);
        jar->state = ceJar::STATE_STANDING;
        jar->fillLevel = 5;
        // 10 x 20.02 / 68 is 2.94, truncated to 2. In the third row, adding these 2 to INT32_MAX
        // would overflow, so the sum has to stop at the limit.
        EXPECT_EQ(level->GetTimeBonus(), 2);
        Frames(1);
        EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), row.money);
        EXPECT_FLOAT_EQ(level->GetProperty("Stat_OrderMoney"), row.money);
        EXPECT_FLOAT_EQ(level->GetProperty("Stat_CompletedOrders"), row.money > 0.0f ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(level->GetOrderTimeOut(), 0.0f);
        EXPECT_FLOAT_EQ(level->GetOrderTimeOutMax(), 0.0f);
        EXPECT_EQ(jar->state, ceJar::STATE_LEAVING) << "dismissed in every case";
        EXPECT_EQ(level->GetTimeBonus(), 0);
        // Each row builds a game of its own; level, world and hud belong to the deleted one until
        // the next BeginOrders sets them again.
        delete game;
        game = nullptr;
    }
}

// One jar lacks a single slot while the other is full. The full one does not save the order:
// nothing is paid, and the unfinished jar is sent away too.
TEST_F(LevelOrderTest, AnOrderWithAJarNotFullRunsOutAndFails) {
    BeginOrders({}, 100.0f);
    level->orderTimeOut = 0.01f;
    level->orderTimeOutMax = 68.0f;
    ceJar* jar = world->GetJar(0);
    jar->state = ceJar::STATE_STANDING;
    jar->fillLevel = 4;
    world->GetJar(1)->state = ceJar::STATE_STANDING;
    world->GetJar(1)->fillLevel = 5;
    Frames(1);
    EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), 0.0f);
    EXPECT_EQ(hud->GetLatestHintId(), "HINT_BOX_FAILEDORDER");
    EXPECT_EQ(hud->GetLatestPortrait(), 3);
    EXPECT_EQ(jar->state, ceJar::STATE_LEAVING);
}

TEST_F(LevelOrderTest, AZeroOrderWaitStopsFurtherOrders) {
    BeginOrders({"OrderSetup 0 0 -1 -1 1 100 10 10", "setorder 0 100", "setorderwait 1 1"}, 1000.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(level->orderTimer, 1.0f) << "the first pause";
    // The first frame sets the timer to 1 s without counting it down; 51 more make 1.02 s, enough
    // to start the order.
    Frames(51);
    EXPECT_GT(level->GetOrderTimeOut(), 0.0f);
    // The new wait is read when the running order ends. The pause then comes out as 0, which
    // leaves the timer stopped, so the count of orders stays at 1.
    Run({"setorderwait 0 0"});
    Frames(500);  // the order of 9 s runs out
    EXPECT_FLOAT_EQ(level->GetOrderTimeOut(), 0.0f);
    EXPECT_FLOAT_EQ(level->orderTimer, 0.0f);
    EXPECT_FLOAT_EQ(level->GetProperty("Stat_AllOrders"), 1.0f);
}

TEST_F(LevelOrderTest, SetIndicesOutsideZeroTo255AreRefused) {
    BeginOrders({}, 1000.0f);
    for (const char* line :
         {"OrderSetup -1 0 -1 -1 60 100 10 10", "OrderSetup 2000000000 0 -1 -1 60 100 10 10",
          "OrderSetup 256 0 -1 -1", "setorder -1 50", "setorder 2000000000 50"}) {
        SCOPED_TRACE(line);
        // The count taken before the line proves that the last log line is a new one and not left
        // from the line tried earlier.
        const size_t before = ReadLogLines(gConsole).size();
        Run({line});
        EXPECT_EQ(level->GetOrderSetCount(), 0);
        const std::vector<std::string> lines = ReadLogLines(gConsole);
        ASSERT_GT(lines.size(), before);
        EXPECT_NE(lines.back().find("Cannot use order set"), std::string::npos) << lines.back();
    }
    // 255 is the highest index accepted, and using it creates the sets 0 to 254 as well.
    Run({"OrderSetup 255 0 -1 -1 60 100 10 10", "setorder 255 50"});
    ASSERT_EQ(level->GetOrderSetCount(), 256);
    EXPECT_FLOAT_EQ(level->GetOrderSet(255)->weight, 50.0f);
}

// Two weights of 3e38 add up to infinity as floats, and so does the draw scaled by that sum. The
// running sums 3e38 and infinity do not exceed it, so the walk ends without a choice. Record 1 is
// taken because record 2, though last, has weight 0.
TEST_F(LevelOrderTest, AWalkThatFallsShortTakesTheLastRecordThatCanBeDrawn) {
    // Weights whose sum overflows: no running sum exceeds the draw.
    BeginOrders({"OrderSetup 0 0 -1 -1 60 300000000000000000000000000000000000000",
                 "OrderSetup 0 1 -1 -1 60 300000000000000000000000000000000000000",
                 "OrderSetup 0 2 -1 -1 60 0", "setorder 0 100"},
                1000.0f);
    hud->orderKinds[0] = -5;
    NextOrder();
    EXPECT_EQ(hud->orderKinds[0], 1);
    EXPECT_GT(level->GetOrderTimeOut(), 0.0f);
}

}  // namespace
