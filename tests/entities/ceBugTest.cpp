// Bugs: the class load through its script, damage to death, and the calls that later behaviour
// takes up.
#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterFixture.h"
#include "entities/ceBug.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"

namespace {

// Runs bugs, flower beds and items as plain local objects against class scripts that a test writes
// as data files beforehand. SetBugClass or Build reads such a script and its properties end up in
// the fields checked here. The later tests set fields by hand and watch damage and the link
// between a worker bee and its bed or item. This helper searches the captured log for a fragment
// of a message.
bool Logged(const LogCapture& log, const std::string& part) {
    for (const std::string& line : log.Lines()) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class ceBugTest : public InterpreterFixture {};

TEST_F(ceBugTest, SetBugClassRunsTheClassScriptAndTakesItsHealth) {
    WriteData("Scripts/Bugs/bumblebee.osc", {"sp MaxHealth 3", "sp CanFly 1"});
    WriteData("Scripts/Bugs/bee_smart.osc", {"sp MaxHealth 1"});
    ceBug bug;
    bug.SetBugClass("bumblebee", false);
    EXPECT_STREQ(bug.GetClassName().GetText(), "bumblebee");
    EXPECT_FALSE(bug.IsBee());
    EXPECT_TRUE(bug.IsClassReady());
    EXPECT_TRUE(bug.IsBusy()) << "suspended until its first update";
    EXPECT_TRUE(bug.flying);
    // The script sets only MaxHealth; the class load copies that 3 into the current health.
    EXPECT_FLOAT_EQ(bug.health, 3.0f);
    // An update of zero length is enough to end the suspension.
    bug.Update(0.0f, 0.0f);
    EXPECT_FALSE(bug.IsBusy());

    bug.SetBugClass("bee_smart", false);
    EXPECT_TRUE(bug.IsBee());
    EXPECT_FLOAT_EQ(bug.health, 1.0f);
}

TEST_F(ceBugTest, AMissingClassScriptIsNamedAndTheBugStillBecomesReady) {
    ceBug bug;
    bug.SetBugClass("runner", false);
    EXPECT_TRUE(Logged(log, "File 'Scripts/Bugs/runner.osc' not found."));
    EXPECT_TRUE(bug.IsClassReady());
    EXPECT_FLOAT_EQ(bug.health, 0.0f);
}

TEST_F(ceBugTest, TheSavedFormRestoresTheClassWithoutItsScript) {
    WriteData("Scripts/Bugs/bee.osc", {"sp MaxHealth 9"});
    ceBug bug;
    interpreter->ExecuteLine("SetBugClass bee", &bug);
    EXPECT_TRUE(bug.IsBee());
    EXPECT_TRUE(bug.IsClassReady());
    // The script on disk would give 9, so a health of 0 shows that the command set the class
    // without running it.
    EXPECT_FLOAT_EQ(bug.health, 0.0f);
}

TEST_F(ceBugTest, DamageKillsAtZeroAndADyingBugTakesNoMore) {
    ceBug bug;
    bug.health = 2.0f;
    bug.targeted = true;
    bug.TakeDamage(1.0f, false);
    EXPECT_FLOAT_EQ(bug.health, 1.0f);
    EXPECT_FALSE(bug.targeted);
    EXPECT_FALSE(bug.IsDying());
    // 1 - 1.5 would be -0.5, but health stops at 0 and the death wait starts at 1.
    bug.TakeDamage(1.5f, true);
    EXPECT_TRUE(bug.IsDying());
    EXPECT_FLOAT_EQ(bug.wait, 1.0f);
    EXPECT_FLOAT_EQ(bug.health, 0.0f);
    // Lowered by hand so that a death started a second time would show as a wait of 1 again.
    bug.wait = 0.5f;
    bug.TakeDamage(1.0f, false);
    EXPECT_FLOAT_EQ(bug.wait, 0.5f);

    ceBug queen;
    queen.className = "bee_queen_actor";
    queen.health = 1.0f;
    // Five points against a health of 1 would kill another bug; this class name takes no damage.
    queen.TakeDamage(5.0f, false);
    EXPECT_FLOAT_EQ(queen.health, 1.0f);
}

TEST_F(ceBugTest, CancellingABedsJobEmptiesAPlannedBedOrReleasesItsBee) {
    ceBug bee;
    ceFlower bed;
    bed.state = ceFlower::STATE_PLANNED;
    bed.SetWorkerBee(&bee);
    bed.CancelJob();
    EXPECT_EQ(bed.state, ceFlower::STATE_EMPTY);
    EXPECT_EQ(bed.GetWorkerBee(), nullptr) << "a planned bed forgets its bee";

    bed.state = 4;
    bed.SetWorkerBee(&bee);
    bed.CancelJob();
    EXPECT_EQ(bed.GetWorkerBee(), nullptr);
}

TEST_F(ceBugTest, AnItemsPendingBeeIsTheAssignedOneUntilItsWorkStarts) {
    WriteData("Scripts/Items/seedbox_1.osc", {"sp ItemClass seed", "sp ItemLevel 1", "sp Save_Seeds 4"});
    ceItem item;
    item.Build("seedbox_1");
    EXPECT_STREQ(item.GetStringProperty("ItemClass").GetText(), "seed");
    EXPECT_EQ(item.seeds, 4);
    EXPECT_STREQ(item.GetScriptName().GetText(), "seedbox_1");

    ceBug bee;
    item.workerBee = &bee;
    EXPECT_EQ(item.GetPendingWorkerBee(), &bee);
    // A running specTimer marks the work as begun, so the bee is no longer pending and the release
    // leaves it alone. Back at 0, the same call clears it.
    item.specTimer = 3.0f;
    EXPECT_EQ(item.GetPendingWorkerBee(), nullptr);
    item.ReleasePendingWorkerBee();
    EXPECT_EQ(item.workerBee, &bee) << "a bee at work is not released";
    item.specTimer = 0.0f;
    item.ReleasePendingWorkerBee();
    EXPECT_EQ(item.workerBee, nullptr);
}

}  // namespace
