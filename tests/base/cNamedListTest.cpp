// Tests of cNamedList: entries come out as the list's own type, and only that type goes in.
#include "base/cNamedList.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

namespace {

class cFlower : public cSearchable {
public:
    explicit cFlower(const char* text, int petals) : petals(petals) {
        name = text;
        SetKey(petals);
    }
    int petals;
};

class cBug : public cSearchable {};

template <class List, class Item>
concept Accepts = requires(List list, Item* item) {
    list.Add(item);
};
static_assert(Accepts<cNamedList<cFlower>, cFlower>);
static_assert(!Accepts<cNamedList<cFlower>, cBug>, "a list of flowers takes no bugs");
static_assert(std::is_same_v<decltype(std::declval<cNamedList<cFlower>&>().Find("")), cFlower*>);

TEST(cNamedListTest, EntriesComeOutTyped) {
    cFlower rose("Rose", 5);
    cFlower lily("Lily", 6);
    cFlower daisy("Daisy", 21);
    cNamedList<cFlower> list;
    list.Add(&rose);
    list.Add(&lily);
    list.AddWithName(&daisy, "Aster");

    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], &daisy);
    EXPECT_EQ(list[1]->petals, 6);
    EXPECT_EQ(list.Find("Rose"), &rose);
    EXPECT_EQ(list.Find("Tulip"), nullptr);
    EXPECT_EQ(list.GetByKey(0)->petals, 21) << "largest key first";
    EXPECT_EQ(list.GetByKey(3), nullptr);

    rose.SetName("Zinnia");
    EXPECT_TRUE(list.Refile(&rose));
    EXPECT_EQ(list[2], &rose);
    list.Remove(&lily);
    EXPECT_EQ(list.GetCount(), 2);
    // The list is still a cSearchableArray for code that takes any named list.
    const cSearchableArray& plain = list;
    EXPECT_EQ(plain.Find("Aster"), &daisy);
}

}  // namespace
