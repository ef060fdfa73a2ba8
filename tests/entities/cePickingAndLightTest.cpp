// The mouse ray's pick among its contacts and its line from the view, and the light entity's record.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/InterpreterFixture.h"
#include "entities/ceLight.h"
#include "entities/ceMouseDetectorSphere.h"
#include "entities/ceMouseRayCast.h"
#include "render/cLayer.h"

namespace {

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

TEST_F(cePickingAndLightTest, WithoutAScreenTheRayKeepsItsLineAndPick) {
    cLayer layer;
    ceMouseRayCast ray;
    ray.SetViewLayer(&layer);
    ray.SetEnd(cVector(1.0f, 2.0f, 3.0f));
    ceMouseDetectorSphere sphere;
    ray.GetContacts().Add(Contact(ray, &sphere, cVector(0, 0, 20)));
    ray.SetMouse(cVector(123.0f, 600.0f, 0.0f));
    ray.Update(0.0f, 0.0f);  // no renderer here: width, height and interface width are 0
    EXPECT_EQ(ray.GetEnd().x, 1.0f) << "no NaN line from a division by a zero width";
    EXPECT_EQ(ray.GetEnd().z, 3.0f);
    EXPECT_EQ(ray.GetPicked(), nullptr);
}

TEST_F(cePickingAndLightTest, TheLightRecordFollowsTheEntity) {
    ceLight light;
    EXPECT_EQ(light.light.type, cLight::DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.light.dz, 1.0f);
    EXPECT_EQ(light.light.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(light.GetPosition().z, -1.0f);
    EXPECT_FALSE(light.IsVisible());

    light.SetDirection(cVector(0.0f, 0.0f, 2.0f));
    light.Update(0.01f, 0.01f);
    EXPECT_FLOAT_EQ(light.light.dz, 1.0f);
    EXPECT_FLOAT_EQ(light.light.dy, 0.0f);
    light.light.type = cLight::POINT;
    light.SetPosition(4.0f, 5.0f, -6.0f);
    light.Update(0.01f, 0.01f);
    EXPECT_FLOAT_EQ(light.light.x, 4.0f);
    EXPECT_FLOAT_EQ(light.light.z, -6.0f);

    light.Flash(1, 0xFF10FF10u, 6.0f, 15.0f, 1.5f);
    EXPECT_EQ(light.light.type, cLight::POINT) << "form 1 leaves the light as it was";
    EXPECT_EQ(light.light.colour, 0xFFFFFFFFu);
    EXPECT_EQ(light.flashForm, 1);
    EXPECT_EQ(light.flashColour, 0xFF10FF10u);
    EXPECT_FLOAT_EQ(light.flashIntensity, 6.0f);
    EXPECT_FLOAT_EQ(light.flashReach, 15.0f);
    EXPECT_FLOAT_EQ(light.timer, 1.5f);
    EXPECT_FLOAT_EQ(light.life, 1.5f);
}

TEST_F(cePickingAndLightTest, FlashesFadeOnTheModelTime) {
    struct Row {
        int form;
        float seconds, intensity, reach;
        float at, wantIntensity;  // after this much model time; a negative intensity: off
    };
    const Row rows[] = {
        {0, 1.0f, 50.0f, 150.0f, 0.0f, 50.0f}, {0, 1.0f, 50.0f, 150.0f, 0.5f, 25.0f},
        {0, 1.0f, 50.0f, 150.0f, 1.0f, -1.0f}, {1, 1.5f, 6.0f, 12.0f, 0.075f, 2.0f},
        {1, 1.5f, 6.0f, 12.0f, 0.225f, 6.0f},  {1, 1.5f, 6.0f, 12.0f, 0.8625f, 3.0f},
        {1, 1.5f, 6.0f, 12.0f, 1.5f, -1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "form " << row.form << " at " << row.at);
        ceLight light;
        light.SetPosition(7.0f, 8.0f, -9.0f);
        light.light.type = cLight::NONE;
        light.Flash(row.form, 0xFF204080u, row.intensity, row.reach, row.seconds);
        // Three frames of a third each, plus one paused frame that changes nothing.
        for (int i = 0; i < 3; ++i) {
            light.Update(row.at / 3.0f, row.at / 3.0f);
            if (i == 1) {
                const cLight before = light.light;
                const float timer = light.timer;
                light.Update(0.02f, 0.0f);
                EXPECT_EQ(light.timer, timer) << "no model time: no fade";
                EXPECT_EQ(light.light.intensity, before.intensity);
            }
        }
        if (row.at == 0.0f && row.form == 1) {
            continue;
        }
        if (row.wantIntensity < 0.0f) {
            EXPECT_EQ(light.light.type, cLight::NONE);
            EXPECT_EQ(light.timer, 0.0f);
            continue;
        }
        EXPECT_EQ(light.light.type, cLight::POINT);
        EXPECT_NEAR(light.light.intensity, row.wantIntensity, 1e-3f);
        EXPECT_NEAR(light.light.range, row.reach * row.wantIntensity / row.intensity, 1e-3f);
        EXPECT_EQ(light.light.colour, 0xFF204080u);
        EXPECT_FLOAT_EQ(light.light.x, 7.0f);
        EXPECT_FLOAT_EQ(light.light.z, -9.0f);
    }

    // A second flash restarts with its own values.
    ceLight light;
    light.Flash(0, 0xFFFFFFFFu, 50.0f, 150.0f, 1.0f);
    light.Update(0.5f, 0.5f);
    light.Flash(0, 0xFF0000FFu, 10.0f, 100.0f, 2.0f);
    light.Update(1.0f, 1.0f);
    EXPECT_NEAR(light.light.intensity, 5.0f, 1e-4f);
    EXPECT_NEAR(light.light.range, 50.0f, 1e-3f);
    EXPECT_EQ(light.light.colour, 0xFF0000FFu);
}

}  // namespace
