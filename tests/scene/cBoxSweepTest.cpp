// Tests of the box sweep against an all-pairs test: random boxes with touching faces, inverted and
// flat boxes, moved a little (insertion sort), shuffled (the full sort it falls back to) and their
// number changed.
#include "scene/cBoxSweep.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "base/cRandom.h"
#include "scene/cPhysicsEntity.h"

namespace {

std::set<std::pair<int, int>> Found(cBoxSweep& sweep) {
    cArray<cBoxSweep::cPair> pairs;
    sweep.FindPairs(pairs);
    std::set<std::pair<int, int>> found;
    for (int i = 0; i < pairs.GetCount(); ++i) {
        const int a = pairs[i].first;
        const int b = pairs[i].second;
        EXPECT_NE(a, b);
        EXPECT_TRUE(found.insert({a < b ? a : b, a < b ? b : a}).second) << "a pair twice";
    }
    return found;
}

std::set<std::pair<int, int>> AllPairs(const std::vector<cBox>& boxes) {
    std::set<std::pair<int, int>> expected;
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            if (cPhysicsEntity::BoxesOverlap(boxes[i], boxes[j])) {
                expected.insert({static_cast<int>(i), static_cast<int>(j)});
            }
        }
    }
    return expected;
}

TEST(cBoxSweepTest, FindsWhatAnAllPairsTestFinds) {
    cRandom random(7);
    cBoxSweep sweep;
    std::vector<cBox> boxes;
    // Coordinates on a coarse grid, so that faces touch and minima tie often.
    auto coordinate = [&random](float range) {
        return static_cast<float>(static_cast<int>(random.FloatRange(0, range)));
    };
    for (int i = 0; i < 300; ++i) {
        const cVector min(coordinate(40), coordinate(40), coordinate(10));
        const cVector size(coordinate(6), coordinate(6), coordinate(3));
        cBox box(min, min + size);
        if (i % 23 == 0) {
            std::swap(box.minX, box.maxX);  // inverted along x
        }
        if (i % 31 == 0) {
            std::swap(box.minY, box.maxY);
        }
        boxes.push_back(box);
    }
    struct Round {
        const char* name;
        int count;     // boxes of this round
        bool shuffle;  // swap many boxes' places: the last order is no guess
    };
    const Round rounds[] = {{"first", 300, false},
                            {"moved", 300, false},
                            {"shuffled", 300, true},
                            {"fewer", 200, false},
                            {"moved again", 200, false}};
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        boxes.resize(static_cast<size_t>(round.count));
        for (cBox& box : boxes) {
            const float dx = static_cast<float>(static_cast<int>(random.FloatRange(-2, 2)));
            box.minX += dx;
            box.maxX += dx;
        }
        if (round.shuffle) {
            for (size_t i = 0; i + 1 < boxes.size(); i += 2) {
                std::swap(boxes[i], boxes[boxes.size() - 1 - i]);
            }
        }
        sweep.Begin();
        for (const cBox& box : boxes) {
            sweep.Add(box);
        }
        ASSERT_EQ(sweep.GetCount(), round.count);
        const auto expected = AllPairs(boxes);
        EXPECT_GT(expected.size(), 100u);
        EXPECT_EQ(Found(sweep), expected);
    }
    sweep.Begin();
    EXPECT_TRUE(Found(sweep).empty());
}

}  // namespace
