// Tests of the text animation reader: node selection in the object's subtree, key halves at
// frame / 15 seconds turned into the engine's axes, the loop flag from position lines only, keys on
// the object itself reported, and lines that must be ignored or refused.
#include "scene/cAnimationText.h"

#include "AnimationFixture.h"

namespace {

class cAnimationTextTest : public AnimationFixture {
protected:
    bool Read(const std::vector<std::string>& lines, int n = 0, bool loop = true) {
        const std::string text = JoinLines(lines);
        return cAnimationText::Read(*object, n, loop, reinterpret_cast<const uint8_t*>(text.data()),
                                    static_cast<int>(text.size()));
    }
    cBone* Node(const char* name) { return object->FindNode(cString(name)); }
};

constexpr float DEGREE = 3.14159274f / 180.0f;

TEST_F(cAnimationTextTest, KeysGoToTheSelectedNodesTrack) {
    EXPECT_FALSE(Read(
        {
            "*LOCALPOS 0 9 9 9",  // no node selected yet
            "*ROOT Root", "*LOCALPOS 0 1 2 3", "*LOCALROT 0 10 20 30", "*LOCALPOS 30 -4 5 6",
            "*LOCALROT 30 0 0 0", "not a key line", "*NEUTRALPOS 7 7 7", "*BONE Ghost",
            "*LOCALPOS 0 9 9 9",  // a name no module has
            "*BONE Arm",
            "*LOCALROT 15 90",  // short line: missing values are 0
        },
        2));
    cBone* root = Node("Root");
    EXPECT_FALSE(root->HasTrack(0));
    EXPECT_FALSE(root->HasTrack(1));
    ASSERT_TRUE(root->HasTrack(2));
    const std::vector<float> expected = {
        0.0f,
        10 * DEGREE,
        -20 * DEGREE,
        -30 * DEGREE,
        -1,
        2,
        3,  // frame 0
        2.0f,
        0,
        0,
        0,
        4,
        5,
        6,  // frame 30 is 2 s
    };
    const std::vector<float> keys = Keys(root, 2);
    ASSERT_EQ(keys.size(), expected.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_FLOAT_EQ(keys[i], expected[i]) << i;
    }
    EXPECT_TRUE(root->GetTrack(2)->IsLoop());
    // Rotation lines alone leave the loop flag off; the other half of the key is 0.
    cBone* arm = Node("Arm");
    EXPECT_EQ(Keys(arm, 2), (std::vector<float>{1.0f, 90 * DEGREE, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(arm->GetTrack(2)->IsLoop());
    EXPECT_FALSE(Node("Skin")->HasTrack(2));
}

TEST_F(cAnimationTextTest, ReadingAgainReplacesHalvesAndInsertsInTimeOrder) {
    Read({"*BONE Arm", "*LOCALPOS 0 1 0 0", "*LOCALROT 0 90 0 0", "*LOCALPOS 30 2 0 0"});
    Read({"*BONE Arm", "*LOCALPOS 0 5 0 0", "*LOCALPOS 15 6 0 0"});
    const std::vector<float> keys = Keys(Node("Arm"), 0);
    ASSERT_EQ(keys.size(), 21u);
    EXPECT_EQ(keys[0], 0.0f);
    EXPECT_EQ(keys[4], -5.0f);              // position replaced
    EXPECT_FLOAT_EQ(keys[1], 90 * DEGREE);  // rotation kept
    EXPECT_EQ(keys[7], 1.0f);               // inserted between 0 and 2 s
    EXPECT_EQ(keys[14], 2.0f);
}

TEST_F(cAnimationTextTest, KeysOnTheObjectItselfAreReported) {
    EXPECT_TRUE(Read({"*ROOT Object", "*LOCALPOS 15 1 0 0"}));
    EXPECT_EQ(Keys(object, 0), (std::vector<float>{1.0f, 0, 0, 0, -1, 0, 0}));
    EXPECT_FALSE(Read({"*ROOT Root", "*LOCALPOS 15 1 0 0"}));
}

TEST_F(cAnimationTextTest, RefusesFramesPastTheFloatRangeAndNegativeNumbers) {
    EXPECT_FALSE(Read({"*ROOT Root", "*LOCALPOS 1e39 1 2 3", "*LOCALPOS -1e39 1 2 3", "*LOCALPOS 3 1 2 3"}));
    EXPECT_EQ(Keys(Node("Root"), 0), (std::vector<float>{0.2f, 0, 0, 0, -1, 2, 3}));
    EXPECT_EQ(CountLogged(LOG_REFUSED, "Refused key time '1e39' of 'Root'."), 1);
    // A negative animation number addresses no track.
    Read({"*ROOT Root", "*LOCALPOS 3 1 2 3"}, -1);
    EXPECT_EQ(Node("Root")->GetTrackCount(), 1);
}

}  // namespace
