// Tests of cArray: growth in steps, storage kept until Free, insertion and removal at the ends,
// value search, the exchange sorts and raw-byte moves of string elements.
#include "base/cArray.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "base/AllocatedSize.h"
#include "base/cString.h"

namespace {

// Checks cArray through its public calls, comparing whole contents after each change and the
// capacity in bytes where storage matters. Small fixtures supply a filled int array, an array of
// sortable records and an array of strings, and GoogleTest builds a new fixture for each test, so
// no state passes between them. The string tests rely on the array moving elements as raw bytes,
// which leaves construction and destruction to the test.
constexpr int POINTER_SIZE = static_cast<int>(sizeof(void*));

// A sortable record with the key interface the sorts ask of their elements.
struct Keyed {
    int key;
    float floatKey;
    // The sorts read this from the element at index 0 to choose between the two keys for the whole
    // array.
    bool compareFloat;
    int GetKey() const { return key; }
    float GetFloatKey() const { return floatKey; }
    bool ComparesFloat() const { return compareFloat; }
};

std::vector<int> Values(const cArray<int>& array) {
    return std::vector<int>(array.GetData(), array.GetData() + array.GetCount());
}

std::vector<const Keyed*> Order(const cArray<Keyed*>& array) {
    return std::vector<const Keyed*>(array.GetData(), array.GetData() + array.GetCount());
}

// elements is the expected room, not the count: 16 pointers of 8 bytes make a capacity of 128. The
// heap's own record is compared as well, except where AllocatedSize answers -1 because the size
// cannot be observed.
void ExpectStorage(const cArray<int*>& array, int elements) {
    EXPECT_EQ(array.GetCapacity(), elements * POINTER_SIZE);
    const long requested = AllocatedSize(array.GetData());
    if (requested >= 0) {
        EXPECT_EQ(requested, array.GetCapacity()) << "heap request differs from the capacity";
    }
}

TEST(cArrayTest, NewArrayIsEmpty) {
    const cArray<int*> array;
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
}

TEST(cArrayTest, GrowsInStepsAndKeepsStorageUntilFree) {
    int target = 0;
    cArray<int*> array;
    EXPECT_EQ(array.Add(&target), 0);
    ExpectStorage(array, 16);
    for (int i = 1; i < 16; ++i) {
        EXPECT_EQ(array.Add(&target), i);
    }
    ExpectStorage(array, 16);
    // The 17th element no longer fits the first step of 16, so the capacity goes to 32.
    EXPECT_EQ(array.Add(&target), 16);
    ExpectStorage(array, 32);

    // Index -1 removes the last element. Neither these removals nor SetCount(0) may give storage
    // back; only Free does.
    while (array.GetCount() > 1) {
        array.Remove(-1);
    }
    ExpectStorage(array, 32);
    array.SetCount(0);
    EXPECT_EQ(array.GetCount(), 0);
    ExpectStorage(array, 32);

    array.Free();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
    array.Add(&target);
    ExpectStorage(array, 16);
}

TEST(cArrayTest, SetCountReservesWholeSteps) {
    struct Case {
        int count;
        int elements;
    };
    // The capacity is the count rounded up to a multiple of 16: 33 needs three steps, 48, and 100
    // needs seven, 112. A count of 0 allocates nothing.
    for (const Case c : {Case{0, 0}, Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{33, 48}, Case{100, 112}}) {
        cArray<int*> array;
        array.SetCount(c.count);
        EXPECT_EQ(array.GetCount(), c.count);
        EXPECT_EQ(array.GetCapacity(), c.elements * POINTER_SIZE) << "SetCount(" << c.count << ")";
    }

    // The capacity is in bytes of the element type.
    struct ThreeFields {
        int a, b, c;
    };
    cArray<ThreeFields> records;
    records.Add(ThreeFields{1, 2, 3});
    EXPECT_EQ(records.GetCapacity(), 16 * static_cast<int>(sizeof(ThreeFields)));
    EXPECT_EQ(records[0].c, 3);

    cArray<int> shrinking;
    shrinking.SetCount(40);
    // The first call reserved 48 elements for 40, and lowering the count keeps them.
    shrinking.SetCount(1);
    EXPECT_EQ(shrinking.GetCapacity(), 48 * static_cast<int>(sizeof(int)));
}

class cArrayIntTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int value : {1, 2, 3}) {
            array.Add(value);
        }
    }
    cArray<int> array;
};

TEST_F(cArrayIntTest, InsertAtEndAndFront) {
    array.Insert(-1, 4);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 3, 4}));
    array.Insert(0, 0);
    EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 2, 3, 4}));
    array.Insert(2, 9);
    EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 9, 2, 3, 4}));
    // An index equal to the count is valid and appends, just as -1 does.
    array.Insert(array.GetCount(), 5);
    EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 9, 2, 3, 4, 5}));
}

TEST_F(cArrayIntTest, InsertOutsideTheArrayAppends) {
    array.Insert(99, 7);
    array.Insert(-5, 8);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 3, 7, 8}));
}

TEST_F(cArrayIntTest, InsertGrowsAcrossTheStep) {
    // Three elements plus 14 make 17, one past the first step. Each insertion at the front pushes
    // the earlier ones up, so the last value, 113, ends at index 0, the first, 100, at 13, and the
    // original 3 at 16.
    for (int i = 0; i < 14; ++i) {
        array.Insert(0, 100 + i);
    }
    EXPECT_EQ(array.GetCount(), 17);
    EXPECT_EQ(array[0], 113);
    EXPECT_EQ(array[13], 100);
    EXPECT_EQ(array[16], 3);
}

TEST_F(cArrayIntTest, RemoveLastAndFirst) {
    array.Remove(-1);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2}));
    array.Add(3);
    array.Remove(0);
    EXPECT_EQ(Values(array), (std::vector<int>{2, 3}));
    array.Remove(1);
    EXPECT_EQ(Values(array), (std::vector<int>{2}));
}

TEST_F(cArrayIntTest, RemoveOutsideTheArrayChangesNothing) {
    // 3 is the count, one past the last index, and -1 is the only negative index with a meaning.
    array.Remove(3);
    array.Remove(-2);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 3}));
    cArray<int> empty;
    // On an empty array even -1 names no element, and the count must not fall below 0.
    empty.Remove(-1);
    empty.Remove(0);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(cArrayTest, AddingAnElementOfTheSameArray) {
    cArray<int> array;
    for (int i = 0; i < 16; ++i) {
        array.Add(i);
    }
    array.Add(array[3]);  // the storage grows while the element is read
    // Here the storage has room, but the elements shift up by one. Slot 16 then holds 15, so the
    // value 3 has to be read before the shift.
    array.Insert(0, array[16]);
    EXPECT_EQ(array[17], 3);
    EXPECT_EQ(array[0], 3);
}

TEST(cArrayTest, SearchAndRemoveByValue) {
    int a = 0, b = 0, c = 0;
    cArray<int*> array;
    for (int* p : {&a, &b, &a, &c}) {
        array.Add(p);
    }
    // &a is stored at 0 and 2, and the search returns the last match.
    EXPECT_EQ(array.IndexOf(&a), 2);
    EXPECT_EQ(array.IndexOf(&c), 3);
    EXPECT_TRUE(array.Contains(&b));
    int absent = 0;
    EXPECT_EQ(array.IndexOf(&absent), -1);
    EXPECT_FALSE(array.Contains(&absent));

    // RemoveValue takes out every match and returns how many there were; the remaining elements
    // keep their order.
    EXPECT_EQ(array.RemoveValue(&a), 2);
    EXPECT_FALSE(array.Contains(&a));
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array[0], &b);
    EXPECT_EQ(array[1], &c);
    EXPECT_EQ(array.RemoveValue(&absent), 0);
}

class cArraySortTest : public ::testing::Test {
protected:
    // Appends to what is there, so a test that fills twice calls SetCount(0) in between.
    void Fill(std::initializer_list<Keyed*> items) {
        for (Keyed* item : items) {
            array.Add(item);
        }
    }
    cArray<Keyed*> array;
};

TEST_F(cArraySortTest, SortByIntKey) {
    Keyed one{1, 0, false}, two{2, 0, false}, three{3, 0, false};
    Fill({&three, &one, &two});
    array.SortAscending();
    EXPECT_EQ(Order(array), (std::vector<const Keyed*>{&one, &two, &three}));
    array.SortDescending();
    EXPECT_EQ(Order(array), (std::vector<const Keyed*>{&three, &two, &one}));
}

TEST_F(cArraySortTest, EqualKeysExchangeOnlyInAscendingOrder) {
    Keyed a{5, 0, false}, b{5, 0, false};
    Fill({&a, &b});
    array.SortDescending();
    EXPECT_EQ(Order(array), (std::vector<const Keyed*>{&a, &b}));
    // Ascending order exchanges a pair on equal keys too, while descending order needs a real
    // difference. The sort is therefore not stable, and code that depends on the order of equal
    // keys would notice a change here.
    array.SortAscending();
    EXPECT_EQ(Order(array), (std::vector<const Keyed*>{&b, &a}));

    // Three equal keys: every pair is exchanged once, which reverses them.
    Keyed c{5, 0, false};
    array.SetCount(0);
    Fill({&a, &b, &c});
    // Traced by pairs: a b c becomes b a c, then c a b, then c b a.
    array.SortAscending();
    EXPECT_EQ(Order(array), (std::vector<const Keyed*>{&c, &b, &a}));
    array.SortDescending();
    EXPECT_EQ(Order(array), (std::vector<const Keyed*>{&c, &b, &a}));
}

TEST_F(cArraySortTest, FirstElementChoosesTheFloatKey) {
    // Int keys and float keys run in opposite directions.
    Keyed low{3, 0.5f, true}, middle{2, 1.5f, false}, high{1, 2.5f, false};
    Fill({&middle, &low, &high});
    array.SortAscending();  // the first element compares int keys
    EXPECT_EQ(Order(array), (std::vector<const Keyed*>{&high, &middle, &low}));
    array.SortAscending();  // now the first element is high: still int keys
    EXPECT_EQ(Order(array), (std::vector<const Keyed*>{&high, &middle, &low}));

    array.SetCount(0);
    Fill({&low, &high, &middle});
    // By float key this gives 2.5, 1.5, 0.5; by int key low would stay in front. Since low itself
    // moves from the front to the end, the key must be chosen once, before any exchange.
    array.SortDescending();  // the first element compares float keys
    EXPECT_EQ(Order(array), (std::vector<const Keyed*>{&high, &middle, &low}));
}

TEST_F(cArraySortTest, ShortArraysAreLeftAlone) {
    // An empty array has no first element to ask for its key, so the sorts must return before
    // looking at one.
    array.SortAscending();
    array.SortDescending();
    Keyed only{1, 0, false};
    Fill({&only});
    array.SortAscending();
    EXPECT_EQ(Order(array), (std::vector<const Keyed*>{&only}));
}

// Strings stored in an array: the array holds their bytes, so each element is built in place of a
// raw record, handed over without running its destructor, and destroyed explicitly at the end.
class cArrayStringTest : public ::testing::Test {
protected:
    // Runs while the array member still exists, so the strings are destroyed before their storage
    // goes.
    void TearDown() override {
        for (int i = 0; i < array.GetCount(); ++i) {
            array[i].~cString();
        }
    }
    const char* AddTakingOver(const char* text, int position = -1) {
        alignas(cString) unsigned char raw[sizeof(cString)];
        const cString* element = ::new (raw) cString(text);
        // The slot and raw now hold the same bytes and point to one text buffer. Only the slot is
        // ever destroyed; a normal local cString would free the buffer a second time on return.
        array.Insert(position, *element);
        return element->GetText();
    }
    cArray<cString> array;
};

TEST_F(cArrayStringTest, MovedElementsKeepTheirBuffers) {
    const char* first = AddTakingOver("first");
    const char* second = AddTakingOver("second");
    const char* front = AddTakingOver("front", 0);
    for (int i = 0; i < 20; ++i) {
        AddTakingOver("filler", 1);  // moves the others up and grows the storage past one step
    }
    ASSERT_EQ(array.GetCount(), 23);
    // EXPECT_EQ compares addresses here, which proves the text was not copied; the EXPECT_STREQ
    // lines then check that it is still intact.
    EXPECT_EQ(array[0].GetText(), front);
    EXPECT_EQ(array[21].GetText(), first);
    EXPECT_EQ(array[22].GetText(), second);
    EXPECT_STREQ(array[21].GetText(), "first");
    EXPECT_STREQ(array[22].GetText(), "second");

    // Removing an element: its owner destroys it first, the array then closes the gap.
    array[0].~cString();
    // Of 23 elements 22 remain, each one index lower, and TearDown destroys just those.
    array.Remove(0);
    EXPECT_EQ(array[20].GetText(), first);
    EXPECT_STREQ(array[21].GetText(), "second");
}

TEST(cArrayTest, HeldByPointer) {
    // The array object itself is on the heap here, not a local or a fixture member as in the other
    // tests.
    cArray<int>* array = NEW cArray<int>;
    array->Add(1);
    EXPECT_EQ(array->GetCount(), 1);
    delete array;
}

}  // namespace
