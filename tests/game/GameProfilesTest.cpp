// The game's profiles read the game's own level list and item prototypes: a fresh profile is offered
// the unlocked items, and completing a level unlocks the levels that list it.
#include <gtest/gtest.h>

#include "game/GameFixture.h"
#include "game/cProfile.h"

namespace {

class GameProfilesTest : public GameFixture {};

TEST_F(GameProfilesTest, AProfileOfTheGameSeesItsLevelsAndItems) {
    WriteData("Scripts/Items/faucet.osc", {"sp Locked 0", "sp Price 0"});
    WriteData("Scripts/Items/hive2.osc", {"sp Locked 0", "sp Price 40"});
    WriteData("Scripts/Items/palace.osc", {"sp Locked 1", "sp Price 400"});
    WriteData("Scripts/Levels/level_1_01.osc", {"sp Type normal"});
    WriteData("Scripts/Levels/level_1_02.osc", {"UnlockLevel level_1_01"});
    WriteData("Scripts/Levels/level_1_03.osc", {"UnlockLevel level_1_01", "UnlockLevel level_1_02"});
    Start();
    game->SetProfile("profile1");
    cProfile* profile = game->GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetItemState("faucet"), 3) << "free: owned";
    EXPECT_EQ(profile->GetItemState("hive2"), 2) << "for sale";
    EXPECT_EQ(profile->GetItemState("palace"), 0) << "locked";

    profile->CompleteLevel("level_1_01", true);
    EXPECT_EQ(profile->GetLevelState("level_1_02"), 1) << "its one prerequisite is done";
    EXPECT_EQ(profile->GetLevelState("level_1_03"), 0) << "one of two done";
    EXPECT_FLOAT_EQ(profile->GetProperty("TrophyValue1"), 1.0f) << "one normal level at expert";
    profile->CompleteLevel("level_1_02", false);
    EXPECT_EQ(profile->GetLevelState("level_1_03"), 1);
}

}  // namespace
