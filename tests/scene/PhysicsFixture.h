// PhysicsFixture: an interpreter (for groups and commands) and a captured console (InterpreterFixture),
// plus makers of shapes that the fixture owns and deletes after the test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/InterpreterFixture.h"
#include "scene/cPhysicsWorld.h"
#include "scene/cpLine.h"
#include "scene/cpPlane.h"
#include "scene/cpPoint.h"
#include "scene/cpSphere.h"

class PhysicsFixture : public InterpreterFixture {
protected:
    void TearDown() override {
        world.reset();
        owned.clear();
        InterpreterFixture::TearDown();
    }

    template <typename T>
    T* Own(T* entity, const char* name) {
        entity->SetName(name);
        owned.emplace_back(entity);
        return entity;
    }
    // A sphere with its bounds and inertia computed, as after its first step.
    cpSphere* Sphere(const cVector& at, float radius = 1.0f, float mass = 1.0f, const char* name = "Sphere") {
        cpSphere* s = Own(NEW cpSphere(), name);
        s->SetRadius(radius);
        s->SetMass(mass);
        s->SetPosition(at);
        s->Update(0.0f, 0.0f);
        return s;
    }
    cpPoint* Point(const cVector& at) {
        cpPoint* p = Own(NEW cpPoint(), "Point");
        p->SetPosition(at);
        p->Update(0.0f, 0.0f);
        return p;
    }
    cpLine* Line(const cVector& from, const cVector& to) {
        cpLine* l = Own(NEW cpLine(), "Line");
        l->SetPosition(from);
        l->SetEnd(to);
        l->Update(0.0f, 0.0f);
        return l;
    }
    cpPlane* Plane() {
        cpPlane* p = Own(NEW cpPlane(), "Plane");
        p->Update(0.0f, 0.0f);
        return p;
    }
    cPhysicsWorld& World() {
        if (!world) {
            world.reset(NEW cPhysicsWorld());
        }
        return *world;
    }
    // One step as the game world takes it: the world's step, then every entity's update.
    void StepWorld(float dt = 0.01f) {
        World().Step();
        for (int i = 0; i < World().GetEntityCount(); ++i) {
            World().GetEntity(i)->Update(dt, dt);
        }
    }

    static bool Finite(const cVector& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }

    std::unique_ptr<cPhysicsWorld> world;  // deleted before the entities it lists
    std::vector<std::unique_ptr<cPhysicsEntity>> owned;
};

#define EXPECT_VEC_NEAR(v, ex, ey, ez, tol)                                                                  \
    do {                                                                                                     \
        EXPECT_NEAR((v).x, ex, tol);                                                                         \
        EXPECT_NEAR((v).y, ey, tol);                                                                         \
        EXPECT_NEAR((v).z, ez, tol);                                                                         \
    } while (0)
