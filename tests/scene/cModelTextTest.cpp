// Tests of the text model reader: axes turned while reading, clusters into named groups, colour
// rows, the tree with sibling renames and bone-before-mesh order, deformers, the finish's scale and
// tint, and a table of malformed files that must neither crash nor build a broken model.
#include "scene/cModelText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "scene/ObjectFixture.h"
#include "scene/cAnimatedObject.h"
#include "scene/cSkin.h"

namespace {

// The line end follows the last line too, so a joined text is complete as it stands. The cut-short
// case further down relies on this and drops exactly two characters.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

class cModelTextTest : public ObjectFixture {
protected:
    // Passes the bytes with their length, so an empty text or one with null bytes reaches the
    // reader as it is. The result says whether the text was complete, which most tests here leave
    // unread.
    bool Read(const std::string& text) {
        return cModelText::Read(*object, reinterpret_cast<const uint8_t*>(text.data()),
                                static_cast<int>(text.size()));
    }
    // Matches a part of a line, so a case can name just the words it cares about. Lines stay in
    // the log until it is cleared, hence a loop over several texts must clear it before each read.
    bool Logged(const std::string& part) const {
        for (const std::string& line : log.Lines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // The index is multiplied by the stride in bytes before the cast to floats. In the returned
    // record floats 0 to 2 are the position and floats 7 and 8 the texture coordinates.
    static const float* Vertex(cSkin* skin, int i) {
        return reinterpret_cast<const float*>(skin->GetVertexData() + i * skin->GetStride());
    }
    static uint32_t Colour(cSkin* skin, int i) {
        uint32_t colour;
        // The colour is four packed bytes between floats. Copying them out avoids reading the
        // buffer through a pointer of another type.
        std::memcpy(&colour, skin->GetVertexData() + i * skin->GetStride() + cSkin::COLOUR_OFFSET, 4);
        return colour;
    }
    // Reads sixteen-bit indices, so it suits only groups small enough to be stored that way. The
    // copy lets a whole group be compared with a list.
    static std::vector<uint16_t> Indices(cSkin* skin, int g) {
        const uint16_t* p = reinterpret_cast<const uint16_t*>(skin->GetIndexData(g));
        return std::vector<uint16_t>(p, p + skin->GetIndexCount(g));
    }
    // The weight of a deformer on a source vertex, whichever slot holds it.
    static float WeightOf(const cSkinSourceVertex& v, int deformer) {
        // Starts at zero and adds up, so a deformer found in no slot gives 0 and one found in two
        // slots gives their sum.
        float weight = 0.0f;
        for (const cSkinSourceVertex::cInfluence& influence : v.influences) {
            if (influence.deformer == deformer) {
                weight += influence.weight;
            }
        }
        return weight;
    }
};

// Nodes are numbered in file order: Root 0, the two bones called N 1 and 2, Body 3. The rows below
// a cluster are triangle numbers, so Leaf takes triangle 1, Stem takes 2 and 3, and triangle 0
// stays in the unnamed group. Colour, uv and weight rows are fewer than the four vertices on
// purpose, to show what the remaining vertices get.
const std::string kModel = Join({
    "*ROOT Root",
    "*NEUTRALPOS 1 2 3",
    "*PARENT Scene_Root",
    "*BONE N",
    "*NEUTRALROT 0 90 0",
    "*PARENT Root",
    "*BONE N",
    "*PARENT Root",
    "*MESH Body",
    "*PARENT Scene_Root",
    "*VERTICES 4",
    "1 0 0",
    "0 1 0",
    "0 0 1",
    "2 2 2",
    "*VERTEXCOLORS",
    "0 0 0 0",
    "255 0 0 255",
    "*UVS",
    "0.25 0.25",
    "*INDICES 4",
    "0 1 2",
    "1 2 3",
    "0 2 3",
    "0 1 3",
    "*CLUSTER Leaf",
    "1",
    "*CLUSTER Empty",
    "*CLUSTER Stem",
    "2",
    "3",
    "*TEXTURE C:\\art\\leaf_0001.tga",
    "*DEFORMERS",
    "Root",
    "Ghost",
    "*WEIGHTS",
    "1 0",
    "0.5",
});

TEST_F(cModelTextTest, ReadsNodesMeshesAndTree) {
    Read(kModel);
    ASSERT_EQ(object->GetNodeCount(), 4);
    cBone* root = object->GetNode(0);
    EXPECT_EQ(root->GetParent(), object);
    // Reading mirrors the x axis and leaves the others, so the file's 1 2 3 arrives as -1 2 3.
    EXPECT_EQ(root->GetLocalMatrix().GetTranslation().x, -1.0f);
    EXPECT_EQ(root->GetLocalMatrix().GetTranslation().z, 3.0f);
    // Two siblings of one name: the second is renamed; both hang below Root.
    EXPECT_EQ(object->GetNode(1)->GetName(), cString("N"));
    EXPECT_EQ(object->GetNode(2)->GetName(), cString("N1"));
    EXPECT_EQ(object->GetNode(2)->GetParent(), root);
    // A turn of 90 degrees about y in the file is -90 in the engine: x axis goes to +z.
    EXPECT_NEAR(object->GetNode(1)->GetLocalMatrix().m[2], 1.0f, 1e-6f);

    // Bones precede meshes in key order below the object.
    ASSERT_EQ(object->GetChildren().GetCount(), 2);
    EXPECT_EQ(object->GetChildren().GetByKey(0), root);

    cSkin* skin = cAnimatedObject::GetSkin(object->GetNode(3));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetVertexCount(), 4);
    EXPECT_EQ(Vertex(skin, 0)[0], -1.0f);
    EXPECT_EQ(Vertex(skin, 0)[7], 0.25f);
    // The second texture coordinate is flipped while reading: 1 - 0.25 = 0.75. The first one,
    // float 7, is kept.
    EXPECT_EQ(Vertex(skin, 0)[8], 0.75f);
    EXPECT_EQ(Colour(skin, 0), 0xFFFFFFFFu);  // four zeros
    // The file lists red, green, blue, alpha, while the packed value has alpha in the top byte and
    // then red, so 255 0 0 255 becomes FF FF 00 00.
    EXPECT_EQ(Colour(skin, 1), 0xFFFF0000u);
    EXPECT_EQ(Colour(skin, 2), 0xFFFFFFFFu);  // no colour row

    // Clusters 0, 1, 2 (empty) and 3: three groups, the empty one reused by Stem.
    ASSERT_EQ(skin->GetGroupCount(), 3);
    EXPECT_EQ(skin->GetGroupName(0), cString(""));
    EXPECT_EQ(skin->GetGroupName(1), cString("Leaf"));
    EXPECT_EQ(skin->GetGroupName(2), cString("Stem"));
    // Mirroring one axis reverses the winding of a triangle. Swapping the last two corners turns
    // it back, so the row 0 1 2 is stored as 0 2 1.
    EXPECT_EQ(Indices(skin, 0), (std::vector<uint16_t>{0, 2, 1}));
    EXPECT_EQ(Indices(skin, 1), (std::vector<uint16_t>{1, 3, 2}));
    // Two triangles in file order, each with its last corners swapped: 0 2 3 gives 0 3 2, and 0 1
    // 3 gives 0 3 1.
    EXPECT_EQ(Indices(skin, 2), (std::vector<uint16_t>{0, 3, 2, 0, 3, 1}));

    // Deformers: the missing one is a null entry and logged.
    ASSERT_EQ(skin->GetDeformerCount(), 2);
    EXPECT_EQ(skin->GetDeformer(0), root);
    EXPECT_EQ(skin->GetDeformer(1), nullptr);
    EXPECT_TRUE(skin->IsSkinned());
    EXPECT_TRUE(Logged("Cannot find deformer 'Ghost' of 'Body'."));
    EXPECT_EQ(WeightOf(skin->GetSourceVertex(0), 0), 1.0f);
    EXPECT_EQ(WeightOf(skin->GetSourceVertex(1), 0), 0.5f);  // short row: 0.5 and 0
    EXPECT_EQ(WeightOf(skin->GetSourceVertex(2), 0), 0.0f);  // no row
}

TEST_F(cModelTextTest, FinishScalesAndTints) {
    // The second mesh becomes node 4. It has no deformers and brings a half transparent white
    // vertex and a red one, which tell the two outcomes of the tint apart.
    Read(kModel + Join({"*MESH Plain", "*PARENT Scene_Root", "*VERTICES 2", "1 1 1", "1 1 1", "*VERTEXCOLORS",
                        "255 255 255 128", "255 0 0 255"}));
    cModelText::Finish(*object, 2.0f, 0xFF00FF00u);
    EXPECT_EQ(object->GetNode(0)->GetLocalMatrix().GetTranslation().x, -2.0f);
    cSkin* skin = cAnimatedObject::GetSkin(object->GetNode(3));
    // Vertex 3 is 2 2 2 in the file: mirrored to -2, then doubled to -4. The next check looks at
    // the source vertex as well, because both copies must carry the same scale.
    EXPECT_EQ(Vertex(skin, 3)[0], -4.0f);
    EXPECT_EQ(skin->GetSourceVertex(3).position[1], 4.0f);
    EXPECT_TRUE(skin->IsVisible());
    EXPECT_TRUE(skin->IsBindPoseBaked());
    cSkin* plain = cAnimatedObject::GetSkin(object->GetNode(4));
    EXPECT_EQ(Vertex(plain, 1)[1], 2.0f);
    EXPECT_EQ(Colour(plain, 0), 0x8000FF00u);                  // white turned green, alpha kept
    EXPECT_EQ(Colour(plain, 1), 0xFFFF0000u);                  // red stays
    EXPECT_NEAR(object->GetLocalMatrix().m[6], -1.0f, 1e-6f);  // turned -90 degrees about x
}

struct cMalformed {
    const char* what;
    std::vector<std::string> lines;
    const char* logged;  // part of a line that must be logged; null: nothing asked
    // Runs after reading and finishing. A failed ASSERT inside it leaves only this function, so
    // the remaining cases still run.
    std::function<void(cAnimatedObject&)> check;
};

// Fits only cases whose first node is a mesh. Where a bone comes first, the check has to ask for
// the later node itself.
cSkin* FirstSkin(cAnimatedObject& o) {
    return cAnimatedObject::GetSkin(o.GetNode(0));
}

TEST_F(cModelTextTest, MalformedFilesGiveDefinedResults) {
    // Forty clusters all claim triangle 0. The unnamed group counts as cluster 0, so C0 is cluster
    // 1 and C30 is cluster 31. A later claim replaces an earlier one, up to that limit; C31 to C39
    // leave the triangle where it is.
    std::vector<std::string> manyClusters = {"*MESH M", "*VERTICES 3", "*INDICES 1", "0 1 2"};
    for (int i = 0; i < 40; ++i) {
        manyClusters.push_back("*CLUSTER C" + std::to_string(i));
        manyClusters.push_back("0");
    }
    const std::vector<cMalformed> cases = {
        {"negative vertex count",
         {"*MESH M", "*VERTICES -1", "1 2 3"},
         "Refused vertex count -1",
         [](cAnimatedObject& o) { EXPECT_EQ(FirstSkin(o)->GetVertexCount(), 0); }},
        {"vertex count beyond the bytes",
         {"*MESH M", "*VERTICES 100000"},
         "Refused vertex count",
         [](cAnimatedObject& o) { EXPECT_EQ(FirstSkin(o)->GetVertexCount(), 0); }},
        {"negative triangle count",
         {"*MESH M", "*VERTICES 3", "*INDICES -2", "0 1 2"},
         "Refused triangle count",
         [](cAnimatedObject& o) { EXPECT_EQ(FirstSkin(o)->GetIndexCount(0), 0); }},
        {"cluster before indices",
         {"*MESH M", "*VERTICES 3", "*CLUSTER A", "0", "*INDICES 1", "0 1 2"},
         nullptr,
         [](cAnimatedObject& o) {
             // The cluster's row names triangle 0 before there is one. The triangle read
             // afterwards must still end up whole in a single group.
             EXPECT_EQ(FirstSkin(o)->GetGroupCount(), 1);
             EXPECT_EQ(FirstSkin(o)->GetIndexCount(0), 3);
         }},
        {"cluster rows out of range",
         {"*MESH M", "*VERTICES 3", "*INDICES 1", "0 1 2", "*CLUSTER A", "5", "-1", "1"},
         nullptr,
         [](cAnimatedObject& o) { EXPECT_EQ(FirstSkin(o)->GetIndexCount(0), 3); }},
        {"more than 31 clusters", manyClusters, nullptr,
         [](cAnimatedObject& o) {
             // Cluster 31 is the last that takes the triangle.
             cSkin* skin = FirstSkin(o);
             ASSERT_EQ(skin->GetGroupCount(), 1);
             EXPECT_EQ(skin->GetGroupName(0), cString("C30"));
             EXPECT_EQ(skin->GetIndexCount(0), 3);
         }},
        {"triangles with bad indices",
         {"*MESH M", "*VERTICES 3", "*INDICES 4", "0 1 2", "0 1 3", "0 -1 2", "0 1 70000"},
         nullptr,
         [](cAnimatedObject& o) { EXPECT_EQ(FirstSkin(o)->GetIndexCount(0), 3); }},
        {"short rows and missing rows",
         {"*MESH M", "*VERTICES 3", "1", "*NORMALS", "", "*INDICES 2", "0 1"},
         nullptr,
         [](cAnimatedObject& o) {
             cSkin* skin = FirstSkin(o);
             const float* v = reinterpret_cast<const float*>(skin->GetVertexData());
             // The row holds just "1": x is mirrored to -1, and the absent y and z count as zero.
             EXPECT_EQ(v[0], -1.0f);
             EXPECT_EQ(v[1], 0.0f);
             // A vertex is nine floats long, the texture coordinates being the last two, so float
             // 9 is the x of vertex 1.
             EXPECT_EQ(v[9], 0.0f);  // vertex 1 missing: zeros
             EXPECT_EQ(skin->GetSourceVertexCount(), 3);
             EXPECT_EQ(skin->GetIndexCount(0), 6);  // (0, 0, 1) and the missing (0, 0, 0)
         }},
        {"parent is itself",
         {"*BONE A", "*PARENT A"},
         "Refused parent 'A' of 'A'.",
         [](cAnimatedObject& o) { EXPECT_EQ(o.GetNode(0)->GetParent(), nullptr); }},
        {"parent is a descendant",
         {"*BONE A", "*PARENT B", "*BONE B", "*PARENT A"},
         "Refused parent 'A' of 'B'.",
         [](cAnimatedObject& o) {
             // The links are made in file order. A goes below B first; putting B below A would
             // then close a loop, so that second link is refused and B stays without a parent.
             EXPECT_EQ(o.GetNode(0)->GetParent(), o.GetNode(1));
             EXPECT_EQ(o.GetNode(1)->GetParent(), nullptr);
         }},
        {"second parent",
         {"*BONE A", "*PARENT Scene_Root", "*BONE B", "*PARENT Scene_Root", "*BONE C", "*PARENT A",
          "*PARENT B"},
         "Refused parent 'B' of 'C'.",
         [](cAnimatedObject& o) {
             // The first parent wins. The later one is refused and logged, and gets no child entry
             // either.
             EXPECT_EQ(o.GetNode(2)->GetParent(), o.GetNode(0));
             EXPECT_EQ(o.GetNode(1)->GetChildCount(), 0);
         }},
        {"missing parent",
         {"*BONE A", "*PARENT Nobody"},
         "Cannot find parent 'Nobody' of 'A'.",
         [](cAnimatedObject& o) { EXPECT_EQ(o.GetNode(0)->GetParent(), nullptr); }},
        {"rows without node or mesh",
         {"1 2 3", "*VERTICES 3", "*BONE A", "*VERTICES 3", "1 2 3"},
         nullptr,
         [](cAnimatedObject& o) {
             // Rows ahead of the first node have nothing to belong to, and a vertex section below
             // a bone must not turn it into a mesh.
             EXPECT_EQ(o.GetNodeCount(), 1);
             EXPECT_EQ(o.GetNode(0)->GetModelCount(), 0);
         }},
        {"weights beyond the vertices",
         {"*BONE B", "*MESH M", "*VERTICES 1", "*DEFORMERS", "B", "*WEIGHTS", "1", "1"},
         nullptr,
         [](cAnimatedObject& o) {
             EXPECT_EQ(cAnimatedObject::GetSkin(o.GetNode(1))->GetSourceVertexCount(), 1);
         }},
        {"texture path shorter than 13",
         {"*MESH M", "*TEXTURE a.tga", "*TEXTURE x"},
         nullptr,
         [](cAnimatedObject& o) { EXPECT_EQ(FirstSkin(o)->GetGroupCount(), 1); }},
    };
    for (const cMalformed& c : cases) {
        SCOPED_TRACE(c.what);
        // Object and log are shared by all cases. A "Refused vertex count" left from the first
        // case would otherwise satisfy the second one.
        log.Clear();
        object->Clear();
        Read(Join(c.lines));
        // Finishing must cope with the damaged models too. Scale 1 and a white tint keep the
        // numbers as they were read, so the checks can compare them directly.
        cModelText::Finish(*object, 1.0f, 0xFFFFFFFFu);
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged));
        }
        c.check(*object);
    }
}

TEST_F(cModelTextTest, ATextWhoseCountsAreNotMetIsCutShort) {
    const struct {
        const char* what;
        std::string text;
        // The expected result of Read: false once a counted section lacks rows, a count is refused
        // or the last line has no line end. An empty text promises nothing and is therefore
        // complete.
        bool complete;
    } cases[] = {
        {"whole", kModel, true},
        {"last line without its line end", kModel.substr(0, kModel.size() - 2), false},
        {"vertex rows missing", Join({"*MESH M", "*VERTICES 3", "1 2 3", "*INDICES 1", "0 1 2"}), false},
        {"vertex rows missing before the next mesh", Join({"*MESH A", "*VERTICES 2", "1 0 0", "*MESH B"}),
         false},
        {"triangle rows missing at the end",
         Join({"*MESH M", "*VERTICES 3", "1 0 0", "0 1 0", "0 0 1", "*INDICES 2", "0 1 2"}), false},
        {"a count refused", Join({"*MESH M", "*VERTICES -1"}), false},
        // Sections without a count of their own may be shorter.
        {"short uv rows", Join({"*MESH M", "*VERTICES 2", "1 0 0", "0 1 0", "*UVS", "0 0"}), true},
        {"empty", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        object->Clear();
        EXPECT_EQ(Read(c.text), c.complete);
    }
}

// The text is 1056 bytes long. After the first count 1031 bytes are left, enough for 600 vertices.
// After the second 1006 are left, which would do for that count alone but not for 1200 in total,
// so the counts must be summed.
TEST_F(cModelTextTest, CountsAreBoundedByTheBytesLeftSummedOverTheFile) {
    // Forty meshes that each claim 600 vertices of a file of about a kilobyte: only the first count
    // fits what the file holds, the others are refused.
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) {
        lines.push_back("*MESH M" + std::to_string(i));
        lines.push_back("*VERTICES 600");
    }
    // A count on the last line has no bytes left for its rows, however large the file.
    lines.push_back("*MESH Last");
    // The total of 650 would still be below the file size. The refusal therefore has to come from
    // the bytes left after this line, which are none.
    lines.push_back("*VERTICES 50");
    const std::string text = Join(lines);
    EXPECT_FALSE(Read(text));
    int vertices = 0;
    for (int i = 0; i < object->GetNodeCount(); ++i) {
        vertices += cAnimatedObject::GetSkin(object->GetNode(i))->GetVertexCount();
    }
    EXPECT_EQ(vertices, 600);
    EXPECT_LE(vertices, static_cast<int>(text.size()));
    EXPECT_TRUE(Logged("Refused vertex count 600 of 'M1'."));
    EXPECT_TRUE(Logged("Refused vertex count 50 of 'Last'."));
}

TEST_F(cModelTextTest, EmptyAndBinaryInputBuildNothing) {
    Read("");
    // A keyword cut by a null byte, and a lone star as the very last byte. The array has no
    // terminator, so the reader must stop by the length it is given.
    const char bytes[] = {'*', 'M', 'E', 'S', 'H', 0, '\r', '\n', 0, '\n', '*'};
    cModelText::Read(*object, reinterpret_cast<const uint8_t*>(bytes), sizeof bytes);
    cModelText::Finish(*object, 1.0f, 0xFFFFFFFFu);
    // Leaves open whether the damaged keyword yields a mesh; more than one node would mean that
    // the other bytes were taken for content.
    EXPECT_LE(object->GetNodeCount(), 1);
}

}  // namespace
