// Tests of cSearchableArray: binary search and byte order, the renaming insert, removal (also of
// items renamed while listed), re-filing, the key order and the ownership operations.
#include "base/cSearchableArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A named item that counts its destructions and the calls of its virtual SetName.
class cItem : public cSearchable {
public:
    // The qualified call stores the name through the base class, so building an item leaves
    // setNameCalls alone and a test can demand that the counter stays at 0.
    explicit cItem(const char* text = "", int value = 0) {
        cSearchable::SetName(text);
        SetKey(value);
    }
    // Counts in a static that derived items share, so the tests compare it with the number of
    // objects deleted, whatever their type.
    ~cItem() override { ++destroyed; }
    void SetName(const cString& value) override {
        ++setNameCalls;
        cSearchable::SetName(value);
    }

    static inline int destroyed = 0;
    static inline int setNameCalls = 0;
};

// An item whose destructor takes it out of the list that holds it, as a module leaves its parent.
class cSelfRemovingItem : public cItem {
public:
    // The list is borrowed and must outlive the item, because the destructor calls into it.
    cSelfRemovingItem(const char* text, cSearchableArray* owner) : cItem(text), list(owner) {}
    // Runs before the base destructors, so the item still has its name and can be looked up while
    // it leaves the list.
    ~cSelfRemovingItem() override { list->Remove(this); }

private:
    cSearchableArray* list;
};

// The caller owns the item and the list gets a plain pointer. An item made here must therefore not
// be left to DeleteAll, which would delete it a second time.
std::unique_ptr<cItem> MakeItem(const char* text, int value = 0) {
    return std::unique_ptr<cItem>(NEW cItem(text, value));
}

// Joins the names in list order with commas. An empty name adds no characters but keeps its comma,
// so a list of "" and "a" gives ",a".
std::string Names(const cSearchableArray& list) {
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += list[i]->GetName().GetText();
    }
    return out;
}

// Takes the list non-const because GetByKey can switch the key order on and sort it, so calling
// this helper changes the list's state. It expects the key order to hold as many items as the name
// order, since GetByKey answers null past the end and the result is dereferenced.
std::string KeyOrder(cSearchableArray& list) {
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += list.GetByKey(i)->GetName().GetText();
    }
    return out;
}

// Names strictly ascending in the list's byte order: sorted and unique.
bool StrictlyAscending(const cSearchableArray& list) {
    // Comparing neighbours is enough for the whole list. Equal names fail as well because of the
    // >=, and a list of zero or one item passes.
    for (int i = 1; i < list.GetCount(); ++i) {
        if (cSearchableArray::CompareNames(list[i - 1]->GetName(), list[i]->GetName()) >= 0) {
            return false;
        }
    }
    return true;
}

class cSearchableArrayTest : public ::testing::Test {
protected:
    // The counters are static and would otherwise carry over from the test that ran before.
    void SetUp() override {
        cItem::destroyed = 0;
        cItem::setNameCalls = 0;
    }
    // Items that live as long as the test; added to the list in the order given.
    cItem* Make(const char* text, int value = 0) {
        // Growing the vector moves the unique_ptrs but not the items, so pointers handed out
        // earlier stay valid. The index in items follows creation order, not the sorted place in
        // the list.
        items.push_back(MakeItem(text, value));
        return items.back().get();
    }
    void AddAll(std::initializer_list<const char*> texts) {
        for (const char* text : texts) {
            list.Add(Make(text));
        }
    }

    // Holds plain pointers into items. Members are destroyed in reverse order, so the items go
    // first and the list's own destructor must not look at them.
    cSearchableArray list;
    std::vector<std::unique_ptr<cItem>> items;
};

TEST_F(cSearchableArrayTest, EmptyList) {
    // A value other than 0 going in shows that Search writes the result even when there is nothing
    // to compare with.
    int comparison = 7;
    EXPECT_EQ(list.Search("a", &comparison), -1);
    EXPECT_EQ(comparison, 0);
    EXPECT_EQ(list.Find("a"), nullptr);
    EXPECT_EQ(list.Find(""), nullptr);
    list.Add(Make("a"));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Find("a"), items[0].get());
}

TEST_F(cSearchableArrayTest, SearchGivesIndexOrInsertPosition) {
    // Added out of order, so the expected "b,d,f" shows that Add files by name.
    AddAll({"d", "b", "f"});
    ASSERT_EQ(Names(list), "b,d,f");
    struct Case {
        const char* name;
        int index;
        int comparisonSign;
    };
    // For a missing name the index is where it would be inserted, up to 3, the count, for "g". The
    // sign comes from the last item compared, not from the item at that index: "c" goes to index
    // 1, where "d" stands, yet the sign is +1, because the search tried "d" first and then found
    // "c" greater than "b".
    const Case cases[] = {
        {"b", 0, 0}, {"d", 1, 0},  {"f", 2, 0}, {"a", 0, -1}, {"", 0, -1},
        {"c", 1, 1}, {"e", 2, -1}, {"g", 3, 1}, {"ff", 3, 1}, {"bb", 1, 1},
    };
    for (const Case& c : cases) {
        int comparison = 99;
        EXPECT_EQ(list.Search(c.name, &comparison), c.index) << c.name;
        // Reduces the result to -1, 0 or 1, so the test fixes the sign and leaves the size of the
        // difference open.
        EXPECT_EQ((comparison > 0) - (comparison < 0), c.comparisonSign) << c.name;
    }
    EXPECT_EQ(list.Find("d"), list[1]);
    EXPECT_EQ(list.Find("c"), nullptr);
    EXPECT_EQ(list.Find("dd"), nullptr);
}

TEST_F(cSearchableArrayTest, NamesSortByUnsignedBytes) {
    // The byte E9 is 233 unsigned but negative in a signed char, which would put it before the
    // letters. Upper case comes before lower case, and a name comes before a longer one that it
    // begins.
    AddAll({"flower", "b", "Flower", "\xE9t", "Z", "", "a", "Flowers"});
    EXPECT_EQ(Names(list), ","
                           "Flower,Flowers,Z,a,b,flower,\xE9t");
    EXPECT_NE(list.Find("Flower"), list.Find("flower"));
    EXPECT_STREQ(list.Find("flower")->GetName().GetText(), "flower");
    EXPECT_STREQ(list.Find("")->GetName().GetText(), "");
    EXPECT_STREQ(list.Find("\xE9t")->GetName().GetText(), "\xE9t");
}

TEST_F(cSearchableArrayTest, TakenNamesRaiseTheirTrailingNumber) {
    struct Case {
        std::vector<const char*> present;
        const char* added;
        const char* expected;
    };
    // The digits at the end are counted up until the name is free: "Jar09" becomes "Jar10", which
    // is taken, and then "Jar11". Leading zeros hold the width, as in "x099" to "x100", and the
    // number grows when it must, as in "9" to "10". A name without digits at its end, such as
    // "7up", gets a 1 appended, and the minus in "a-0" is not part of the number.
    const Case cases[] = {
        {{"Bee"}, "Bee", "Bee1"},
        {{"Bee", "Bee1"}, "Bee", "Bee2"},
        {{"Bee", "Bee1"}, "Bee1", "Bee2"},
        {{"Bee"}, "Bee7", "Bee7"},
        {{"007"}, "007", "008"},
        {{"9"}, "9", "10"},
        {{"Jar09", "Jar10"}, "Jar09", "Jar11"},
        {{"Item9"}, "Item9", "Item10"},
        {{"x099"}, "x099", "x100"},
        {{""}, "", "1"},
        {{"", "1"}, "", "2"},
        {{"7up"}, "7up", "7up1"},
        {{"a-0"}, "a-0", "a-1"},
        // Digit runs too long for an int are counted up the same way.
        {{"A1234567899"}, "A1234567899", "A1234567900"},
        {{"N99999999999"}, "N99999999999", "N100000000000"},
        {{"X0000000000019"}, "X0000000000019", "X0000000000020"},
        {{"9999999999"}, "9999999999", "10000000000"},
        {{"T99999999999999999999999999999999"},
         "T99999999999999999999999999999999",
         "T100000000000000000000000000000000"},
    };
    for (const Case& c : cases) {
        cSearchableArray names;
        std::vector<std::unique_ptr<cItem>> owned;
        for (const char* text : c.present) {
            owned.push_back(MakeItem(text));
            names.Add(owned.back().get());
        }
        ASSERT_EQ(names.GetCount(), static_cast<int>(c.present.size())) << c.added;
        owned.push_back(MakeItem(c.added));
        cItem* added = owned.back().get();
        names.Add(added);
        EXPECT_STREQ(added->GetName().GetText(), c.expected) << c.added;
        EXPECT_EQ(names.GetCount(), static_cast<int>(c.present.size()) + 1) << c.added;
        // Finding the item under its final name shows that it was filed after the renaming.
        // "Jar11" has to stand behind "Jar10", not at the place found for "Jar09".
        EXPECT_EQ(names.Find(c.expected), added) << c.added;
        EXPECT_TRUE(StrictlyAscending(names)) << Names(names);
    }
    EXPECT_EQ(cItem::setNameCalls, 0);  // renaming assigns the name field directly
}

TEST_F(cSearchableArrayTest, AddWithNameAssignsWithoutSetName) {
    cItem* first = Make("old");
    cItem* second = Make("other");
    list.AddWithName(first, "Bee");
    list.AddWithName(second, "Bee");
    EXPECT_EQ(Names(list), "Bee,Bee1");
    EXPECT_STREQ(second->GetName().GetText(), "Bee1");
    // A virtual call would have reached the override in cItem and raised the counter.
    EXPECT_EQ(cItem::setNameCalls, 0);
}

TEST_F(cSearchableArrayTest, ManyNamesStayUniqueAndFindable) {
    // The fixed seed makes each run use the same names, because the standard defines the sequence
    // of mt19937.
    std::mt19937 random(12345);
    std::vector<std::string> texts;
    // Three letters and twenty numbers give at most 60 different names, so at least 240 of the 300
    // additions clash and are renamed.
    for (int i = 0; i < 300; ++i) {
        texts.push_back(std::string(1, static_cast<char>('A' + random() % 3)) +
                        std::to_string(random() % 20));
    }
    for (const std::string& text : texts) {
        list.Add(Make(text.c_str()));
    }
    EXPECT_EQ(list.GetCount(), 300);
    EXPECT_TRUE(StrictlyAscending(list));
    // Looks up the name the item has now, which may differ from the one it was made with, and
    // compares pointers to be sure of the very object.
    for (const auto& item : items) {
        EXPECT_EQ(list.Find(item->GetName()), item.get());
    }
}

TEST_F(cSearchableArrayTest, RemoveOfAnAbsentItemChangesNothing) {
    AddAll({"a", "b", "c"});
    // All keys are 0, so the key order starts out the same as the name order and both checks
    // expect the same text.
    list.EnableKeyOrder();
    cItem stranger("b");  // same name as a listed item, another object
    // Its empty name belongs at index 0, where "a" stands, so Remove must compare the object and
    // not rely on the position found.
    cItem unnamed;
    list.Remove(&stranger);
    list.Remove(&unnamed);
    list.Remove(nullptr);
    EXPECT_EQ(Names(list), "a,b,c");
    EXPECT_EQ(KeyOrder(list), "a,b,c");
}

TEST_F(cSearchableArrayTest, RemoveTakesTheItemOutOfBothOrders) {
    AddAll({"a", "b", "c"});
    list.EnableKeyOrder();
    list.Remove(items[1].get());
    EXPECT_EQ(Names(list), "a,c");
    EXPECT_EQ(KeyOrder(list), "a,c");
}

// An item renamed while listed is still removed, from byName and from the key order, so no list
// keeps a pointer to it once it is deleted.
TEST_F(cSearchableArrayTest, RemoveFindsAnItemRenamedWhileListed) {
    // Item "c" of {a, c, m, x, z} is renamed: its new name searches past the end, to another
    // item's position or name, to the front, or (unchanged) to its own position.
    const char* const texts[] = {"a", "c", "m", "x", "z"};
    // With "zz" the search through a, zz, m, x, z ends at 5, one past the last index, so that slot
    // must not be read. With "a" it lands on another item of the same name, which has to stay.
    for (const char* renamed : {"y", "zz", "a", "", "c"}) {
        cSearchableArray names;
        std::vector<std::unique_ptr<cItem>> owned;
        cItem* c = nullptr;
        for (int i = 0; i < 5; ++i) {
            if (i == 1) {
                // Kept out of owned because the test deletes it by hand. The keys 5 down to 1 fall
                // as the names rise, so both orders list the items alike.
                c = NEW cItem(texts[i], 5 - i);
                names.Add(c);
            } else {
                owned.push_back(MakeItem(texts[i], 5 - i));
                names.Add(owned.back().get());
            }
        }
        names.EnableKeyOrder();
        // The list is not told of the new name, so it is out of order when Remove searches it.
        c->SetName(renamed);
        names.Remove(c);
        delete c;  // a pointer left behind would be read below
        EXPECT_EQ(Names(names), "a,m,x,z") << renamed;
        EXPECT_EQ(KeyOrder(names), "a,m,x,z") << renamed;
        EXPECT_EQ(names.Find("c"), nullptr);
        // Only "a" still has a holder, the first item. Building a std::string makes this a
        // comparison of text and not of pointers.
        EXPECT_EQ(names.Find(renamed), renamed == std::string("a") ? owned[0].get() : nullptr) << renamed;
    }
}

TEST_F(cSearchableArrayTest, RemoveByName) {
    AddAll({"a", "ab", "b"});
    list.EnableKeyOrder();
    // These three come close to a listed name by being longer, empty or in another case. Only an
    // exact match may remove an item.
    list.RemoveByName("abc");
    list.RemoveByName("");
    list.RemoveByName("A");
    EXPECT_EQ(Names(list), "a,ab,b");
    EXPECT_EQ(KeyOrder(list), "a,ab,b");
    list.RemoveByName("ab");
    EXPECT_EQ(Names(list), "a,b");
    EXPECT_EQ(KeyOrder(list), "a,b");
}

TEST_F(cSearchableArrayTest, RefileMovesARenamedItemToItsNewPlace) {
    AddAll({"a", "c", "e"});
    // The keys rise with the names, so the key order is the reverse of the name order and the two
    // cannot be mistaken for each other.
    items[0]->SetKey(1);
    items[1]->SetKey(2);
    items[2]->SetKey(3);
    list.EnableKeyOrder();

    // The name changes first and Refile follows. In between, the list is out of order and a search
    // cannot be relied on.
    items[2]->SetName("b");
    EXPECT_TRUE(list.Refile(items[2].get()));
    EXPECT_EQ(Names(list), "a,b,c");
    EXPECT_EQ(list.Find("b"), items[2].get());
    EXPECT_EQ(KeyOrder(list), "b,c,a");

    items[0]->SetName("c");  // clashes: renamed by the list
    EXPECT_TRUE(list.Refile(items[0].get()));
    EXPECT_EQ(Names(list), "b,c,c1");
    EXPECT_EQ(KeyOrder(list), "b,c,c1");

    cItem stranger("d");
    // An item that is not listed is refused and not added, as the failing Find below confirms.
    EXPECT_FALSE(list.Refile(&stranger));
    EXPECT_EQ(Names(list), "b,c,c1");
    EXPECT_EQ(list.Find("d"), nullptr);
}

TEST_F(cSearchableArrayTest, KeyOrderIsLargestFirstAndFollowsAdds) {
    list.Add(Make("a", 1));
    list.Add(Make("b", 3));
    list.Add(Make("c", 2));
    EXPECT_FALSE(list.IsKeyOrderInUse());
    EXPECT_EQ(KeyOrder(list), "b,c,a");  // GetByKey turns the key order on
    EXPECT_TRUE(list.IsKeyOrderInUse());

    // Key 5 belongs at the very front and key 0 at the very end, so appending alone would not give
    // the expected order.
    list.Add(Make("d", 5));
    list.Add(Make("e", 0));
    EXPECT_EQ(list.GetByKey(0), items[3].get());  // sorted again before it answers
    EXPECT_EQ(KeyOrder(list), "d,b,c,a,e");

    items[0]->SetKey(9);
    EXPECT_EQ(KeyOrder(list), "d,b,c,a,e");  // a key change alone does not re-sort
    list.SortByKey();
    EXPECT_EQ(KeyOrder(list), "a,d,b,c,e");
    EXPECT_EQ(list.GetByKey(5), nullptr);
    EXPECT_EQ(list.GetByKey(-1), nullptr);
}

TEST_F(cSearchableArrayTest, EqualKeysKeepTheirOrder) {
    list.Add(Make("c", 4));
    list.Add(Make("a", 4));
    list.Add(Make("b", 4));
    list.EnableKeyOrder();  // appends in name order
    // By name "0" would come first. With an equal key it must stay behind the items that were
    // there before it.
    list.Add(Make("0", 4));
    EXPECT_EQ(KeyOrder(list), "a,b,c,0");
}

TEST_F(cSearchableArrayTest, TheFirstItemsFlagSelectsTheFloatKey) {
    const float floatKeys[] = {0.5f, 2.5f, 1.5f};
    for (int i = 0; i < 3; ++i) {
        // The int keys 10, 9 and 8 would give "a,b,c", so the expected "b,c,a" can come only from
        // the float keys 2.5, 1.5 and 0.5.
        cItem* item = Make(std::string(1, static_cast<char>('a' + i)).c_str(), 10 - i);
        item->SetFloatKey(floatKeys[i]);
        list.Add(item);
    }
    EXPECT_TRUE(items[0]->ComparesFloat());
    EXPECT_EQ(KeyOrder(list), "b,c,a");

    cSearchableArray ints;
    cItem first("a", 1);
    cItem second("b", 2);
    // This sets the float flag on the second item only. The list still goes by its first item and
    // ranks the int keys, 2 before 1.
    second.SetFloatKey(-1.0f);
    ints.Add(&first);
    ints.Add(&second);
    EXPECT_EQ(KeyOrder(ints), "b,a");  // the first item compares int keys
}

TEST_F(cSearchableArrayTest, DeleteAllDeletesEachItemOnce) {
    // The second "b" is renamed when added, so five separate objects are listed. No smart pointer
    // holds them, which leaves the deleting to the list.
    for (const char* text : {"a", "b", "b", "c", "d"}) {
        list.Add(NEW cItem(text));
    }
    // Each item now stands in two orders, and DeleteAll must still delete it just once.
    list.EnableKeyOrder();
    list.DeleteAll();
    EXPECT_EQ(cItem::destroyed, 5);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetByKey(0), nullptr);
    EXPECT_EQ(list.Find("a"), nullptr);
}

TEST_F(cSearchableArrayTest, DeleteAllCopesWithItemsThatLeaveTheListThemselves) {
    for (const char* text : {"a", "b", "c"}) {
        // Deleting such an item calls Remove on the same list while DeleteAll is at work, so
        // DeleteAll cannot count on its size or positions staying as they were.
        list.Add(NEW cSelfRemovingItem(text, &list));
    }
    list.EnableKeyOrder();
    list.DeleteAll();
    EXPECT_EQ(cItem::destroyed, 3);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(cSearchableArrayTest, RemoveAllAndClearDeleteNothing) {
    AddAll({"a", "b"});
    list.EnableKeyOrder();
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetByKey(0), nullptr);
    AddAll({"c"});
    EXPECT_EQ(KeyOrder(list), "c");  // the key order stays in use
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetByKey(0), nullptr);
    EXPECT_EQ(cItem::destroyed, 0);
    // The item is still alive after both calls and can be listed again.
    list.Add(items[0].get());
    EXPECT_EQ(Names(list), "a");
}

}  // namespace
