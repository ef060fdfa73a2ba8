// Tests of the model cache in memory: a cache read builds what the text read built (nodes, tree
// order, meshes, weights, deformers), and every malformed cache, cut anywhere or with a count,
// length or index out of range, is refused with its line and leaves the object empty.
#include "scene/cModelCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModelDump.h"
#include "scene/ModelFiles.h"
#include "scene/ObjectFixture.h"
#include "scene/cAnimatedObject.h"
#include "scene/cModelText.h"
#include "scene/cSkin.h"

namespace {

class cModelCacheTest : public ObjectFixture {
protected:
    // The cache bytes of a text model, and the dump of the text load once finished.
    std::vector<uint8_t> CacheOf(const std::string& text, std::string* dump = nullptr) {
        cAnimatedObject source;
        source.SetName("Object");
        cModelText::Read(source, reinterpret_cast<const uint8_t*>(text.data()), int(text.size()));
        cArray<uint8_t> bytes;
        cModelCache::Write(source, bytes);
        std::vector<uint8_t> result(bytes.GetData(), bytes.GetData() + bytes.GetCount());
        bytes.Free();
        if (dump) {
            cModelText::Finish(source, 1.0f, 0xFFFFFFFFu);
            DumpModel(source, *dump);
        }
        source.Clear();
        return result;
    }
    bool ReadCache(const std::vector<uint8_t>& bytes) {
        return cModelCache::Read(*object, bytes.data(), int(bytes.size()), "small");
    }
    std::string FinishedDump() {
        cModelText::Finish(*object, 1.0f, 0xFFFFFFFFu);
        std::string dump;
        DumpModel(*object, dump);
        return dump;
    }
    int CountLines(const std::string& part) const {
        int count = 0;
        for (const std::string& line : log.Lines()) {
            count += line.find(part) != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

TEST_F(cModelCacheTest, CacheReadBuildsWhatTheTextReadBuilt) {
    std::string textDump;
    const std::vector<uint8_t> bytes = CacheOf(SmallModelText(), &textDump);
    ASSERT_TRUE(ReadCache(bytes));
    EXPECT_EQ(FinishedDump(), textDump);

    // The tree of the text load: the bone Root before the mesh Body below the object, though the
    // file and the cache list Body first; the second N renamed N1.
    ASSERT_EQ(object->GetChildCount(), 2);
    EXPECT_EQ(object->GetChildren().GetByKey(0), object->GetNode(1));
    EXPECT_EQ(object->GetChildren().GetByKey(1), object->GetNode(0));
    EXPECT_EQ(object->GetNode(3)->GetName(), cString("N1"));
    // Clusters 0 and Empty hold no triangle: two groups, named after Leaf and Stem.
    cSkin* skin = cAnimatedObject::GetSkin(object->GetNode(0));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetGroupCount(), 2);
    EXPECT_EQ(skin->GetGroupName(0), cString("Leaf"));
    EXPECT_EQ(skin->GetGroupName(1), cString("Stem"));
    // The deformer no node has stays a null entry.
    ASSERT_EQ(skin->GetDeformerCount(), 3);
    EXPECT_EQ(skin->GetDeformer(1), object->GetNode(2));
    EXPECT_EQ(skin->GetDeformer(2), nullptr);
    EXPECT_EQ(CountLines("Cannot read model cache"), 0);
}

TEST_F(cModelCacheTest, SmallestModelsReadBackWithoutSpareBytes) {
    const std::vector<std::string> models = {
        "",
        JoinLines({"*ROOT A", "*PARENT Scene_Root", "*BONE B", "*PARENT A", "*BONE C", "*PARENT B"}),
        JoinLines({"*MESH M", "*PARENT Scene_Root", "*VERTICES 1", "0 0 0"}),
    };
    for (const std::string& text : models) {
        SCOPED_TRACE(text);
        object->Clear();
        std::string textDump;
        ASSERT_TRUE(ReadCache(CacheOf(text, &textDump)));
        EXPECT_EQ(FinishedDump(), textDump);
    }
}

TEST_F(cModelCacheTest, CacheHoldsTheUnscaledUntintedModel) {
    // Written from the read model, before the finish: a later load may scale and tint it anew.
    const std::string text = SmallModelText();
    cModelText::Read(*object, reinterpret_cast<const uint8_t*>(text.data()), int(text.size()));
    cArray<uint8_t> before;
    cModelCache::Write(*object, before);
    cModelText::Finish(*object, 2.0f, 0xFF00FF00u);
    object->Clear();
    const std::vector<uint8_t> bytes(before.GetData(), before.GetData() + before.GetCount());
    before.Free();
    EXPECT_EQ(bytes, CacheOf(text));
}

TEST_F(cModelCacheTest, LongGroupNamesAreCutToTheirField) {
    const std::string longName(200, 'g');
    const std::string text = JoinLines({"*MESH M", "*PARENT Scene_Root", "*VERTICES 3", "0 0 0", "1 0 0",
                                        "0 1 0", "*INDICES 1", "0 1 2", "*CLUSTER " + longName, "0"});
    ASSERT_TRUE(ReadCache(CacheOf(text)));
    cSkin* skin = cAnimatedObject::GetSkin(object->GetNode(0));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(std::string(skin->GetGroupName(0).GetText()), longName.substr(0, cModelCache::NAME_FIELD - 1));
}

// The smallest skinned model: a bone R and a mesh M below it, one triangle, weights on R.
const std::string kTiny =
    JoinLines({"*ROOT R", "*PARENT Scene_Root", "*MESH M", "*PARENT R", "*VERTICES 3", "0 0 0", "1 0 0",
               "0 1 0", "*INDICES 1", "0 1 2", "*DEFORMERS", "R", "*WEIGHTS", "1", "1", "1"});
// Its layout: node count; R (name length, name, matrix, parent, has mesh); M (name length, name,
// matrix, parent, has mesh, vertex count, vertices, group count, index count, indices, group name,
// texture name, skinned, source vertices); then the deformer records of R and M.
constexpr int R_NAME_LENGTH = 4;
constexpr int M_PARENT = 4 + 4 + 1 + 64 + 4 + 4 + 4 + 1 + 64;
constexpr int M_VERTEX_COUNT = M_PARENT + 8;
constexpr int M_GROUP_COUNT = M_VERTEX_COUNT + 4 + 3 * 36;
constexpr int M_INDEX_COUNT = M_GROUP_COUNT + 4;
constexpr int M_INDICES = M_INDEX_COUNT + 4;
constexpr int M_GROUP_NAME = M_INDICES + 6;
constexpr int M_TEXTURE_NAME = M_GROUP_NAME + 128;
constexpr int M_SKINNED = M_TEXTURE_NAME + 128;
constexpr int M_FIRST_INFLUENCE = M_SKINNED + 4 + 24;
constexpr int R_DEFORMERS = M_SKINNED + 4 + 3 * 56;
constexpr int M_DEFORMERS = R_DEFORMERS + 4;
constexpr int TINY_SIZE = M_DEFORMERS + 8;

void PutInt(std::vector<uint8_t>& bytes, int at, int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

TEST_F(cModelCacheTest, TheTinyCacheHasTheLayoutTheFaultsAssume) {
    const std::vector<uint8_t> bytes = CacheOf(kTiny);
    ASSERT_EQ(int(bytes.size()), TINY_SIZE);
    int32_t value;
    std::memcpy(&value, bytes.data() + M_PARENT, 4);
    EXPECT_EQ(value, 0);
    std::memcpy(&value, bytes.data() + M_DEFORMERS, 4);
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(ReadCache(bytes));
    EXPECT_EQ(object->GetNodeCount(), 2);
}

TEST_F(cModelCacheTest, MalformedCachesAreRefusedAndLeaveTheObjectEmpty) {
    struct Fault {
        const char* what;
        int at;
        int32_t value;
    };
    const Fault faults[] = {
        {"node count beyond the bytes", 0, 1000000},
        {"negative node count", 0, -1},
        {"name length beyond the bytes", R_NAME_LENGTH, 100000},
        {"negative name length", R_NAME_LENGTH, -5},
        {"parent is the node itself", M_PARENT, 1},
        {"parent not read yet", M_PARENT, 7},
        {"parent below -1", M_PARENT, -2},
        {"vertex count beyond the bytes", M_VERTEX_COUNT, 1 << 24},
        {"negative vertex count", M_VERTEX_COUNT, -3},
        {"group count beyond the bytes", M_GROUP_COUNT, 5000},
        {"index count beyond the bytes", M_INDEX_COUNT, 1 << 20},
        {"index at the vertex count", M_INDICES, 3},
        {"influence beyond the deformer list", M_FIRST_INFLUENCE, 1},
        {"influence below -1", M_FIRST_INFLUENCE, -7},
        {"deformers on a bone", R_DEFORMERS, 1},
        {"deformer count beyond the bytes", M_DEFORMERS, 1000},
        {"deformer index beyond the nodes", M_DEFORMERS + 4, 2},
        {"deformer index below -1", M_DEFORMERS + 4, -2},
    };
    const std::vector<uint8_t> good = CacheOf(kTiny);
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        log.Clear();
        std::vector<uint8_t> bytes = good;
        PutInt(bytes, fault.at, fault.value);
        EXPECT_FALSE(ReadCache(bytes));
        EXPECT_EQ(CountLines("Cannot read model cache 'small'."), 1);
        EXPECT_EQ(object->GetNodeCount(), 0);
        EXPECT_EQ(object->GetChildCount(), 0);
        EXPECT_FALSE(object->IsSaveable());
        cModelText::Finish(*object, 1.0f, 0xFFFFFFFFu);  // runs on the empty object
    }
    // A node name with a zero byte in it: the writer never writes one.
    {
        log.Clear();
        std::vector<uint8_t> bytes = good;
        bytes[R_NAME_LENGTH + 4] = 0;
        EXPECT_FALSE(ReadCache(bytes));
        EXPECT_EQ(CountLines("Cannot read model cache 'small'."), 1);
    }
    // Names that fill their whole field leave no terminator.
    for (const int at : {M_GROUP_NAME, M_TEXTURE_NAME}) {
        log.Clear();
        std::vector<uint8_t> bytes = good;
        std::memset(bytes.data() + at, 'x', 128);
        EXPECT_FALSE(ReadCache(bytes)) << at;
        EXPECT_EQ(CountLines("Cannot read model cache 'small'."), 1);
        EXPECT_EQ(object->GetNodeCount(), 0);
    }
}

TEST_F(cModelCacheTest, ACacheCutAnywhereIsRefused) {
    const std::vector<uint8_t> good = CacheOf(kTiny);
    for (size_t size = 0; size < good.size(); ++size) {
        log.Clear();
        const std::vector<uint8_t> bytes(good.begin(), good.begin() + long(size));
        ASSERT_FALSE(ReadCache(bytes)) << size;
        ASSERT_EQ(CountLines("Cannot read model cache 'small'."), 1) << size;
        ASSERT_EQ(object->GetNodeCount(), 0) << size;
    }
    EXPECT_TRUE(ReadCache(good));
}

}  // namespace
