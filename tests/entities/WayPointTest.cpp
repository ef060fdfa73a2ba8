// Waypoints and start markers in a world: links written back in their block, the truncated side
// and index, and the groups a start marker is found in.
#include <gtest/gtest.h>

#include <string>

#include "engine/cGroup.h"
#include "entities/ceStart.h"
#include "game/GameFixture.h"

namespace {

// Loads two waypoints and a start marker from script lines, then checks that world from two sides.
// The text WriteScript produces must hold the link inside the block of its own waypoint, and the
// live entities must answer with the values the script set.
class WayPointTest : public GameFixture {};

TEST_F(WayPointTest, ALinkIsWrittenBackInItsBlockAndStartsTruncate) {
    Start();
    Load({"SpawnEntity wp1 WAYPOINT", "SpawnEntity wp2 WAYPOINT", "SpawnEntity start1 START", "> wp1",
          "ConnectTo wp2", "sp IsSeedPlace 1", "sp JarWaypointID 3", "<", "> start1", "sp SideID 2.7",
          "sp Index -1.5", "<"});
    cString out;
    world->WriteScript(out, "", true);
    const std::string text = out.GetText();
    const size_t block = text.find("> \"wp1\"");
    ASSERT_NE(block, std::string::npos);
    // Both searches start at the header of wp1, so a link before this mark belongs to wp1. A
    // missing link gives npos, the largest size_t, and fails the comparison too.
    const size_t end = text.find('<', block);
    const size_t link = text.find("ConnectTo", block);
    EXPECT_LT(link, end) << text;
    EXPECT_NE(text.find("wp2", link), std::string::npos);

    EXPECT_EQ(world->FindEntity("wp1")->GetProperty("IsSeedPlace"), 1.0f);
    EXPECT_EQ(world->FindEntity("wp1")->GetProperty("JarWaypointID"), 3.0f);
    EXPECT_NE(text.find("JarWaypointID"), std::string::npos);
    EXPECT_FALSE(Logged("not implemented")) << "the waypoint's numbers live in its properties";

    ceStart* start = Find<ceStart>("start1");
    ASSERT_NE(start, nullptr);
    // Truncation goes toward zero: 2.7 becomes 2 and -1.5 becomes -1, where rounding down would
    // give -2.
    EXPECT_EQ(start->sideId, 2);
    EXPECT_EQ(start->index, -1);
    EXPECT_EQ(start->GetProperty("SideID"), 2.0f);
    EXPECT_EQ(start->GetProperty("Index"), -1.0f);
    for (const char* group : {"WayPoints", "Nulls", "Starts"}) {
        EXPECT_NE(start->FindGroup(group), nullptr) << group;
    }
}

}  // namespace
