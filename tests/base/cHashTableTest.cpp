// Tests of cHashTable and cHashObject: the name hash, filing in buckets, lookups that create
// nothing, renaming of equal names, re-filing on resize and deletion.
#include "base/cHashTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A named object whose destructor counts in destroyed. The count is static and outlives a single
// test, so a test that checks it sets it to 0 first.
class cCell : public cHashObject {
public:
    explicit cCell(const char* text) { SetName(text); }
    ~cCell() override { ++destroyed; }

    static inline int destroyed = 0;
};

// Every object of every bucket, and whether each lies in the bucket its hash selects.
std::vector<cHashObject*> Filed(const cHashTable& table, bool* inRightBuckets) {
    std::vector<cHashObject*> out;
    *inRightBuckets = true;
    // Unsigned, so that the modulo below is unsigned too: a hash above INT32_MAX such as
    // 0xcc808d0e still selects a bucket from 0 to count - 1. With no buckets the loop is not
    // entered and there is no modulo by 0.
    const uint32_t count = static_cast<uint32_t>(table.GetBucketCount());
    for (int i = 0; i < table.GetBucketCount(); ++i) {
        // Null for a bucket in which nothing has been filed; the inner loop then skips it.
        const cNamedList<cHashObject>* bucket = table.GetBucket(i);
        for (int j = 0; bucket && j < bucket->GetCount(); ++j) {
            cHashObject* object = (*bucket)[j];
            *inRightBuckets = *inRightBuckets && object->GetHash() % count == static_cast<uint32_t>(i);
            out.push_back(object);
        }
    }
    return out;
}

class cHashTableTest : public ::testing::Test {
protected:
    void SetUp() override { cCell::destroyed = 0; }
    // The cells are deleted here because the table's own destruction deletes no objects. This body
    // runs before the members are destroyed, so the table still exists meanwhile.
    ~cHashTableTest() override {
        for (cCell* cell : cells) {
            delete cell;
        }
    }
    // Cells owned by the test, added to the table.
    void AddCells(int count) {
        for (int i = 0; i < count; ++i) {
            // For i = 9 the name is "0:9,-2,2". The running number keeps the names distinct, so
            // Add has no equal name to rename.
            cells.push_back(NEW cCell(("0:" + std::to_string(i) + ",-2," + std::to_string(i % 7)).c_str()));
            table.Add(cells.back());
        }
    }
    // The equal sizes together with a count of 1 for each cell rule out lost, doubled and foreign
    // entries. The lookup uses the cell's current name, which Add may have changed.
    void ExpectEachCellFiledOnce() {
        bool inRightBuckets = false;
        std::vector<cHashObject*> filed = Filed(table, &inRightBuckets);
        EXPECT_TRUE(inRightBuckets);
        EXPECT_EQ(filed.size(), cells.size());
        for (cCell* cell : cells) {
            EXPECT_EQ(std::count(filed.begin(), filed.end(), cell), 1) << cell->GetName().GetText();
            EXPECT_EQ(table.Find(cell->GetName()), cell);
        }
    }

    cHashTable table;
    std::vector<cCell*> cells;
};

// Each step multiplies by 31 and adds the next byte as a signed value, modulo 2^32. "AB" gives 65
// * 31 + 66 = 2081, and the byte 0xE9 counts as 233 - 256 = -23.
TEST(cHashTableHashTest, HashesNamesBySignedBytes) {
    struct Case {
        const char* name;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0u},
        {"A", 65u},
        {"AB", 2081u},
        {"\xE9", static_cast<uint32_t>(-23)},
        {"A\xE9", 65u * 31u - 23u},
        {"\xFF\xFF", static_cast<uint32_t>(-1 * 31 - 1)},
        {"0:1,-2,0", 0xcc808d0eu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cHashTable::Hash(c.name), c.hash) << c.name;
    }
}

// The stored length decides where the hash ends, not the first zero byte. A zero byte still
// multiplies by 31, so "A" with a trailing zero gives 2015 instead of 65, while a leading zero
// leaves the sum at 0.
TEST(cHashTableHashTest, ZeroBytesOfTheStoredNameCount) {
    const struct {
        cString name;
        uint32_t hash;
    } cases[] = {
        {cString("A\0B", 3), (65u * 31u + 0u) * 31u + 66u},
        {cString("A\0C", 3), (65u * 31u + 0u) * 31u + 67u},
        {cString("\0", 1), 0u},
        {cString("\0A", 2), 65u},
        {cString("A\0", 2), 65u * 31u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cHashTable::Hash(c.name), c.hash) << "stored length " << c.name.GetStoredLength();
    }
}

TEST(cHashObjectTest, HashAndKeyFollowTheName) {
    cCell cell("A");
    EXPECT_EQ(cell.GetHash(), 65u);
    cell.SetName("AB");
    EXPECT_EQ(cell.GetHash(), 2081u);
    // Taken before the second rename: the key has to keep the text "AB" after the object is called
    // "C".
    const cString key = cell.GetKey();
    cell.SetName("C");
    EXPECT_STREQ(key.GetText(), "AB");
}

TEST_F(cHashTableTest, OneBucketHoldsEverything) {
    EXPECT_EQ(table.GetBucketCount(), 1);
    AddCells(20);
    ASSERT_NE(table.GetBucket(0), nullptr);
    EXPECT_EQ(table.GetBucket(0)->GetCount(), 20);
    ExpectEachCellFiledOnce();
}

TEST_F(cHashTableTest, ResizeFilesEveryObjectAgain) {
    AddCells(300);
    // Covers growing, the same size again, shrinking to fewer buckets than objects, a single
    // bucket and growing from there.
    for (int count : {1024, 1024, 7, 1, 2}) {
        table.Resize(count);
        EXPECT_EQ(table.GetBucketCount(), count);
        ExpectEachCellFiledOnce();
    }
    table.Resize(0);  // a table that holds objects keeps a bucket for them
    EXPECT_EQ(table.GetBucketCount(), 1);
    ExpectEachCellFiledOnce();
    EXPECT_EQ(cCell::destroyed, 0);
}

TEST_F(cHashTableTest, FindCreatesNoBucket) {
    table.Resize(1024);
    cells.push_back(NEW cCell("A"));
    table.Add(cells.back());
    EXPECT_NE(table.GetBucket(65), nullptr);
    EXPECT_EQ(table.Find("B"), nullptr);
    EXPECT_EQ(table.GetBucket(66), nullptr);
    EXPECT_EQ(table.Find("A"), cells.back());
    // Another name of the same bucket is absent from a bucket that exists.
    EXPECT_EQ(cHashTable::Hash("A") % 1024u, cHashTable::Hash("!B") % 1024u);
    // The hash of "!B" is 33 * 31 + 66 = 1089, and 1089 % 1024 = 65, the bucket of "A". Find has
    // to tell the two apart inside the bucket.
    EXPECT_EQ(table.Find("!B"), nullptr);
}

// A renamed object is filed in the bucket of its new name, where Find looks for it.
TEST_F(cHashTableTest, EqualNamesAreRenamed) {
    // With 1024 buckets the three final names fall into different ones: "cell" into 354, "cell1"
    // into 783 and "cell2" into 784. An object left in bucket 354 after its renaming would not be
    // found.
    table.Resize(1024);
    for (int i = 0; i < 3; ++i) {
        cells.push_back(NEW cCell("cell"));
        table.Add(cells.back());
    }
    EXPECT_STREQ(cells[1]->GetName().GetText(), "cell1");
    EXPECT_STREQ(cells[2]->GetName().GetText(), "cell2");
    EXPECT_EQ(table.Find("cell"), cells[0]);
    EXPECT_EQ(table.Find("cell1"), cells[1]);
    EXPECT_EQ(table.Find("cell2"), cells[2]);
    ExpectEachCellFiledOnce();
    table.Resize(3);
    ExpectEachCellFiledOnce();
}

TEST(cHashTableDeleteTest, DeleteAllDeletesEveryObjectAndBucket) {
    cCell::destroyed = 0;
    cHashTable table;
    table.Resize(16);
    for (const char* text : {"a", "b", "c", "a", "q"}) {
        table.Add(NEW cCell(text));
    }
    table.DeleteAll();
    EXPECT_EQ(cCell::destroyed, 5);
    EXPECT_EQ(table.GetBucketCount(), 0);
    // With no buckets left, Find has to return null without taking the hash modulo 0.
    EXPECT_EQ(table.Find("a"), nullptr);

    table.Resize(1024);
    EXPECT_EQ(table.GetBucketCount(), 1024);
    cCell* cell = NEW cCell("a");
    table.Add(cell);
    EXPECT_EQ(table.Find("a"), cell);
    table.DeleteAll();
    EXPECT_EQ(cCell::destroyed, 6);

    // Adding to a table left without buckets files the object in a new single bucket.
    cCell* late = NEW cCell("late");
    table.Add(late);
    EXPECT_EQ(table.GetBucketCount(), 1);
    EXPECT_EQ(table.Find("late"), late);
    table.DeleteAll();
    EXPECT_EQ(cCell::destroyed, 7);
}

TEST(cHashTableDeleteTest, DestructionLeavesTheObjects) {
    cCell::destroyed = 0;
    cCell first("a");
    cCell second("b");
    {
        cHashTable table;
        table.Resize(8);
        table.Add(&first);
        table.Add(&second);
    }
    // Read while both cells are still in scope, so a count above 0 could come only from the table,
    // which is already gone.
    EXPECT_EQ(cCell::destroyed, 0);
}

}  // namespace
