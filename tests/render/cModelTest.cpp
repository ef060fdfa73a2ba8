// Tests of models and rectangles: storage in both index formats, groups made by naming them, the
// colour fade, material and texture references in the resource manager (also when the manager
// destroys what a model holds), the transform pass, the box around the vertices and the rectangle's
// vertices.
#include "render/cModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/Color.h"
#include "render/ModelFixture.h"
#include "render/cBody.h"
#include "render/cMaterial.h"
#include "render/cRectangle.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"

namespace {

using cModelTest = ModelFixture;

TEST_F(cModelTest, StorageGrowsShrinksAndKeepsBytesInBothIndexFormats) {
    for (int indexFormat : {0, 1}) {
        SCOPED_TRACE("index format " + std::to_string(indexFormat));
        // Index format 1 stores 4-byte indices and format 0 stores 2-byte ones, so the byte sizes
        // below differ while the counts stay the same.
        const int indexSize = indexFormat == 1 ? 4 : 2;
        cModel model;
        model.SetIndexFormat(indexFormat);
        model.SetVertexFormat(4);
        // Reserves room only: the capacity becomes 3 * 36 = 108 bytes, but the used count stays 0
        // until SetUsedVertexCount raises it.
        model.SetVertexCount(3);
        EXPECT_EQ(model.GetVertexBytesCapacity(), 3 * 36);
        EXPECT_EQ(model.GetVertexCount(), 0);
        model.SetUsedVertexCount(3, false);
        EXPECT_EQ(model.GetVertexCount(), 3);
        std::memset(model.GetVertexData(), 0xAB, 3 * 36);
        model.SetUsedVertexCount(5, false);  // no growth asked for: capped at the capacity
        EXPECT_EQ(model.GetVertexCount(), 3);
        // With true the storage may grow past its capacity. The byte checked below, number 107, is
        // the last one of the three old vertices and must survive the move.
        model.SetUsedVertexCount(5, true);
        EXPECT_EQ(model.GetVertexCount(), 5);
        EXPECT_EQ(model.GetVertexData()[3 * 36 - 1], 0xAB);  // old bytes kept
        model.SetVertexCount(2);                             // shrinking cuts the used size down
        EXPECT_EQ(model.GetVertexCount(), 2);
        EXPECT_EQ(model.GetVertexData()[2 * 36 - 1], 0xAB);

        model.SetIndexCount(2, 6);  // naming group 2 makes groups 1 and 2
        EXPECT_EQ(model.GetGroupCount(), 3);
        EXPECT_EQ(model.GetIndexBytesCapacity(2), 6 * indexSize);
        // Nine indices do not fit the room for six, so the group grows to 18 or 36 bytes,
        // depending on the index format.
        model.SetUsedIndexCount(2, 9, true);
        EXPECT_EQ(model.GetIndexCount(2), 9);
        EXPECT_EQ(model.GetIndexBytesUsed(2), 9 * indexSize);
        model.SetUsedIndexCount(2, 20, false);
        EXPECT_EQ(model.GetIndexCount(2), 9);
        // Lowering the capacity to 4 must pull the used count down from 9 as well, or the model
        // would claim indices beyond its storage. Group 1, made on the way to group 2, has stayed
        // empty.
        model.SetIndexCount(2, 4);
        EXPECT_EQ(model.GetIndexCount(2), 4);
        EXPECT_EQ(model.GetIndexCount(1), 0);
    }
}

TEST_F(cModelTest, NamingAGroupCreatesTheMissingOnes) {
    cModel model;
    EXPECT_EQ(model.GetGroupCount(), 1);
    // Even a getter creates groups: asking for group 3 adds groups 1 to 3 and then finds no
    // texture there. Do not use it to probe whether a group exists.
    EXPECT_EQ(model.GetTexture(3, 0), nullptr);
    EXPECT_EQ(model.GetGroupCount(), 4);
    model.ReserveGroups(2);  // never removes
    EXPECT_EQ(model.GetGroupCount(), 4);
    model.SetGroupName(5, "leaves");
    EXPECT_EQ(model.FindGroup("leaves"), 5);
    // Names must match as a whole, so the beginning of "leaves" finds nothing, and -1 stands for
    // no group. Unlike access by number, a search by name adds no group.
    EXPECT_EQ(model.FindGroup("leave"), -1);
    EXPECT_EQ(model.GetGroupCount(), 6);
}

TEST_F(cModelTest, FormatsWithoutAStrideHoldNoVertices) {
    // Formats 0, 1 and 4 have a size in bytes per vertex; the others give 0. Format 1, for
    // example, takes three floats, a colour and two floats: 12 + 4 + 8 = 24.
    const int strides[] = {16, 24, 0, 0, 36, 0, 0, 0};
    const uint32_t codes[] = {0x42, 0x142, 0x112, 0x52, 0x152, 0x212, 0x242, 0x252};
    for (int format = 0; format < 8; ++format) {
        SCOPED_TRACE("format " + std::to_string(format));
        EXPECT_EQ(cModel::VertexStride(format), strides[format]);
        EXPECT_EQ(cModel::VertexFormatCode(format), codes[format]);
        cModel model;
        model.SetVertexFormat(format);
        // With a stride of 0 the used count stays 0 even though growth is allowed, so no vertex is
        // counted that has no bytes behind it.
        model.SetUsedVertexCount(4, true);
        EXPECT_EQ(model.GetVertexCount(), strides[format] ? 4 : 0);
    }
    // A number outside the table also gives 0 instead of reading past its end.
    EXPECT_EQ(cModel::VertexStride(9), 0);
}

TEST_F(cModelTest, FadesBlendTowardsTheTarget) {
    cModel model;
    model.SetColor(0xFFFFFFFF);
    model.FadeToColor(0, 1.0f);  // 0 would mean no fade
    model.Update(0.5f);
    EXPECT_EQ(model.GetColor(), LerpColor(0xFFFFFFFF, 0x01000000, 0.5f));
    // The times add up to 1.1 of 1.0 seconds. The fade must stop exactly on its target and not run
    // beyond it.
    model.Update(0.6f);
    EXPECT_EQ(model.GetColor(), 0x01000000u);
    // The fade has to mark the model dirty, because the transform pass rebuilds vertices only for
    // a dirty model.
    EXPECT_TRUE(model.IsDirty());

    // The same target again does not restart the fade; a shorter time shortens it.
    model.SetColor(0xFF000000);
    model.FadeToColor(0xFF0000FF, 2.0f);
    model.Update(1.0f);
    model.FadeToColor(0xFF0000FF, 2.0f);
    // 1.0 + 0.5 of 2.0 seconds gives 0.75. Had the second call restarted the fade, this would be
    // 0.25.
    model.Update(0.5f);
    EXPECT_EQ(model.GetColor(), LerpColor(0xFF000000, 0xFF0000FF, 0.75f));
    // Half a second was still left; the shorter time cuts it to 0.1, so the next update finishes
    // the fade.
    model.FadeToColor(0xFF0000FF, 0.1f);
    model.Update(0.1f);
    EXPECT_EQ(model.GetColor(), 0xFF0000FFu);

    // SetColor stops a running fade; from a colour of 0 the fade starts at 0x01000000.
    model.SetColor(0);
    model.FadeToColor(0xFFFFFFFF, 1.0f);
    model.SetColor(0x12345678);
    model.Update(5.0f);
    EXPECT_EQ(model.GetColor(), 0x12345678u);
    model.SetColor(0);
    model.FadeToColor(0xFFFFFFFF, 1.0f);
    // An update of 0 seconds already writes the fade's starting colour, which shows that 0 was
    // replaced as the start.
    model.Update(0.0f);
    EXPECT_EQ(model.GetColor(), LerpColor(0x01000000, 0xFFFFFFFF, 0.0f));
}

TEST_F(cModelTest, AnInvisibleModelIsNeitherTransformedNorQueued) {
    cBody body;
    cModel* model = NEW cModel();
    body.AddModel(model);
    EXPECT_EQ(model->GetOwner(), &body);
    model->SetPosition(1, 0, 0);
    body.SetPosition(2, 0, 0);
    // The model's own offset and its body's add up in the world matrix: 1 + 2 = 3.
    body.UpdateTransform(cMatrix(), true);
    EXPECT_EQ(model->GetWorldMatrix().m[12], 3.0f);
    // Cleared by hand, since the first pass may have set it; if it is still false at the end, the
    // second pass did not queue the group.
    model->GetGroup(0)->queued = false;
    model->SetVisible(false);
    // A transformed model would now be at 1 + 5 = 6. The hidden one keeps the old 3, so the world
    // matrix of an invisible model can be out of date.
    body.SetPosition(5, 0, 0);
    body.UpdateTransform(cMatrix(), true);
    EXPECT_EQ(model->GetWorldMatrix().m[12], 3.0f);
    EXPECT_FALSE(model->GetGroup(0)->queued);
}

TEST_F(cModelTest, MaterialsByNameFallBackToTheDefault) {
    cModel model;
    model.SetMaterialByName(0, "SYSTEM/lighted");
    EXPECT_STREQ(model.GetMaterialName(0).GetText(), "SYSTEM/lighted");
    model.SetMaterialByName(1, "GAME/missing");
    EXPECT_STREQ(model.GetMaterialName(1).GetText(), "SYSTEM/default");
    EXPECT_TRUE(Logged("Material 'GAME/missing' not found."));
    model.SetMaterialByGroupName("nothing", "SYSTEM/lighted");  // no such group: nothing
    model.SetGroupName(1, "stem");
    model.SetMaterialByGroupName("stem", "SYSTEM/lighted");
    EXPECT_STREQ(model.GetMaterialName(1).GetText(), "SYSTEM/lighted");
    model.SetAllMaterials(cString("GAME/missing"));
    EXPECT_STREQ(model.GetMaterialName(0).GetText(), "SYSTEM/default");
    EXPECT_STREQ(model.GetMaterialName(1).GetText(), "SYSTEM/default");

    // Without "SYSTEM/default" a missing name leaves the group as it was.
    manager->DestroyMaterial(manager->FindMaterial("SYSTEM/default", false), true);
    EXPECT_EQ(model.GetMaterial(0), nullptr);  // the forced destruction emptied the slots
    model.SetMaterialByName(0, "GAME/missing");
    EXPECT_EQ(model.GetMaterial(0), nullptr);
}

TEST_F(cModelTest, ReferencesAreRecordedAndGivenBack) {
    cMaterial* lighted = manager->FindMaterial("SYSTEM/lighted", false);
    cModel* model = NEW cModel();
    model->SetMaterialByName(0, "SYSTEM/lighted");
    model->SetMaterialByName(2, "SYSTEM/lighted");
    model->SetTextureByName(1, "bark", 3);
    model->SetTextureByName(2, "bark", 0);
    cTexture* bark = manager->FindTexture("bark", false);
    ASSERT_NE(bark, nullptr);
    EXPECT_TRUE(bark->IsManaged());
    // Records count slots, not models: this one model holds the material in groups 0 and 2 and so
    // appears twice. The texture likewise has one record for stage 3 of group 1 and one for stage
    // 0 of group 2.
    EXPECT_EQ(lighted->GetUsers().GetCount(), 2);
    EXPECT_EQ(bark->GetModelUsers().GetCount(), 2);

    // Replacing and clearing give the old record back.
    model->SetMaterialByName(2, "SYSTEM/default");
    EXPECT_EQ(lighted->GetUsers().GetCount(), 1);
    model->ClearTexture(2, 0);
    EXPECT_EQ(bark->GetModelUsers().GetCount(), 1);
    EXPECT_EQ(model->GetTexture(2, 0), nullptr);

    // A texture outside the manager's list holds no record and asks for none.
    cTexture loose;
    model->SetTexture(0, &loose, 0);
    model->ClearTexture(0, 0);

    // A deleted model leaves no material or texture record behind.
    delete model;
    EXPECT_EQ(lighted->GetUsers().GetCount(), 0);
    EXPECT_EQ(manager->FindMaterial("SYSTEM/default", false)->GetUsers().GetCount(), 0);
    EXPECT_EQ(bark->GetModelUsers().GetCount(), 0);
    // Counts of 0 would not reveal a slot that tried to give back more than it took, so the log is
    // searched for complaints as well.
    EXPECT_FALSE(Logged("Releasing non-allocated"));
    EXPECT_FALSE(Logged("Not managed"));
}

TEST_F(cModelTest, WhatTheManagerDestroysLeavesTheModelsSlotsEmpty) {
    cMaterial* doomed = AddMaterial("GAME/doomed");
    cModel first;
    cModel second;
    first.SetMaterial(0, doomed);
    second.SetMaterial(1, doomed);
    first.SetTextureByName(0, "leaf", 2);
    second.SetTextureByName(1, "leaf", 7);

    // Without the force flag a material that still has users is refused, and the models keep it.
    EXPECT_FALSE(manager->DestroyMaterial(doomed, false));  // still allocated
    // Forcing it must also clear the slots in both models; otherwise they would keep pointers to a
    // destroyed material.
    EXPECT_TRUE(manager->DestroyMaterial(doomed, true));
    EXPECT_EQ(first.GetMaterial(0), nullptr);
    EXPECT_EQ(second.GetMaterial(1), nullptr);

    // No force flag is needed here. The texture sits on a different stage in each model, and both
    // slots have to be emptied.
    manager->DestroyTexture("leaf");
    EXPECT_EQ(first.GetTexture(0, 2), nullptr);
    EXPECT_EQ(second.GetTexture(1, 7), nullptr);
    // The emptied slots give nothing back when the models go.
    log.Clear();
    first.ReleaseResources();
    second.ReleaseResources();
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(cModelTest, ReleaseResourcesLeavesNoGroupAndNoStorage) {
    cModel model;
    model.SetUsedVertexCount(4, true);
    model.SetUsedIndexCount(1, 6, true);
    model.SetGroupName(1, "named");
    model.SetMaterialByName(1, "SYSTEM/lighted");
    model.ReleaseResources();
    // Group 0, which a new model starts with, goes too, so code that runs after a release cannot
    // count on any group being there.
    EXPECT_EQ(model.GetGroupCount(), 0);
    EXPECT_EQ(model.GetVertexBytesCapacity(), 0);
    EXPECT_EQ(model.GetVertexCount(), 0);
    EXPECT_EQ(manager->FindMaterial("SYSTEM/lighted", false)->GetUsers().GetCount(), 0);
}

TEST_F(cModelTest, RectangleVerticesColoursAndIndices) {
    // Mirrors the 24 bytes of vertex format 1, so that the raw vertex data can be read through it.
    // A change to that format's layout has to be made here as well.
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    for (int indexFormat : {0, 1}) {
        SCOPED_TRACE("index format " + std::to_string(indexFormat));
        cRectangle rectangle;
        rectangle.SetIndexFormat(indexFormat);
        rectangle.SetSize(40.0f, 20.0f);
        // The colours go to (0, 0), (40, 0), (0, 20) and (40, 20) in that order. They differ in
        // the last byte, so two swapped corners would show.
        rectangle.SetCornerColors(0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004);
        rectangle.Invalidate();
        // The pass builds the vertices and indices of a dirty model and then clears the mark.
        rectangle.UpdateTransform(cMatrix(), true);
        EXPECT_FALSE(rectangle.IsDirty());
        EXPECT_EQ(rectangle.GetVertexFormat(), 1);
        ASSERT_EQ(rectangle.GetVertexCount(), 4);
        const Vertex expected[4] = {{0, 0, 0, 0xFF000001, 0, 0},
                                    {40, 0, 0, 0xFF000002, 1, 0},
                                    {0, 20, 0, 0xFF000003, 0, 1},
                                    {40, 20, 0, 0xFF000004, 1, 1}};
        const Vertex* vertices = reinterpret_cast<const Vertex*>(rectangle.GetVertexData());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(vertices[i].x, expected[i].x) << i;
            EXPECT_EQ(vertices[i].y, expected[i].y) << i;
            EXPECT_EQ(vertices[i].z, 0.0f) << i;
            EXPECT_EQ(vertices[i].colour, expected[i].colour) << i;
            EXPECT_EQ(vertices[i].u, expected[i].u) << i;
            EXPECT_EQ(vertices[i].v, expected[i].v) << i;
        }
        ASSERT_EQ(rectangle.GetIndexCount(0), 6);
        // Two triangles, 0-1-2 and 3-2-1, share the edge between corners 1 and 2. Starting the
        // second at 3 keeps the same winding, so culling treats both alike.
        const uint32_t wanted[6] = {0, 1, 2, 3, 2, 1};
        for (int i = 0; i < 6; ++i) {
            uint32_t index = 0;
            if (indexFormat == 1) {
                std::memcpy(&index, rectangle.GetIndexData(0) + i * 4, 4);
            } else {
                // The 2-byte index is read into a variable of its own size and then widened;
                // copying it straight into the 4-byte one would depend on byte order. The copy
                // also avoids reading the byte storage through a pointer of another type.
                uint16_t narrow = 0;
                std::memcpy(&narrow, rectangle.GetIndexData(0) + i * 2, 2);
                index = narrow;
            }
            EXPECT_EQ(index, wanted[i]) << i;
        }

        // A new size shows only once something marks the model dirty.
        rectangle.SetSize(0.0f, 20.0f);
        rectangle.UpdateTransform(cMatrix(), true);
        EXPECT_EQ(rectangle.GetVertexCount(), 4);
        // Once rebuilt with a width of 0, the rectangle has no area and leaves both used sizes at
        // 0, so there is nothing to draw.
        rectangle.Invalidate();
        rectangle.UpdateTransform(cMatrix(), true);
        EXPECT_EQ(rectangle.GetVertexBytesUsed(), 0);
        EXPECT_EQ(rectangle.GetIndexBytesUsed(0), 0);
    }
}

}  // namespace

// The box around the vertices follows every way of rewriting them: through GetVertexData, in place
// after the used count is set again (a skin's pose), and in a Build of the transform pass. Without
// vertices, or with a position that is not finite, nothing is known.
TEST_F(cModelTest, BoundsFollowTheVerticesHoweverTheyAreRewritten) {
    // Deriving from cModel gives the test direct access to vertexData, which lets it change
    // vertices without the model noticing through GetVertexData.
    struct cPoints : cModel {
        float spread = 1.0f;
        void Build() override {
            // The points are written before the base class's Build runs, so that it already finds
            // the new positions.
            WriteInPlace();
            cModel::Build();
        }
        void WriteInPlace() {
            for (int i = 0; i < GetVertexCount(); ++i) {
                // Vertex 0 lies at -spread and the others at +spread, with y and z shared. For
                // spread 1 the two points are (-1, 2, 3) and (1, 2, 3): the centre is (0, 2, 3)
                // and the half size is 1 in x and 0 in y.
                const float p[3] = {i == 0 ? -spread : spread, 2.0f * spread, 3.0f};
                std::memcpy(vertexData + i * GetStride(), p, sizeof p);
            }
        }
    };
    cPoints model;
    cVector center;
    cVector half;
    EXPECT_FALSE(model.GetBounds(center, half));  // no vertices
    model.SetUsedVertexCount(2, true);
    model.WriteInPlace();
    ASSERT_TRUE(model.GetBounds(center, half));
    EXPECT_EQ(center.x, 0.0f);
    EXPECT_EQ(center.y, 2.0f);
    EXPECT_EQ(center.z, 3.0f);
    EXPECT_EQ(half.x, 1.0f);
    EXPECT_EQ(half.y, 0.0f);

    const struct {
        const char* how;
        void (*rewrite)(cPoints&);
    } routes[] = {
        {"through GetVertexData",
         [](cPoints& m) {
             for (int i = 0; i < 2; ++i) {
                 const float y = 2.0f * m.spread;
                 // Offset 4 skips the x float, so this route rewrites y alone. That is why the
                 // loop below compares the centre's y and leaves x out.
                 std::memcpy(m.GetVertexData() + i * m.GetStride() + 4, &y, sizeof y);
             }
         }},
        {"in place after the same used count",
         [](cPoints& m) {
             // The count stays at 2, yet the call must make the model look at its vertices again,
             // because the write that follows goes directly to vertexData and gives no sign of
             // itself.
             m.SetUsedVertexCount(2, true);
             m.WriteInPlace();
         }},
        {"in the transform pass's Build",
         [](cPoints& m) {
             // Without the dirty mark the pass would skip Build, and the points would keep their
             // old positions.
             m.Invalidate();
             m.UpdateTransform(cMatrix(), true);
         }},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.how);
        // Doubling gives spreads of 2, 4 and 8 and so centres at y = 4, 8 and 16. A box left over
        // from the round before can never match, which makes each route prove itself.
        model.spread *= 2.0f;
        route.rewrite(model);
        ASSERT_TRUE(model.GetBounds(center, half));
        EXPECT_EQ(center.y, 2.0f * model.spread);
    }
    const float nan = std::nanf("");
    // One bad coordinate in one vertex is enough to lose the box. Comparisons with NaN are false,
    // so a plain search for the smallest and largest value could pass over it unnoticed.
    std::memcpy(model.GetVertexData() + 4, &nan, sizeof nan);
    EXPECT_FALSE(model.GetBounds(center, half));
}
