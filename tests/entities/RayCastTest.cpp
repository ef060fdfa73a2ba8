// The mouse ray on a real screen: its line under the pointer, its pick among the contacts of the
// last pass, and detector spheres picked where they are seen.
#include <gtest/gtest.h>

#include <cmath>

#include "base/cRandom.h"
#include "entities/ceCamera.h"
#include "entities/ceMouseDetectorSphere.h"
#include "entities/ceMouseRayCast.h"
#include "game/GameFixture.h"
#include "gui/cInterface.h"
#include "gui/cInterfaceObject.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"

namespace {

// Checks which body the mouse ray picks and where its line runs, first on rays built by hand and
// then in a running world. The hand-built tests fill the contact list themselves and call Update;
// the world tests place the pointer in client pixels and let world updates produce the contacts. A
// pick comes from contacts found earlier, so it trails the pointer, and the tests run further
// frames before they ask for it. The client size is fixed at 1280 by 800, which puts the middle of
// the screen at pixel 640, 400.
class RayCastTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Start();
        gInterface->SetClientSize(1280, 800);
    }
    // Makes the record a physics pass would leave, with the ray as the first party. The point
    // decides how near the contact is.
    static cContact Contact(ceMouseRayCast& ray, cPhysicsEntity* other, const cVector& point) {
        cContact c;
        c.hit = true;
        c.a = &ray;
        c.b = other;
        c.point = point;
        return c;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world->Update(0.01f, 0.01f);
            world->UpdateTransform(cMatrix(), true);
        }
    }
    // The client pixel under which a world point is seen through the world's layer.
    static void Project(const cVector& p, int& px, int& py) {
        // Into camera space, where z is the depth. The point must lie in front of the camera,
        // because the depth is a divisor below.
        const cVector c = p * world_view;
        // Half of the 60-degree vertical view: the tangent of 30 degrees.
        const float f = std::tan(3.14159265f / 6.0f);
        const float w = static_cast<float>(gRenderer->GetScreenWidth());
        const float h = static_cast<float>(gRenderer->GetScreenHeight());
        const float g = static_cast<float>(gRenderer->GetGuiWidth());
        // Perspective onto the virtual screen, which is 1200 high and g wide. The factor h / w
        // narrows x by the screen's shape, and y is subtracted because it grows downwards on the
        // screen. A point straight ahead lands at g / 2 and 600.
        const float mx = g * (0.5f + c.x * h / (2.0f * c.z * w * f));
        const float my = 1200.0f * (0.5f - c.y / (2.0f * c.z * f));
        // Both axes scale by the same h / 1200. On a screen 800 high the virtual 600 becomes pixel
        // 400.
        px = static_cast<int>(std::lround(mx * h / 1200.0f));
        py = static_cast<int>(std::lround(my * h / 1200.0f));
    }
    // Has to be set from the world's layer before Project is called. It is a copy, so it goes
    // stale when the camera moves.
    static inline cMatrix world_view;
};

TEST_F(RayCastTest, ThePickIsTheNearestContactOfThePickGroups) {
    cLayer layer;  // identity view: the camera at the origin looking along +z
    ceMouseRayCast ray;
    ray.SetViewLayer(&layer);
    ceMouseDetectorSphere near, far, equal;
    cpSphere stranger;
    for (ceMouseDetectorSphere* s : {&near, &far, &equal}) {
        s->JoinGroup("MouseDetectorSpheres");
    }
    stranger.JoinGroup("Other");
    // Refills the list in an order that tests the choice: the far body comes first, the nearest
    // belongs to another group, and two bodies share the distance of 20 with near ahead of equal.
    auto contacts = [&] {
        ray.GetContacts().SetCount(0);
        ray.GetContacts().Add(Contact(ray, &far, cVector(0, 0, 50)));
        ray.GetContacts().Add(Contact(ray, &stranger, cVector(0, 0, 11)));
        ray.GetContacts().Add(Contact(ray, &near, cVector(0, 0, 20)));
        ray.GetContacts().Add(Contact(ray, &equal, cVector(0, 0, 20)));
    };
    contacts();
    ray.Update(0.0f, 0.0f);
    EXPECT_EQ(ray.GetPicked(), &stranger) << "without pick groups the nearest of all";
    // Added twice on purpose: a group already present is not entered again.
    ray.AddPickGroup("MouseDetectorSpheres");
    ray.AddPickGroup("MouseDetectorSpheres");
    EXPECT_EQ(ray.GetPickGroupCount(), 1);
    ray.Update(0.0f, 0.0f);
    EXPECT_EQ(ray.GetPicked(), &near) << "a nearer body of another group is ignored; the first of equals";
    // The groups limit the pick only; any body in the contact list can still be found, and one
    // that is not in it gives null.
    EXPECT_EQ(ray.FindContact(&far)->point.z, 50.0f);
    EXPECT_EQ(ray.FindContact(&ray), nullptr);

    ray.SetViewLayer(nullptr);
    // The list is emptied and the pointer moved, so a pick or a line that is still there can only
    // be the old one.
    ray.GetContacts().SetCount(0);
    ray.SetMouse(cVector(0, 0, 0));
    const cVector end = ray.GetEnd();
    ray.Update(0.0f, 0.0f);
    EXPECT_EQ(ray.GetPicked(), &near) << "without a view the last pick stays";
    EXPECT_EQ(ray.GetEnd().y, end.y) << "and the last line";
}

TEST_F(RayCastTest, TheLineRunsUnderThePointerFromDepthTenToAThousand) {
    cLayer layer;
    // The view is turned and shifted so that world and camera space differ; with an identity view
    // a forgotten inversion would go unnoticed.
    layer.GetView().RotateY(0.3f);
    layer.GetView().SetTranslation(cVector(5, -2, 7));
    cMatrix toWorld;
    toWorld.Invert(layer.GetView());
    ceMouseRayCast ray;
    ray.SetViewLayer(&layer);
    const float g = static_cast<float>(gRenderer->GetGuiWidth());
    // The middle of the virtual screen, where the line runs straight along the view axis.
    ray.SetMouse(cVector(g / 2.0f, 600.0f, 0.0f));
    ray.Update(0.0f, 0.0f);
    const cVector nearWant = cVector(0, 0, 10) * toWorld;
    const cVector farWant = cVector(0, 0, 1000) * toWorld;
    EXPECT_NEAR(ray.GetPhysicsPosition().x, nearWant.x, 1e-4f);
    EXPECT_NEAR(ray.GetPhysicsPosition().z, nearWant.z, 1e-4f);
    // The tolerance is wider than at the near end because float error grows with the distance of
    // 1000.
    EXPECT_NEAR(ray.GetEnd().x, farWant.x, 1e-2f);
    EXPECT_NEAR(ray.GetEnd().z, farWant.z, 1e-2f);

    // The top left corner of the virtual screen: the edge of the 60-degree view.
    ray.SetMouse(cVector(0, 0, 0));
    ray.Update(0.0f, 0.0f);
    const float f = std::tan(3.14159265f / 6.0f);
    const float aspect = static_cast<float>(gRenderer->GetScreenWidth()) / gRenderer->GetScreenHeight();
    // The far end is at depth 1000 along the view axis and not 1000 along the line. The upper edge
    // there is 1000 times tan 30, about 577, and the left edge is that times the aspect.
    const cVector corner = cVector(-1000.0f * f * aspect, 1000.0f * f, 1000.0f) * toWorld;
    EXPECT_NEAR(ray.GetEnd().x, corner.x, 1e-2f);
    EXPECT_NEAR(ray.GetEnd().y, corner.y, 1e-2f);
    EXPECT_NEAR(ray.GetEnd().z, corner.z, 1e-2f);
}

TEST_F(RayCastTest, SpheresSeenAnywhereOnTheScreenArePickedWithALag) {
    Load({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 50 50 -100", "<",
          "SpawnEntity ball MOUSEDETECTORSPHERE", "> ball", "sp Position 50 50 0", "<"});
    ceMouseDetectorSphere* ball = Find<ceMouseDetectorSphere>("ball");
    ASSERT_NE(ball, nullptr);
    // The frames come before the view is read, so that the camera has set it.
    Frames(2);
    world_view = world->GetLayer()->GetView();
    // A fixed seed gives the same positions in every run, so a failing index can be repeated.
    cRandom random(12345);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        // Within the view cone at depths 60 to 140.
        const float depth = random.FloatRange(60.0f, 140.0f);
        // The edge of the view is at 0.577 of the depth. At depth 100 the ball stays within 45 to
        // the sides and 36 up or down, inside the edge at about 58. The camera is at z -100, so
        // the world z is the depth less 100.
        const float spread = depth * 0.45f;
        const cVector p(50.0f + random.FloatRange(-spread, spread),
                        50.0f + random.FloatRange(-spread * 0.8f, spread * 0.8f), depth - 100.0f);
        ball->SetPosition(p);
        int px = 0, py = 0;
        Project(p, px, py);
        gInterface->SetMouseClientPosition(px, py);
        world->Update(0.01f, 0.01f);
        world->UpdateTransform(cMatrix(), true);
        // Only the first round can show the lag. In later rounds the ball is already the pick from
        // the round before, so a late answer would look the same as a prompt one.
        if (i == 0) {
            EXPECT_NE(world->GetRayCast()->GetPicked(), ball) << "the pick lags the pointer";
        }
        Frames(2);
        EXPECT_EQ(world->GetRayCast()->GetPicked(), ball);
    }
}

TEST_F(RayCastTest, AContactedEntityDeletedBetweenStepsIsNeverRead) {
    Load({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 50 50 -100", "<",
          "SpawnEntity ball MOUSEDETECTORSPHERE", "> ball", "sp Position 50 50 0", "<"});
    // The middle of the client area; camera and ball share x and y, so the ball lies right under
    // it.
    gInterface->SetMouseClientPosition(640, 400);
    Frames(3);
    ASSERT_EQ(world->GetRayCast()->GetPicked(), Find<ceMouseDetectorSphere>("ball"));
    Script({"DespawnEntity ball"});
    world->Update(0.001f, 0.001f);  // no fixed step: the ray picks from the contacts it has
    // A click makes the world use its pick while the deleted ball may still be in the contact
    // list.
    world->HandleEvent(nullptr, cInterfaceObject::EVENT_MOUSEDOWN, 0, 0.0f, 0.0f, 0);
    EXPECT_EQ(world->GetRayCast()->GetPicked(), nullptr);
    EXPECT_EQ(world->GetHoveredEntity(), nullptr);
}

TEST_F(RayCastTest, ADetectorsOwnerIsForgottenWithItAndClicksCountOnce) {
    // A PROBE serves as the bed, since the detector only needs some entity as its owner.
    Load({"SpawnEntity bed PROBE", "SpawnEntity ball MOUSEDETECTORSPHERE"});
    ceMouseDetectorSphere* ball = Find<ceMouseDetectorSphere>("ball");
    cBody* bed = world->FindEntity("bed");
    ball->SetOwner(bed);
    EXPECT_EQ(ball->GetOwner(), bed);
    ball->SetClicked();
    ball->SetClicked();
    EXPECT_TRUE(ball->TestAndClearClicked());
    EXPECT_FALSE(ball->TestAndClearClicked()) << "two clicks before the test are seen once";
    // No world update is asked for between the despawn and the question, so the owner must be gone
    // at once.
    Script({"DespawnEntity bed"});
    EXPECT_EQ(ball->GetOwner(), nullptr) << "a deleted owner is never handed out";
}

}  // namespace
