// Tests of the animation cache: the byte layout, a round trip through the reader with the loop
// flag from the call, fewer records than nodes, and caches that must be refused whole (bad counts,
// times not finite or not ascending, a cache cut at any byte).
#include "scene/cAnimationCache.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "AnimationFixture.h"
#include "scene/cAnimationText.h"

namespace {

class cAnimationCacheTest : public AnimationFixture {
protected:
    void SetUp() override {
        AnimationFixture::SetUp();
        const std::string text = JoinLines({
            "*ROOT Root",
            "*LOCALPOS 0 1 2 3",
            "*LOCALROT 0 0 0 90",
            "*LOCALPOS 15 4 5 6",
            "*LOCALROT 15 0 0 0",
            "*BONE Arm",
            "*LOCALROT 30 45 0 0",
        });
        cAnimationText::Read(*object, 1, false, reinterpret_cast<const uint8_t*>(text.data()),
                             static_cast<int>(text.size()));
        cAnimationCache::Write(*object, 1, bytes);
    }
    std::vector<uint8_t> Bytes() const {
        return std::vector<uint8_t>(bytes.GetData(), bytes.GetData() + bytes.GetCount());
    }
    static bool Read(cAnimatedObject* target, const std::vector<uint8_t>& data, bool loop = true) {
        return cAnimationCache::Read(*target, 1, loop, data.data(), static_cast<int>(data.size()));
    }
    static void PutFloat(std::vector<uint8_t>& data, size_t at, float value) {
        std::memcpy(&data[at], &value, 4);
    }
    static void PutInt(std::vector<uint8_t>& data, size_t at, int32_t value) {
        std::memcpy(&data[at], &value, 4);
    }

    cArray<uint8_t> bytes;
};

// Offsets in the cache of the fixture: node count, Root's count and two keys, Arm's count and one
// key, Skin's count.
constexpr size_t ROOT_KEYS = 8;
constexpr size_t ARM_COUNT = ROOT_KEYS + 2 * 28;
constexpr size_t SKIN_COUNT = ARM_COUNT + 4 + 28;

TEST_F(cAnimationCacheTest, LayoutIsCountsAndSevenFloatKeys) {
    const std::vector<uint8_t> data = Bytes();
    ASSERT_EQ(data.size(), SKIN_COUNT + 4);
    const uint8_t head[] = {3, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(std::memcmp(data.data(), head, sizeof(head)), 0);
    float key[7];
    std::memcpy(key, &data[ROOT_KEYS + 28], sizeof(key));
    EXPECT_EQ(key[0], 1.0f);
    EXPECT_EQ(key[4], -4.0f);
    EXPECT_EQ(key[6], 6.0f);
    int32_t count;
    std::memcpy(&count, &data[ARM_COUNT], 4);
    EXPECT_EQ(count, 1);
    std::memcpy(&count, &data[SKIN_COUNT], 4);
    EXPECT_EQ(count, 0);
}

TEST_F(cAnimationCacheTest, RoundTripGivesTheSameKeysAndTheCallsLoopFlag) {
    cAnimatedObject* copy = MakeObject();
    ASSERT_TRUE(Read(copy, Bytes()));
    for (int i = 0; i < object->GetNodeCount(); ++i) {
        EXPECT_EQ(Keys(copy->GetNode(i), 1), Keys(object->GetNode(i), 1)) << i;
        // From the cache every node takes the loop flag, also Arm with rotation keys only.
        EXPECT_TRUE(copy->GetNode(i)->GetTrack(1)->IsLoop()) << i;
    }
    EXPECT_FALSE(object->FindNode(cString("Arm"))->GetTrack(1)->IsLoop());
    // The keys replace what the track held, and the track plays them.
    ASSERT_TRUE(Read(copy, Bytes(), false));
    cAnimationTrack* root = copy->GetNode(0)->GetTrack(1);
    EXPECT_EQ(root->GetKeyCount(), 2);
    root->Play(0.5f);
    EXPECT_FLOAT_EQ(root->GetPosition().x, -2.5f);
}

TEST_F(cAnimationCacheTest, FewerRecordsThanNodesLeaveTheRestAlone) {
    std::vector<uint8_t> data = Bytes();
    PutInt(data, 0, 1);
    data.resize(ARM_COUNT);
    cAnimatedObject* copy = MakeObject();
    ASSERT_TRUE(Read(copy, data));
    EXPECT_EQ(Keys(copy->GetNode(0), 1).size(), 14u);
    EXPECT_FALSE(copy->GetNode(1)->HasTrack(1));
    // More records than nodes: only as many as there are nodes are read.
    data = Bytes();
    PutInt(data, 0, 1000);
    EXPECT_TRUE(Read(copy, data));
}

TEST_F(cAnimationCacheTest, MalformedCachesAreRefusedWhole) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        size_t at;
        bool isFloat;
        float value;    // put as a float
        int32_t count;  // put as an integer
    };
    const Case cases[] = {
        {"negative node count", 0, false, 0, -1},
        {"negative key count", 4, false, 0, -1},
        {"key count beyond the bytes", ARM_COUNT, false, 0, 2},
        {"huge key count", 4, false, 0, 0x7FFFFFFF},
        {"NaN time", ROOT_KEYS, true, nan, 0},
        {"infinite time", ROOT_KEYS + 28, true, inf, 0},
        {"equal times", ROOT_KEYS + 28, true, 0.0f, 0},
        {"descending times", ROOT_KEYS + 28, true, -1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> data = Bytes();
        if (c.isFloat) {
            PutFloat(data, c.at, c.value);
        } else {
            PutInt(data, c.at, c.count);
        }
        cAnimatedObject* copy = MakeObject();
        EXPECT_FALSE(Read(copy, data));
        // Refused before any track changed.
        for (int i = 0; i < copy->GetNodeCount(); ++i) {
            EXPECT_FALSE(copy->GetNode(i)->HasTrack(1));
        }
    }
    // Cut at every byte offset: each shorter cache is refused.
    const std::vector<uint8_t> whole = Bytes();
    cAnimatedObject* copy = MakeObject();
    for (size_t size = 0; size < whole.size(); ++size) {
        EXPECT_FALSE(Read(copy, std::vector<uint8_t>(whole.begin(), whole.begin() + size))) << size;
    }
    EXPECT_FALSE(copy->GetNode(0)->HasTrack(1));
    EXPECT_FALSE(cAnimationCache::Read(*copy, 1, true, nullptr, 8));
}

}  // namespace
