// Tests of cAnimatedObject::LoadAnimation: the text converted into the cache and deleted, the cache
// read on later loads, the speed division and scale, the missing and unreadable cases, read-only
// folders and files and failed writes that keep the text, keys on the object itself, and animation
// numbers below 0.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>

#include "AnimationFixture.h"
#include "platform/Files.h"
#include "scene/cSkin.h"

namespace fs = std::filesystem;

namespace {

const char* const TEXT = "Data/Models/test/bend.oant";
const char* const CACHE = "Data/Models/test/bend.oan";

// The tests count on starting with the bend text on disk and no cache, so the first successful
// load of a test is the one that converts.
class cAnimatedObjectLoadAnimationTest : public AnimationFixture {
protected:
    void SetUp() override {
        AnimationFixture::SetUp();
        WriteText({});
    }
    void TearDown() override {
        // Both switches outlast the test that set them, so they are undone here even if it stopped
        // halfway. Write permission must be back before the base fixture tears down, and an error
        // from a missing folder is ignored.
        plat::SetWriteFailureForTesting(false);
        std::error_code ignored;
        fs::permissions("Data/Models/test", fs::perms::owner_all, fs::perm_options::add, ignored);
        AnimationFixture::TearDown();
    }
    // The bend animation, with extra lines after it.
    static void WriteText(const std::vector<std::string>& extra) {
        // Root gets a position and a rotation at frames 0 and 30, which pair up into two keys at 0
        // s and 2 s (30 / 15). Arm gets rotations alone, so its loop flag differs between text and
        // cache.
        std::vector<std::string> lines = {
            "*ROOT Root",          "*LOCALPOS 0 0 0 1", "*LOCALROT 0 0 0 0", "*LOCALPOS 30 0 0 1",
            "*LOCALROT 30 0 0 90", "*BONE Arm",         "*LOCALROT 0 0 0 0", "*LOCALROT 30 0 0 45",
        };
        lines.insert(lines.end(), extra.begin(), extra.end());
        WriteData("Models/test/bend.oant", lines);
    }
    // Loads into a new object; returns it.
    cAnimatedObject* Load(int n = 0, float speed = 1.0f, bool loop = true) {
        // A new object for each load means that its keys can come from this load alone, not from
        // an earlier one.
        cAnimatedObject* o = MakeObject();
        o->LoadAnimation(n, loop, speed, cString("test/bend"));
        return o;
    }
    // Every node's keys of track n.
    static std::vector<std::vector<float>> AllKeys(cAnimatedObject* o, int n = 0) {
        std::vector<std::vector<float>> all;
        for (int i = 0; i < o->GetNodeCount(); ++i) {
            all.push_back(Keys(o->GetNode(i), n));
        }
        return all;
    }
};

// The first load deletes the text, so the second has nothing but the cache to read. Equal keys
// from both show that the conversion loses nothing.
TEST_F(cAnimatedObjectLoadAnimationTest, TextBecomesTheCacheAndLoadsAlike) {
    cAnimatedObject* fromText = Load();
    EXPECT_FALSE(fs::exists(TEXT));
    EXPECT_TRUE(fs::exists(CACHE));
    EXPECT_TRUE(LogLines().empty());
    cAnimatedObject* fromCache = Load();
    EXPECT_EQ(AllKeys(fromCache), AllKeys(fromText));
    // Two keys of seven floats each: the time, three rotation values, three position values.
    EXPECT_EQ(Keys(fromText->GetNode(0), 0).size(), 14u);
    // Every node has track 0, the mesh's empty; from the cache each takes the loop flag.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(fromCache->GetNode(i)->HasTrack(0)) << i;
        EXPECT_TRUE(fromCache->GetNode(i)->GetTrack(0)->IsLoop()) << i;
    }
    EXPECT_FALSE(fromText->GetNode(1)->GetTrack(0)->IsLoop());  // rotation lines only
}

TEST_F(cAnimatedObjectLoadAnimationTest, TimesDivideBySpeedAndPositionsScale) {
    // This load at scale 1 and speed 1 gives the reference values and leaves the cache for the
    // loads below.
    const std::vector<float> plain = Keys(Load()->GetNode(0), 0);  // converts
    cAnimatedObject* o = MakeObject();
    o->SetScale(2.0f);
    o->LoadAnimation(3, true, 2.0f, cString("test/bend"));
    const std::vector<float> keys = Keys(o->GetNode(0), 3);
    ASSERT_EQ(keys.size(), 14u);
    EXPECT_EQ(keys[7], 1.0f);  // frame 30 at speed 2
    // Index 13 is the z position of the second key: 1 in the text, 2 after the scale of 2.
    EXPECT_EQ(keys[13], 2.0f * plain[13]);
    // The cache keeps times and positions as they were.
    EXPECT_EQ(Keys(Load()->GetNode(0), 0), plain);
    // A speed so large that every time becomes 0: the keys meet, and the pose stays defined.
    cAnimatedObject* fast = Load(0, std::numeric_limits<float>::infinity());
    // The second key's time is 2 / infinity = 0, the same as the first. Blending over a span of 0
    // could give NaN, which equals nothing and would fail the position check.
    cAnimationTrack* track = fast->GetNode(0)->GetTrack(0);
    EXPECT_EQ(track->GetKey(1).time, 0.0f);
    track->Play(0.0f);
    EXPECT_EQ(track->GetPosition().y, plain[5]);
    // Speed 0 or below leaves the times, with one level-2 line.
    for (float speed : {0.0f, -1.0f}) {
        // Clearing the log in each round ties the count of 1 to this speed.
        log.Clear();
        EXPECT_EQ(Keys(Load(0, speed)->GetNode(0), 0), plain) << speed;
        EXPECT_EQ(CountLogged(LOG_MISSING, "keeps its key times"), 1) << speed;
    }
}

// Converting a damaged text would delete it and leave a cache with the damage built in. The load
// therefore uses the keys it can read, but must leave the text byte for byte and write no cache.
TEST_F(cAnimatedObjectLoadAnimationTest, ATextCutShortLoadsAsFarAsItGoesAndStays) {
    WriteText({});
    const std::string whole = ReadBytes(TEXT);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a key line of two values", whole + "*LOCALROT 45 0\r\n"},
        {"a last line without its line end", whole.substr(0, whole.size() - 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        WriteBytes(TEXT, c.text);
        cAnimatedObject* o = Load();
        EXPECT_EQ(Keys(o->GetNode(0), 0).size(), 14u);
        EXPECT_EQ(ReadBytes(TEXT), c.text);
        EXPECT_FALSE(fs::exists(CACHE));
        EXPECT_EQ(CountLogged(LOG_MISSING, "Animation text 'test/bend' is cut short"), 1);
    }
}

// A failed load still creates the numbered track on each node, without keys, so code that asks for
// the track afterwards finds one.
TEST_F(cAnimatedObjectLoadAnimationTest, MissingOrUnreadableLeavesEmptyTracks) {
    cAnimatedObject* o = MakeObject();
    o->LoadAnimation(1, true, 1.0f, cString("test/none"));
    EXPECT_EQ(CountLogged(LOG_REFUSED, "Cannot find animation 'test/none'."), 1);
    for (int i = 0; i < o->GetNodeCount(); ++i) {
        EXPECT_TRUE(o->GetNode(i)->HasTrack(1));
        EXPECT_EQ(o->GetNode(i)->GetTrack(1)->GetKeyCount(), 0);
    }
    Load();  // converts
    std::string cache = ReadBytes(CACHE);
    // One missing byte is enough to refuse the whole cache. The text went with the conversion, so
    // there is nothing to fall back on and the track stays empty.
    cache.resize(cache.size() - 1);
    WriteBytes(CACHE, cache);
    log.Clear();
    o = Load();
    EXPECT_EQ(CountLogged(LOG_REFUSED, "Cannot read animation cache 'test/bend'."), 1);
    EXPECT_EQ(o->GetNode(0)->GetTrack(0)->GetKeyCount(), 0);
}

TEST_F(cAnimatedObjectLoadAnimationTest, ReadOnlyFolderOrFileKeepsTheText) {
    const std::vector<std::vector<float>> expected = AllKeys(Load());
    // Without this, the cache from the reference load would still exist, and the checks that none
    // was written would fail.
    fs::remove(CACHE);
    struct Case {
        const char* what;
        const char* path;
    };
    // Write protection on either the folder or the text file alone must stop the conversion.
    for (const Case& c : {Case{"folder", "Data/Models/test"}, Case{"text file", TEXT}}) {
        SCOPED_TRACE(c.what);
        WriteText({});
        fs::permissions(c.path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        // The second run shows that the first changed nothing on disk: the text is read again,
        // with the same keys and the same single message.
        for (int run = 0; run < 2; ++run) {
            log.Clear();
            EXPECT_EQ(AllKeys(Load()), expected);
            EXPECT_TRUE(fs::exists(TEXT));
            EXPECT_FALSE(fs::exists(CACHE));
            EXPECT_EQ(LogLines().size(), 1u);
            EXPECT_EQ(
                CountLogged(LOG_MISSING,
                            "Cannot write animation cache 'test/bend'. Read-only: the text animation stays."),
                1);
        }
        // The next case rewrites the text, which needs the write permission back. TearDown
        // restores the folder's permission but not the file's.
        fs::permissions(c.path, fs::perms::owner_write, fs::perm_options::add);
    }
}

// Unlike the read-only case, this failure is logged as an error. The keys still arrive, since they
// come from the text and not from the cache.
TEST_F(cAnimatedObjectLoadAnimationTest, FailedWriteKeepsTheTextAndNoCache) {
    plat::SetWriteFailureForTesting(true);
    const std::vector<std::vector<float>> expected = AllKeys(Load());
    EXPECT_EQ(CountLogged(LOG_ERROR, "Cannot write animation cache 'test/bend'. The text animation stays."),
              1);
    EXPECT_TRUE(fs::exists(TEXT));
    EXPECT_FALSE(fs::exists(CACHE));
    // The text alone: no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator("Data/Models/test"), fs::directory_iterator()), 1);
    plat::SetWriteFailureForTesting(false);
    // With writes working again, this load converts and deletes the text, and the one after it
    // reads the cache.
    EXPECT_EQ(AllKeys(Load()), expected);
    EXPECT_FALSE(fs::exists(TEXT));
    EXPECT_EQ(AllKeys(Load()), expected);
}

TEST_F(cAnimatedObjectLoadAnimationTest, KeysOnTheObjectKeepTheText) {
    // The extra lines select the object itself. Frame 30 becomes 2 s and x = 1 becomes -1, as the
    // reader turns positions into the engine's axes.
    WriteText({"*ROOT Object", "*LOCALPOS 30 1 0 0"});
    for (int run = 0; run < 2; ++run) {
        log.Clear();
        cAnimatedObject* o = MakeObject();
        o->SetScale(2.0f);
        o->LoadAnimation(0, true, 2.0f, cString("test/bend"));
        // Not divided or scaled: the object is not in its own node list.
        EXPECT_EQ(Keys(o, 0), (std::vector<float>{2.0f, 0, 0, 0, -1, 0, 0}));
        // Root is in the node list, so its second key is divided by the speed: 2 s / 2 = 1 s.
        EXPECT_EQ(Keys(o->GetNode(0), 0)[7], 1.0f);
        EXPECT_TRUE(fs::exists(TEXT));
        EXPECT_TRUE(fs::exists(CACHE));
        // The cache has records for listed nodes only, so the object's own keys live in the text
        // alone. The second run finds both files and must still read the text to get them.
        EXPECT_EQ(CountLogged(LOG_MISSING, "Keeping animation text 'test/bend'"), 1);
    }
}

// The number is refused before any file is converted, so the text stays, no cache appears and no
// node gains a track.
TEST_F(cAnimatedObjectLoadAnimationTest, NegativeNumberLoadsNothing) {
    cAnimatedObject* o = Load(-1);
    EXPECT_EQ(CountLogged(LOG_REFUSED, "Refused animation number -1 of 'test/bend'."), 1);
    EXPECT_TRUE(fs::exists(TEXT));
    EXPECT_FALSE(fs::exists(CACHE));
    for (int i = 0; i < o->GetNodeCount(); ++i) {
        EXPECT_EQ(o->GetNode(i)->GetTrackCount(), 0);
    }
}

TEST_F(cAnimatedObjectLoadAnimationTest, KeysScaleWithTheLoadedModelAndDeformItsSkin) {
    // A bone at the origin and a mesh whose one vertex follows it wholly, loaded at scale 2.
    WriteData("Models/test/arm.o3dt", {"*ROOT Root", "*PARENT Scene_Root", "*MESH Skin", "*PARENT Scene_Root",
                                       "*VERTICES 1", "0 0 1", "*DEFORMERS", "Root", "*WEIGHTS", "1"});
    WriteData("Models/test/slide.oant", {"*ROOT Root", "*LOCALPOS 0 0 0 0", "*LOCALPOS 15 1 0 0"});
    cAnimatedObject* o = objects.emplace_back(NEW cAnimatedObject());
    o->LoadModel(2.0f, 0xFFFFFFFFu, cString("test/arm"));
    o->LoadAnimation(0, false, 1.0f, cString("test/slide"));
    ASSERT_EQ(o->GetNodeCount(), 2);
    // Frame 15 is 1 s, and x = 1 is negated and then doubled by the model's scale, giving -2.
    EXPECT_EQ(Keys(o->GetNode(0), 0), (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, -2, 0, 0}));
    cSkin* skin = cAnimatedObject::GetSkin(o->GetNode(1));
    ASSERT_NE(skin, nullptr);
    float before[3];
    // The position is saved before the animation runs, so the checks below measure the movement
    // and do not depend on where loading put the vertex.
    std::memcpy(before, skin->GetVertexData(), sizeof before);
    o->PlayAnimation(0);
    // One second reaches the last key, and the track does not loop, so it cannot wrap to the
    // start. Root then stands at x = -2, and the vertex, with its full weight on Root, moves by
    // the same amount.
    o->Update(1.0f, 1.0f);
    o->UpdateTransform(cMatrix(), true);
    float after[3];
    std::memcpy(after, skin->GetVertexData(), sizeof after);
    EXPECT_FLOAT_EQ(after[0], before[0] - 2.0f);
    EXPECT_FLOAT_EQ(after[1], before[1]);
    EXPECT_FLOAT_EQ(after[2], before[2]);
}

}  // namespace
