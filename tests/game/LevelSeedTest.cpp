// "addseed": the seed box of the kind gets the seeds, and the kind is available with or without one.
#include <gtest/gtest.h>

#include "entities/ceItem.h"
#include "game/LevelFixture.h"

namespace {

class LevelSeedTest : public LevelFixture {};

TEST_F(LevelSeedTest, AddSeedFillsTheBoxOfItsKindAndMarksTheKindAvailable) {
    Begin({}, {"SpawnEntity box0 ITEM", "> box0", "sp ItemClass seed", "sp ItemLevel 0", "<",
               "SpawnEntity box1 ITEM", "> box1", "sp ItemClass seed", "sp ItemLevel 1", "sp Save_Seeds 2",
               "<", "SpawnEntity tap ITEM", "> tap", "sp ItemClass faucet", "sp ItemLevel 3", "<"});
    struct Case {
        const char* line;
        int box0, box1;
        const char* available;  // the kind whose flag is set after the line
    };
    const Case cases[] = {
        {"addseed 1 5", 0, 7, "Save_SeedAvailable1"},
        {"addseed 0 3", 3, 7, "Save_SeedAvailable0"},
        {"addseed 3 4", 3, 7, "Save_SeedAvailable3"},  // no seed box of kind 3: only the flag
        {"addseed 9 4", 3, 7, nullptr},                // no such kind: nothing
    };
    ceItem* box0 = dynamic_cast<ceItem*>(world->FindChild("box0"));
    ceItem* box1 = dynamic_cast<ceItem*>(world->FindChild("box1"));
    ASSERT_NE(box0, nullptr);
    ASSERT_NE(box1, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run({c.line});
        EXPECT_EQ(box0->GetSeeds(), c.box0);
        EXPECT_EQ(box1->GetSeeds(), c.box1);
        if (c.available) {
            EXPECT_EQ(level->GetProperty(c.available), 1.0f);
        }
    }
    EXPECT_EQ(dynamic_cast<ceItem*>(world->FindChild("tap"))->GetSeeds(), 0);
}

}  // namespace
