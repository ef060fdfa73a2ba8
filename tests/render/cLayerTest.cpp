// cLayer and cLight: defaults, the orthographic corners, the update rules and the light intensity.
#include <gtest/gtest.h>

#include "render/cBody.h"
#include "render/cLayer.h"
#include "render/cLight.h"
#include "render/cRectangle.h"
#include "render/cTexture.h"

namespace {

// Treats (x, y, 0, 1) as a row vector, so the translation is read from m[12] and m[13] and the
// third row drops out because z is 0. Dividing by w keeps the result right for a perspective
// matrix too.
cVector Project(const cMatrix& projection, float x, float y) {
    const float* m = projection.m;
    float w = x * m[3] + y * m[7] + m[15];
    return cVector((x * m[0] + y * m[4] + m[12]) / w, (x * m[1] + y * m[5] + m[13]) / w, 0);
}

TEST(cLayerTest, Defaults) {
    cLayer layer;
    EXPECT_EQ(layer.GetKey(), 1000);
    EXPECT_EQ(layer.GetTarget(), nullptr);
    EXPECT_FALSE(layer.IsTargetCopied());
    EXPECT_FALSE(layer.IsTreeOrder());
    EXPECT_EQ(layer.GetLights(), nullptr);
    EXPECT_EQ(layer.GetFogMode(), cLayer::FOG_NONE);
    EXPECT_EQ(layer.GetFogColor(), 0xFFFFFFFFu);
    EXPECT_EQ(layer.GetClearColor(), 0u);
    EXPECT_TRUE(layer.IsVisible());
    EXPECT_FALSE(layer.IsPaused());
    EXPECT_FALSE(layer.IsBodyUpdateEnabled());
    EXPECT_EQ(layer.GetProjectionMode(), cLayer::PROJECTION_SCREEN);
    // The mode reads PROJECTION_SCREEN, yet the matrix starts out as a perspective one, so it is
    // compared element by element with one built here. The streamed index names the element that
    // differs.
    cMatrix perspective;
    perspective.SetPerspective(1.0471976f, 1.6f, 1.0f, 1000.0f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(layer.GetProjection().m[i], perspective.m[i]) << i;
        EXPECT_FLOAT_EQ(layer.GetView().m[i], cMatrix().m[i]) << i;
    }
}

TEST(cLayerTest, OrthographicCornersAndTarget) {
    cLayer layer;
    // Puts a value into the view first; otherwise the 0 checked below could be the default rather
    // than the work of SetOrthographic.
    layer.GetView().m[12] = 5;
    layer.SetOrthographic(1600, 1200, 0, 0);
    EXPECT_EQ(layer.GetProjectionMode(), cLayer::PROJECTION_ORTHO);
    EXPECT_EQ(layer.GetView().m[12], 0.0f);
    // (0, 0) must land on (-1, 1) and (1600, 1200) on (1, -1): x grows to the right, and y is
    // flipped so that it grows downwards.
    cVector topLeft = Project(layer.GetProjection(), 0, 0);
    cVector bottomRight = Project(layer.GetProjection(), 1600, 1200);
    EXPECT_FLOAT_EQ(topLeft.x, -1.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.x, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, -1.0f);

    cTexture texture;
    layer.SetTarget(&texture);
    EXPECT_EQ(layer.GetTarget(), &texture);
    EXPECT_TRUE(layer.IsTargetCopied());
    layer.SetTarget(nullptr);
    EXPECT_FALSE(layer.IsTargetCopied());
}

// Bodies update only under the body-update flag on a visible layer; a paused layer updates with 0.
class cCountingBody : public cBody {
public:
    void Update(float dt, float modelDt) override {
        ++updates;
        lastDt = dt;
        cBody::Update(dt, modelDt);
    }
    int updates = 0;
    // No row of the table passes -1 as a time, so finding it afterwards shows that no update
    // arrived.
    float lastDt = -1;
};

TEST(cLayerTest, UpdateRules) {
    struct Case {
        bool bodyUpdate, visible, paused;
        int updates;
        float dt;
        bool queued;
    };
    // The first and third rows each lack one condition, so nothing is updated or queued. The
    // paused row still gets its one update and is queued, but with 0 instead of 0.5.
    const Case cases[] = {
        {false, true, false, 0, -1, false},
        {true, true, false, 1, 0.5f, true},
        {true, false, false, 0, -1, false},
        {true, true, true, 1, 0.0f, true},
    };
    for (const Case& c : cases) {
        cLayer layer;
        cCountingBody body;
        cRectangle* rectangle = NEW cRectangle();
        rectangle->ReserveGroups(1);
        body.AddModel(rectangle);
        layer.AddBody(&body);
        if (c.bodyUpdate) {
            layer.EnableBodyUpdate();
        }
        layer.SetVisible(c.visible);
        layer.SetPaused(c.paused);
        layer.Update(0.5f);
        EXPECT_EQ(body.updates, c.updates);
        EXPECT_EQ(body.lastDt, c.dt);
        EXPECT_EQ(rectangle->GetGroup(0)->queued, c.queued);
        // The body is declared after the layer and so dies first; emptying the list here keeps the
        // layer from holding a pointer to a destroyed body.
        layer.ClearBodies();
    }
}

TEST(cLayerTest, AddModelMakesAParentlessBody) {
    cLayer layer;
    cRectangle* rectangle = NEW cRectangle();
    cBody* body = layer.AddModel(rectangle);
    EXPECT_EQ(layer.GetBodyCount(), 1);
    EXPECT_EQ(body->GetParent(), nullptr);
    EXPECT_EQ(rectangle->GetOwner(), body);
    // The body is already in the layer. One RemoveBody must still bring the count to 0, so adding
    // it twice may not leave a second entry.
    layer.AddBody(body);
    layer.RemoveBody(body);
    EXPECT_EQ(layer.GetBodyCount(), 0);
    // RemoveBody only takes the body out of the list, so deleting it is left to the caller.
    delete body;
}

TEST(cLightTest, Intensity) {
    cLight light;
    EXPECT_EQ(light.GetIntensity(cVector(), cVector(0, 0, 1)), 1.0f);
    // The direction (0, 0, 2) is scaled to length 1. A normal along it then gives 1 * 2 = 2, while
    // the opposite normal would give -2 and is cut to 0.
    light.SetDirectional(0, 0, 2, 0xFFFFFFFF, 2);
    EXPECT_FLOAT_EQ(light.dz, 1.0f);
    EXPECT_FLOAT_EQ(light.GetIntensity(cVector(), cVector(0, 0, 1)), 2.0f);
    EXPECT_EQ(light.GetIntensity(cVector(), cVector(0, 0, -1)), 0.0f);
    // A direction of length 0 has to stay 0; dividing by its length would give NaN, which fails
    // this comparison.
    light.SetDirectional(0, 0, 0, 0xFFFFFFFF, 2);
    EXPECT_EQ(light.dx + light.dy + light.dz, 0.0f);
    // For the point light the result is 1.0 even with the normal that got 0 from the directional
    // light.
    light.SetPoint(1, 2, 3, 0xFF00FF00, 4, 10);
    EXPECT_EQ(light.GetIntensity(cVector(9, 9, 9), cVector(0, 0, -1)), 1.0f);
}

}  // namespace
