// The mouse ray's pick among its contacts and its line from the view, and the light entity's record.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/InterpreterFixture.h"
#include "entities/ceLight.h"
#include "entities/ceMouseDetectorSphere.h"
#include "entities/ceMouseRayCast.h"
#include "render/cLayer.h"

namespace {

// Feeds a mouse ray with contacts made by hand and checks which body it picks, then where its line
// runs for a given pointer. No physics step is needed, as the helper fills in a contact between
// the ray and another body. The second test changes a light entity and reads the record it keeps
// for the renderer after an update.
class cePickingAndLightTest : public InterpreterFixture {
protected:
    static cContact Contact(ceMouseRayCast& ray, cPhysicsEntity* other, const cVector& point) {
        cContact c;
        c.hit = true;
        c.a = &ray;
        c.b = other;
        c.point = point;
        return c;
    }
};

TEST_F(cePickingAndLightTest, TheRayPicksTheNearestContactOfItsGroups) {
    cLayer layer;  // identity view: the camera at the origin looking along +z
    ceMouseRayCast ray;
    ray.SetViewLayer(&layer);
    ceMouseDetectorSphere near;
    ceMouseDetectorSphere far;
    ceMouseDetectorSphere equal;
    cpSphere stranger;
    near.JoinGroup("MouseDetectorSpheres");
    far.JoinGroup("MouseDetectorSpheres");
    equal.JoinGroup("MouseDetectorSpheres");
    stranger.JoinGroup("Other");
    ray.GetContacts().Add(Contact(ray, &far, cVector(0, 0, 50)));
    // The nearest contact of all, yet outside the group added later, so the pick shows whether
    // groups are looked at.
    ray.GetContacts().Add(Contact(ray, &stranger, cVector(0, 0, 11)));
    ray.GetContacts().Add(Contact(ray, &near, cVector(0, 0, 20)));
    ray.GetContacts().Add(Contact(ray, &equal, cVector(0, 0, 20)));

    ray.Update(0.0f, 0.0f);
    EXPECT_EQ(ray.GetPicked(), &stranger) << "without pick groups any contact counts";
    ray.AddPickGroup("MouseDetectorSpheres");
    // Adding the same group again must not count twice.
    ray.AddPickGroup("MouseDetectorSpheres");
    EXPECT_EQ(ray.GetPickGroupCount(), 1);
    ray.Update(0.0f, 0.0f);
    EXPECT_EQ(ray.GetPicked(), &near) << "the first of two at the same distance";
    EXPECT_EQ(ray.FindContact(&far)->point.z, 50.0f);
    // A contact is looked up by its other body; the ray itself is on the near side of its contacts
    // and is not found.
    EXPECT_EQ(ray.FindContact(&ray), nullptr);

    // No screen: the pointer's sideways term stays 0, so the line runs straight ahead.
    ray.SetMouse(cVector(123.0f, 600.0f, 0.0f));
    ray.Update(0.0f, 0.0f);
    // The line starts 10 units ahead of the eye and ends at a depth of 1000.
    EXPECT_FLOAT_EQ(ray.GetPhysicsPosition().z, 10.0f);
    EXPECT_FLOAT_EQ(ray.GetEnd().z, 1000.0f);
    EXPECT_FLOAT_EQ(ray.GetEnd().x, 0.0f);
    EXPECT_NEAR(ray.GetEnd().y, 0.0f, 1e-3f);
    ray.SetMouse(cVector(0.0f, 0.0f, 0.0f));
    ray.Update(0.0f, 0.0f);
    // Half the view's opening is 30 degrees, so at a depth of 1000 the top edge lies 1000 *
    // 0.57735 = 577.35 up.
    EXPECT_NEAR(ray.GetEnd().y, 1000.0f * std::tan(3.14159265f / 6.0f), 1e-2f) << "the top edge of the view";

    ray.SetViewLayer(nullptr);
    // The list is emptied too, so a pick made anew would find nothing; the old one survives
    // because no picking takes place.
    ray.GetContacts().SetCount(0);
    ray.Update(0.0f, 0.0f);
    EXPECT_EQ(ray.GetPicked(), &near) << "without a view the last pick stays";
}

TEST_F(cePickingAndLightTest, TheLightRecordFollowsTheEntity) {
    ceLight light;
    EXPECT_EQ(light.light.type, cLight::DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.light.dz, 1.0f);
    EXPECT_EQ(light.light.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(light.GetPosition().z, -1.0f);
    EXPECT_FALSE(light.IsVisible());

    // A length of 2 shows that the record receives the direction normalized, as 1.
    light.SetDirection(cVector(0.0f, 0.0f, 2.0f));
    light.Update(0.01f, 0.01f);
    EXPECT_FLOAT_EQ(light.light.dz, 1.0f);
    EXPECT_FLOAT_EQ(light.light.dy, 0.0f);
    // As a point light the record takes over the entity's position on the next update.
    light.light.type = cLight::POINT;
    light.SetPosition(4.0f, 5.0f, -6.0f);
    light.Update(0.01f, 0.01f);
    EXPECT_FLOAT_EQ(light.light.x, 4.0f);
    EXPECT_FLOAT_EQ(light.light.z, -6.0f);

    light.Flash(1, 0xFF10FF10u, 6.0f, 15.0f, 1.5f);
    EXPECT_EQ(light.flashForm, 1);
    EXPECT_EQ(light.flashColour, 0xFF10FF10u);
    EXPECT_FLOAT_EQ(light.flashIntensity, 6.0f);
    EXPECT_FLOAT_EQ(light.flashReach, 15.0f);
    // The timer and the life both start from the given duration.
    EXPECT_FLOAT_EQ(light.timer, 1.5f);
    EXPECT_FLOAT_EQ(light.life, 1.5f);
}

}  // namespace
