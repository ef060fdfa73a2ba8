// Tests of the spatial hash: cell ranges and names, parents of negative cells, neighbours on both
// sides, re-filing, the level rule, refusals, and random scenes against an all-pairs check; boxes
// from outside input (not finite, huge, piled on one point) stay bounded.
#include "scene/cHashSpace.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "base/cRandom.h"
#include "scene/PhysicsFixture.h"
#include "scene/cHashSection.h"

namespace {

// A bounded object whose world box the test sets directly.
class cBoxObject : public cBoundedObject {
public:
    void SetBox(const cBox& box) { worldBox = box; }
};

class cHashSpaceTest : public PhysicsFixture {
protected:
    cBoxObject* Object(const cBox& box, const char* name = "Object") {
        cBoxObject* object = NEW cBoxObject();
        object->SetName(name);
        object->SetBox(box);
        objects.emplace_back(object);
        return object;
    }
    static cBox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
        return cBox(cVector(x0, y0, z0), cVector(x1, y1, z1));
    }
    static std::vector<std::string> CellNames(cBoundedObject* object) {
        std::vector<std::string> names;
        for (int i = 0; i < object->GetCells().GetCount(); ++i) {
            names.push_back(object->GetCells()[i]->GetName().GetText());
        }
        return names;
    }
    void TearDown() override {
        space.reset();
        objects.clear();
        PhysicsFixture::TearDown();
    }

    std::unique_ptr<cHashSpace> space{NEW cHashSpace()};
    std::vector<std::unique_ptr<cBoxObject>> objects;
};

TEST_F(cHashSpaceTest, ObjectsLandInTheCellsTheirBoxesTouch) {
    cBoxObject* inside = Object(Box(10, 10, 10, 20, 20, 20));
    cBoxObject* across = Object(Box(-5, 10, 10, 5, 20, 20));
    space->AddObject(inside);
    space->AddObject(across);
    EXPECT_EQ(CellNames(inside), std::vector<std::string>({"0:0,0,0"}));
    EXPECT_EQ(CellNames(across), std::vector<std::string>({"0:-1,0,0", "0:0,0,0"}));
    EXPECT_EQ(across->GetCellRange().cellCount, 2);
    // Sharing a cell makes both neighbours; removing one takes it out of the other's list.
    EXPECT_TRUE(inside->GetNeighbours().Contains(across));
    EXPECT_TRUE(across->GetNeighbours().Contains(inside));
    EXPECT_EQ(inside->GetNeighbours().GetCount(), 1);
    space->RemoveObject(across);
    EXPECT_EQ(inside->GetNeighbours().GetCount(), 0);
    EXPECT_EQ(across->GetCells().GetCount(), 0);
    EXPECT_EQ(space->GetCell(0, -1, 0, 0, false)->objects.GetCount(), 0);  // cells stay
}

TEST_F(cHashSpaceTest, ParentsOfNegativeCellsContainThem) {
    struct Case {
        int x, parent;
    };
    const Case cases[] = {{-1, -1}, {-2, -1}, {-3, -2}, {0, 0}, {1, 0}, {2, 1}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        cHashSection* cell = space->GetCell(1, c.x, c.x, 0, true);
        ASSERT_NE(cell->parent, nullptr);
        EXPECT_EQ(cell->parent->x, c.parent);
        EXPECT_EQ(cell->parent->y, c.parent);
        EXPECT_EQ(cell->parent->level, 0);
        EXPECT_TRUE(cell->parent->children.Find(cell->GetName()) == cell);
    }
    char name[64];
    FormatText(name, "%d:%d,%d,%d", 1, -2, -2, 0);
    EXPECT_NE(space->GetCell(1, -2, -2, 0, false), nullptr);
    EXPECT_STREQ(space->GetCell(1, -2, -2, 0, false)->GetName().GetText(), name);
    EXPECT_EQ(space->GetCell(3, 5, 5, 5, false), nullptr);  // not created when not asked
}

TEST_F(cHashSpaceTest, MovingWithinACellKeepsTheFilingCrossingABorderRefiles) {
    cBoxObject* mover = Object(Box(10, 10, 10, 20, 20, 20), "Mover");
    cBoxObject* left = Object(Box(-30, 10, 10, -20, 20, 20), "Left");
    cBoxObject* right = Object(Box(30, 10, 10, 40, 20, 20), "Right");
    space->AddObject(mover);
    space->AddObject(left);
    space->AddObject(right);
    cHashSection* cell = static_cast<cHashSection*>(mover->GetCells()[0]);
    mover->SetBox(Box(50, 50, 50, 60, 60, 60));
    space->UpdateObject(mover);
    EXPECT_EQ(mover->GetCells()[0], cell);
    EXPECT_TRUE(mover->GetNeighbours().Contains(right));
    EXPECT_FALSE(mover->GetNeighbours().Contains(left));

    mover->SetBox(Box(-60, 50, 50, -50, 60, 60));
    space->UpdateObject(mover);
    EXPECT_EQ(CellNames(mover), std::vector<std::string>({"0:-1,0,0"}));
    EXPECT_TRUE(mover->GetNeighbours().Contains(left));
    EXPECT_TRUE(left->GetNeighbours().Contains(mover));
    EXPECT_FALSE(mover->GetNeighbours().Contains(right));
    EXPECT_FALSE(right->GetNeighbours().Contains(mover));
}

TEST_F(cHashSpaceTest, ACrowdedCellSendsTheNextObjectOneLevelFiner) {
    for (int i = 0; i < 129; ++i) {
        space->AddObject(Object(Box(1, 1, 1, 2, 2, 2)));
    }
    for (const auto& object : objects) {
        EXPECT_EQ(object->GetCellRange().level, 0);
    }
    cBoxObject* small = Object(Box(1, 1, 1, 2, 2, 2));
    space->AddObject(small);
    EXPECT_EQ(small->GetCellRange().level, 1);
    EXPECT_EQ(CellNames(small), std::vector<std::string>({"1:0,0,0"}));
    // Its ancestors' objects are its neighbours, on both sides.
    EXPECT_EQ(small->GetNeighbours().GetCount(), 129);
    EXPECT_TRUE(objects[0]->GetNeighbours().Contains(small));

    // A box that would need more than 8 cells on the finer level, and more than now, stays.
    cBoxObject* wide = Object(Box(1, 1, 1, 120, 120, 120));
    space->AddObject(wide);
    EXPECT_EQ(wide->GetCellRange().level, 0);
    EXPECT_TRUE(wide->GetNeighbours().Contains(small));
}

TEST_F(cHashSpaceTest, AddingTwiceLogsAndKeepsTheFirstFiling) {
    cBoxObject* object = Object(Box(1, 1, 1, 2, 2, 2));
    space->AddObject(object);
    object->SetBox(Box(-50, 1, 1, -40, 2, 2));
    space->AddObject(object);
    EXPECT_EQ(CellNames(object), std::vector<std::string>({"0:0,0,0"}));
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "HashSpace: Warning: Object already added to HashSpace.");
}

TEST_F(cHashSpaceTest, EveryOverlappingPairAreNeighbours) {
    cRandom random(12345);
    for (int i = 0; i < 200; ++i) {
        cVector min(random.FloatRange(-300, 100), random.FloatRange(-300, 100), random.FloatRange(-300, 100));
        if (i % 2 == 0) {
            min = cVector(random.FloatRange(-12, -8), random.FloatRange(-12, -8), random.FloatRange(-12, -8));
        }
        const float size = i % 7 == 0 ? random.FloatRange(20, 150) : random.FloatRange(0.1f, 5);
        space->AddObject(Object(cBox(min, min + cVector(size, size, size))));
    }
    // The crowded spot pushed some of them down the levels.
    int finer = 0;
    for (const auto& object : objects) {
        finer += object->GetCellRange().level > 0;
    }
    EXPECT_GT(finer, 0);
    for (size_t i = 0; i < objects.size(); ++i) {
        for (size_t j = i + 1; j < objects.size(); ++j) {
            if (cBox::Intersects(objects[i]->GetWorldBox(), objects[j]->GetWorldBox())) {
                EXPECT_TRUE(objects[i]->GetNeighbours().Contains(objects[j].get())) << i << " " << j;
                EXPECT_TRUE(objects[j]->GetNeighbours().Contains(objects[i].get())) << i << " " << j;
            }
        }
    }
}

TEST_F(cHashSpaceTest, BoxesFromOutsideInputStayBounded) {
    const float nan = std::nanf("");
    cBoxObject* bad = Object(Box(nan, 0, 0, 1, 1, 1), "Bad");
    cBoxObject* huge = Object(Box(-1e30f, -1e30f, -1e30f, 1e30f, 1e30f, 1e30f), "Huge");
    cBoxObject* far = Object(Box(1e30f, 1e30f, 1e30f, 1e30f, 1e30f, 1e30f), "Far");
    cBoxObject* sane = Object(Box(1, 1, 1, 2, 2, 2), "Sane");
    space->AddObject(sane);
    space->AddObject(bad);
    space->AddObject(huge);
    space->AddObject(far);
    EXPECT_EQ(bad->GetCells().GetCount(), 0);
    EXPECT_EQ(huge->GetCells().GetCount(), 0);
    EXPECT_EQ(bad->GetNeighbours().GetCount(), 0);
    EXPECT_EQ(log.Lines().size(), 2u);  // one line each
    EXPECT_EQ(CellNames(far), std::vector<std::string>({"0:1073741824,1073741824,1073741824"}));
    space->UpdateObject(bad);  // still bad: no second line
    EXPECT_EQ(log.Lines().size(), 2u);
    space->AddObject(bad);  // already added, though kept out
    EXPECT_EQ(log.Lines().size(), 3u);
    bad->SetBox(Box(1, 1, 1, 3, 3, 3));
    space->UpdateObject(bad);
    EXPECT_EQ(CellNames(bad), std::vector<std::string>({"0:0,0,0"}));
    EXPECT_TRUE(sane->GetNeighbours().Contains(bad));
    // A sane box that turns bad leaves its cells.
    sane->SetBox(Box(1, 1, 1, 1e9f, 1, 1));
    space->UpdateObject(sane);
    EXPECT_EQ(sane->GetCells().GetCount(), 0);
    EXPECT_FALSE(bad->GetNeighbours().Contains(sane));
}

TEST_F(cHashSpaceTest, ObjectsPiledOnOnePointStopAtTheDeepestLevel) {
    // Beyond 17 levels of 129 objects. Every pair of them are neighbours, so the lists grow as PILE^2.
    constexpr int PILE = 2300;
    for (int i = 0; i < PILE; ++i) {
        space->AddObject(Object(Box(5, 5, 5, 5, 5, 5)));
    }
    int deepest = 0;
    for (const auto& object : objects) {
        deepest = std::max(deepest, object->GetCellRange().level);
    }
    EXPECT_EQ(deepest, cHashSpace::MAX_LEVEL);
    EXPECT_EQ(space->GetCellCount(), cHashSpace::MAX_LEVEL + 1);
    EXPECT_EQ(objects.back()->GetNeighbours().GetCount(), PILE - 1);
    space->Clear();
    EXPECT_EQ(space->GetCellCount(), 0);
    EXPECT_EQ(objects.back()->GetNeighbours().GetCount(), 0);
    EXPECT_EQ(objects.back()->GetCells().GetCount(), 0);
}

// A neighbour renamed while listed leaves its list out of order, and the search by name can then
// miss an entry the filing just made: the list takes the object twice. Removing the object must
// leave no entry of it behind (the world deletes it next).
TEST_F(cHashSpaceTest, RemovingAnObjectLeavesNoEntryOfItWhereANeighbourWasRenamed) {
    cBoxObject* wide = Object(Box(-5, 10, 10, 5, 20, 20), "A");
    space->AddObject(wide);
    cBoxObject* renamed = nullptr;
    for (const char* name : {"B", "C", "D"}) {
        cBoxObject* small = Object(Box(1, 11, 11, 4, 14, 14), name);
        space->AddObject(small);
        renamed = std::string(name) == "C" ? small : renamed;
    }
    renamed->SetName("Z");
    cBoxObject* added = Object(Box(-5, 10, 10, 5, 20, 20), "M");
    space->AddObject(added);
    space->RemoveObject(added);
    const cBodyList& neighbours = wide->GetNeighbours();
    for (int i = 0; i < neighbours.GetCount(); ++i) {
        EXPECT_NE(neighbours[i], added) << i;
    }
    EXPECT_EQ(neighbours.GetCount(), 3);
}

TEST_F(cHashSpaceTest, ARootSizeOfZeroTakesTheFirstBox) {
    space->SetRootSize(0.0f);
    space->AddObject(Object(Box(0, 0, 0, 4, 8, 2)));
    EXPECT_EQ(space->GetRootSize(), 8.0f);
}

}  // namespace
