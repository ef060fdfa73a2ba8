// Tests of the physics world: the worked contact example, the resolution and routing rules, killed
// entities, names kept by the bookkeeping, detection against an all-pairs check, and repeatable
// results whatever the heap did.
#include "scene/cPhysicsWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "base/cRandom.h"
#include "scene/PhysicsFixture.h"

namespace {

using cPhysicsWorldTest = PhysicsFixture;

TEST_F(cPhysicsWorldTest, TwoClosingSpheresBounceAndPartByHalfTheDepthEach) {
    cpSphere* a = Sphere(cVector(0, 0, 0));
    cpSphere* b = Sphere(cVector(1.8f, 0, 0));
    a->SetVelocity(cVector(0.5f, 0, 0));
    b->SetVelocity(cVector(-0.5f, 0, 0));
    World().AddEntity(a);
    World().AddEntity(b);
    World().DetectCollisions();
    ASSERT_EQ(World().GetContacts().GetCount(), 1);
    World().ResolveContacts();
    EXPECT_EQ(World().GetContacts().GetCount(), 0);
    const float jn = -(1.19f * 1.0f) / 2.0f;
    EXPECT_NEAR(jn, -0.595f, 1e-6f);
    // Whichever tested, each momentum changed by 0.595 along the line between them.
    EXPECT_VEC_NEAR(a->GetLinearMomentum(), 0.5f - 0.595f, 0.0f, 0.0f, 1e-5f);
    EXPECT_VEC_NEAR(b->GetLinearMomentum(), -0.5f + 0.595f, 0.0f, 0.0f, 1e-5f);
    EXPECT_VEC_NEAR(a->GetPhysicsPosition(), -0.1f, 0.0f, 0.0f, 1e-5f);
    EXPECT_VEC_NEAR(b->GetPhysicsPosition(), 1.9f, 0.0f, 0.0f, 1e-5f);
    EXPECT_VEC_NEAR(b->GetPosition(), 1.9f, 0.0f, 0.0f, 1e-5f);  // the body follows
}

TEST_F(cPhysicsWorldTest, ResolutionRules) {
    struct Case {
        const char* name;
        float va, vb;    // velocities along x; b sits 1.8 to the right of a
        bool bCanBeHit;  // false: a cannot collide with b
        bool aDynamic, bDynamic;
        float massA, massB;
        float slide;  // tangential velocity of a along y
        float frictionBoth;
        cVector momentumA;  // expected
        float positionA, positionB;
    };
    const Case cases[] = {
        {"moving apart", -0.5f, 0.5f, true, true, true, 1, 1, 0, 0, {-0.5f, 0, 0}, 0.0f, 1.8f},
        {"b cannot be hit", 0.5f, -0.5f, false, true, true, 1, 1, 0, 0, {0.5f, 0, 0}, 0.0f, 2.0f},
        {"no friction", 0.5f, -0.5f, true, true, true, 1, 1, 3, 0, {-0.095f, 3, 0}, -0.1f, 1.9f},
        {"friction stops the slide",
         0.5f,
         -0.5f,
         true,
         true,
         true,
         1,
         1,
         0.1f,
         1,
         {-0.095f, 0.05f, 0},
         -0.1f,
         1.9f},
        {"friction bounded by mu jn",
         0.5f,
         -0.5f,
         true,
         true,
         true,
         1,
         1,
         3,
         0.5f,
         {-0.095f, 3 - 0.25f * 0.595f, 0},
         -0.1f,
         1.9f},
        {"neither dynamic", 0.5f, -0.5f, true, false, false, 1, 1, 0, 0, {0.5f, 0, 0}, -0.1f, 1.9f},
        {"massless dynamic side", 0.5f, -0.5f, true, true, true, 1, 0, 0, 0, {0.5f, 0, 0}, -0.1f, 1.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cpSphere* a = Sphere(cVector(0, 0, 0), 1.0f, c.massA);
        cpSphere* b = Sphere(cVector(1.8f, 0, 0), 1.0f, c.massB);
        a->SetVelocity(cVector(c.va, c.slide, 0));
        b->SetVelocity(cVector(c.vb, 0, 0));
        a->SetDynamic(c.aDynamic);
        b->SetDynamic(c.bDynamic);
        b->SetCanBeHit(c.bCanBeHit);
        a->SetFriction(c.frictionBoth);
        b->SetFriction(c.frictionBoth);
        cContact contact = a->Collide(b, true);
        ASSERT_TRUE(contact.hit);
        World().GetContacts().Add(contact);
        World().ResolveContacts();
        EXPECT_VEC_NEAR(a->GetLinearMomentum(), c.momentumA.x, c.momentumA.y, c.momentumA.z, 1e-5f);
        EXPECT_NEAR(a->GetPhysicsPosition().x, c.positionA, 1e-5f);
        EXPECT_NEAR(b->GetPhysicsPosition().x, c.positionB, 1e-5f);
        EXPECT_TRUE(Finite(a->GetLinearMomentum()) && Finite(b->GetLinearMomentum()));
        EXPECT_TRUE(Finite(a->GetAngularMomentum()) && Finite(b->GetAngularMomentum()));
    }
}

TEST_F(cPhysicsWorldTest, AMasslessSphereHitByAMassiveOneStaysFinite) {
    cpSphere* light = Sphere(cVector(0, 0, 0), 1.0f, 0.0f, "Light");
    cpSphere* heavy = Sphere(cVector(1.5f, 0.2f, 0), 1.0f, 10.0f, "Heavy");
    heavy->SetVelocity(cVector(-1, 0, 0));
    heavy->SetAngularVelocity(cVector(0, 0, 2));
    World().AddEntity(light);
    World().AddEntity(heavy);
    for (int i = 0; i < 5; ++i) {
        StepWorld();
    }
    for (cpSphere* s : {light, heavy}) {
        EXPECT_TRUE(Finite(s->GetPhysicsPosition()));
        EXPECT_TRUE(Finite(s->GetVelocity()));
        EXPECT_TRUE(Finite(s->GetAngularVelocity()));
        EXPECT_TRUE(Finite(s->GetLinearMomentum()));
        EXPECT_TRUE(Finite(s->GetAngularMomentum()));
    }
    EXPECT_VEC_NEAR(light->GetVelocity(), 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(cPhysicsWorldTest, ContactsGoWhereTheirEntitiesKeepThem) {
    struct Case {
        const char* name;
        bool globalTester;  // a plane and a line, else two spheres
        bool ownA, ownB;
        int inA, inB, inWorld;
    };
    const Case cases[] = {
        {"hashed, neither keeps", false, false, false, 0, 0, 1},
        {"hashed, one keeps", false, true, false, 1, 0, 0},
        {"hashed, both keep", false, true, true, 1, 1, 0},
        {"global, line keeps", true, false, true, 0, 1, 1},
        {"global, neither keeps", true, false, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World().Clear();
        cPhysicsEntity* a;
        cPhysicsEntity* b;
        if (c.globalTester) {
            a = Plane();
            b = Line(cVector(0, 0, -10), cVector(0, 0, -9));
        } else {
            a = Sphere(cVector(0, 0, 0));
            b = Sphere(cVector(1.5f, 0, 0));
        }
        a->SetOwnContacts(c.ownA);
        b->SetOwnContacts(c.ownB);
        World().AddEntity(a);
        World().AddEntity(b);
        World().DetectCollisions();
        EXPECT_EQ(a->GetContacts().GetCount(), c.inA);
        EXPECT_EQ(b->GetContacts().GetCount(), c.inB);
        EXPECT_EQ(World().GetContacts().GetCount(), c.inWorld);
        // Neither the plane nor the line is dynamic: the resolved contact gives no impulse.
        World().ResolveContacts();
        EXPECT_VEC_NEAR(b->GetLinearMomentum(), 0.0f, 0.0f, 0.0f, 0.0f);
        World().DetectCollisions();  // the own lists start empty every detection
        EXPECT_EQ(a->GetContacts().GetCount(), c.inA);
        World().GetContacts().SetCount(0);
    }
}

TEST_F(cPhysicsWorldTest, AKilledEntityTakesPartInNoContact) {
    cpSphere* a = Sphere(cVector(0, 0, 0));
    cpSphere* b = Sphere(cVector(1, 0, 0));
    cpSphere* c = Sphere(cVector(-1, 0, 0));
    for (cpSphere* s : {a, b, c}) {
        World().AddEntity(s);
    }
    World().DetectCollisions();
    EXPECT_EQ(World().GetContacts().GetCount(), 3);
    World().GetContacts().SetCount(0);
    b->Kill();
    World().DetectCollisions();
    ASSERT_EQ(World().GetContacts().GetCount(), 1);
    const cContact& left = World().GetContacts()[0];
    EXPECT_TRUE((left.a == a && left.b == c) || (left.a == c && left.b == a));
    World().GetContacts().SetCount(0);
    World().RemoveEntity(b);
    EXPECT_EQ(World().GetEntityCount(), 2);
    EXPECT_FALSE(a->GetNeighbours().Contains(b));
}

TEST_F(cPhysicsWorldTest, EntitiesOfOneNameKeepTheirNames) {
    cpSphere* first = Sphere(cVector(0, 0, 0), 1.0f, 1.0f, "Detector");
    cpSphere* second = Sphere(cVector(1, 0, 0), 1.0f, 1.0f, "Detector");
    World().AddEntity(second);
    World().AddEntity(first);
    EXPECT_STREQ(first->GetName().GetText(), "Detector");
    EXPECT_STREQ(second->GetName().GetText(), "Detector");
    EXPECT_EQ(World().GetEntity(0), first);  // equal names by creation
    EXPECT_TRUE(first->GetNeighbours().Contains(second));
    World().DetectCollisions();
    EXPECT_EQ(World().GetContacts().GetCount(), 1);
    World().GetContacts().SetCount(0);
    World().RemoveEntity(first);
    EXPECT_EQ(World().GetEntity(0), second);
    EXPECT_STREQ(second->GetName().GetText(), "Detector");
}

TEST_F(cPhysicsWorldTest, DetectionFindsWhatAnAllPairsTestFinds) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        World().Clear();
        std::vector<cpSphere*> spheres;
        cRandom random(seed);
        for (int i = 0; i < 150; ++i) {
            const cVector at(random.FloatRange(-150, 150), random.FloatRange(-150, 150),
                             random.FloatRange(-20, 20));
            spheres.push_back(Sphere(at, random.FloatRange(0.5f, 6.0f)));
            World().AddEntity(spheres.back());
        }
        std::set<std::pair<const void*, const void*>> expected;
        for (size_t i = 0; i < spheres.size(); ++i) {
            for (size_t j = i + 1; j < spheres.size(); ++j) {
                if (spheres[i]->Collide(spheres[j], true).hit) {
                    expected.insert({std::min<const void*>(spheres[i], spheres[j]),
                                     std::max<const void*>(spheres[i], spheres[j])});
                }
            }
        }
        EXPECT_GT(expected.size(), 0u);
        World().DetectCollisions();
        std::set<std::pair<const void*, const void*>> found;
        for (int i = 0; i < World().GetContacts().GetCount(); ++i) {
            const cContact& c = World().GetContacts()[i];
            found.insert({std::min<const void*>(c.a, c.b), std::max<const void*>(c.a, c.b)});
        }
        EXPECT_EQ(found.size(), static_cast<size_t>(World().GetContacts().GetCount()));  // each pair once
        EXPECT_EQ(found, expected);
        World().GetContacts().SetCount(0);
    }
}

// The mouse ray is not filed in the hash: it meets the spheres it crosses, made before it or after
// it, as a test of every sphere finds them, and nothing while its box is one the hash would park.
TEST_F(cPhysicsWorldTest, RayMeetsTheSpheresItCrosses) {
    const struct {
        const char* name;
        cVector from, to;
        bool parked;
    } cases[] = {
        {"across", cVector(-120, -100, -30), cVector(110, 120, 25), false},
        {"steep", cVector(5, -3, -400), cVector(-4, 6, 400), false},
        {"too long", cVector(-1e7f, 0, 0), cVector(1e7f, 10, 1e7f), true},
        {"not finite", cVector(0, 0, 0), cVector(NAN, 0, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World().Clear();
        cRandom random(7);
        std::vector<cpSphere*> spheres;
        cpLine* ray = nullptr;
        for (int i = 0; i < 300; ++i) {
            if (i == 150) {
                ray = Line(c.from, c.to);
                ray->SetOwnContacts(true);
                World().AddEntity(ray);
            }
            const cVector at(random.FloatRange(-120, 120), random.FloatRange(-120, 120),
                             random.FloatRange(-30, 30));
            spheres.push_back(Sphere(at, random.FloatRange(1.0f, 9.0f)));
            World().AddEntity(spheres.back());
        }
        std::set<const void*> expected;
        for (cpSphere* s : spheres) {
            if (!c.parked && ray->Collide(s, true).hit) {
                expected.insert(s);
            }
        }
        World().UpdateObjects();
        World().DetectCollisions();
        std::set<const void*> found;
        for (int i = 0; i < ray->GetContacts().GetCount(); ++i) {
            EXPECT_EQ(ray->GetContacts()[i].a, ray);
            found.insert(ray->GetContacts()[i].b);
        }
        EXPECT_EQ(found.size(), static_cast<size_t>(ray->GetContacts().GetCount()));  // each once
        EXPECT_EQ(found, expected);
        EXPECT_EQ(c.parked, expected.empty());
        EXPECT_FALSE(World().GetHashSpace().Holds(ray));
        World().GetContacts().SetCount(0);
    }
}

using PairList = std::vector<std::pair<const void*, const void*>>;

// The detection's rule as a walk: every colliding entity p in list order; a hashed p tests the
// neighbours made before it, in the order of its neighbour list, whose boxes overlap its own, then
// the queried entities (the rays) made before it whose boxes overlap its own; a queried p the filed
// entities made before it, in list order, whose boxes overlap its own; a global p every other
// entity. A parked entity, or a ray whose box the hash space would park, meets no filed one. The
// pairs that hit, in order: those for the world's list and those of the entity that keeps its own.
void WalkContacts(cPhysicsWorld& world, const cPhysicsEntity* keeper, PairList& toWorld, PairList& kept) {
    auto test = [&](cPhysicsEntity* p, cPhysicsEntity* q) {
        if (!q->Collides() || q->IsBusy() || !p->CanInteract(q)) {
            return;
        }
        const cContact c = p->Collide(q, true);
        if (!c.hit) {
            return;
        }
        if (p->IsGlobal() || (!p->KeepsOwnContacts() && !q->KeepsOwnContacts())) {
            toWorld.push_back({c.a, c.b});
        }
        if (p == keeper || q == keeper) {
            kept.push_back({c.a, c.b});
        }
    };
    for (int i = 0; i < world.GetEntityCount(); ++i) {
        cPhysicsEntity* p = world.GetEntity(i);
        if (!p->Collides() || p->IsBusy()) {
            continue;
        }
        auto meets = [&](const cPhysicsEntity* filed, const cPhysicsEntity* ray) {
            return !filed->IsGlobal() && !filed->IsQueried() && !filed->IsParked() &&
                   filed->GetSerial() < p->GetSerial() && cPhysicsEntity::BoxesOverlap(filed, ray) &&
                   world.GetHashSpace().FilesBox(ray->GetWorldBox());
        };
        if (p->IsQueried()) {
            for (int k = 0; k < world.GetEntityCount(); ++k) {
                cPhysicsEntity* q = world.GetEntity(k);
                if (meets(q, p)) {
                    test(p, q);
                }
            }
            continue;
        }
        if (!p->IsGlobal()) {
            cBodyList& neighbours = p->GetNeighbours();
            for (int n = 0; n < neighbours.GetCount(); ++n) {
                cPhysicsEntity* q = static_cast<cPhysicsEntity*>(neighbours[n]);
                if (q->GetSerial() < p->GetSerial() && cPhysicsEntity::BoxesOverlap(p, q)) {
                    test(p, q);
                }
            }
            for (int k = 0; k < world.GetEntityCount(); ++k) {
                cPhysicsEntity* q = world.GetEntity(k);
                if (q->IsQueried() && q->GetSerial() < p->GetSerial() && !p->IsParked() &&
                    cPhysicsEntity::BoxesOverlap(p, q) && world.GetHashSpace().FilesBox(q->GetWorldBox())) {
                    test(p, q);
                }
            }
            continue;
        }
        for (int k = 0; k < world.GetEntityCount(); ++k) {
            cPhysicsEntity* q = world.GetEntity(k);
            if (q != p && !(q->IsGlobal() && q->GetSerial() >= p->GetSerial())) {
                test(p, q);
            }
        }
    }
}

PairList Pairs(const cArray<cContact>& contacts) {
    PairList pairs;
    for (int i = 0; i < contacts.GetCount(); ++i) {
        pairs.push_back({contacts[i].a, contacts[i].b});
    }
    return pairs;
}

// A crowded scene, filed on three levels, of spheres of a few shared names with a plane, a ray that
// keeps its contacts, entities that do not collide, cannot be hit or are busy: every step's contacts
// come in the walk's order, also while the filing lags the boxes, with a box of NaN, and with a
// sphere filed in the hash space alone.
TEST_F(cPhysicsWorldTest, ContactsComeInTheOrderOfTheNeighbourWalk) {
    cRandom random(5);
    cpSphere* loner = Sphere(cVector(0, 0, 0), 10.0f, 1.0f, "Loner");  // made first: the others test it
    const char* names[] = {"Bee", "Sphere", "Jar", "Bee"};
    std::vector<cpSphere*> spheres;
    for (int i = 0; i < 400; ++i) {
        const cVector at(random.FloatRange(-60, 60), random.FloatRange(-60, 60), random.FloatRange(-8, 8));
        cpSphere* s = Sphere(at, random.FloatRange(0.3f, 4.0f), 1.0f, names[i % 4]);
        s->SetVelocity(
            cVector(random.FloatRange(-40, 40), random.FloatRange(-40, 40), random.FloatRange(-4, 4)));
        s->SetCollides(i % 17 != 0);
        s->SetCanBeHit(i % 19 != 0);
        s->SetBusy(i % 29 == 0);
        spheres.push_back(s);
        World().AddEntity(s);
        if (i == 150) {
            World().AddEntity(Plane());
        }
    }
    cpLine* ray = Line(cVector(-50, -50, -30), cVector(50, 40, 30));
    ray->SetOwnContacts(true);
    World().AddEntity(ray);
    for (int i = 0; i < 40; ++i) {  // made after the ray: they test it
        const cVector at(random.FloatRange(-40, 40), random.FloatRange(-40, 40), random.FloatRange(-20, 20));
        cpSphere* s = Sphere(at, random.FloatRange(2.0f, 8.0f), 1.0f, names[i % 4]);
        s->SetCollides(i % 9 != 0);
        spheres.push_back(s);
        World().AddEntity(s);
    }
    std::set<int> levels;
    for (cpSphere* s : spheres) {
        levels.insert(s->GetCellRange().level);
    }
    EXPECT_GE(levels.size(), 2u);
    size_t total = 0;
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        World().UpdateObjects();
        if (step % 10 == 9) {
            // Moved after the filing: the neighbours are those of the old places.
            for (int i = 0; i < 400; i += 7) {
                spheres[i]->SetPosition(spheres[i]->GetPhysicsPosition() + cVector(30, 0, 0));
                spheres[i]->UpdateBoundingBox();
            }
        }
        if (step == 25 || step == 26) {
            spheres[3]->SetPosition(step == 25 ? cVector(NAN, 0, 0) : cVector(0, 0, 0));
            spheres[3]->UpdateBoundingBox();
        }
        if (step == 30) {
            World().GetHashSpace().AddObject(loner);  // a neighbour that is not listed
        }
        PairList toWorld, kept;
        WalkContacts(World(), ray, toWorld, kept);
        World().DetectCollisions();
        EXPECT_EQ(Pairs(World().GetContacts()), toWorld);
        EXPECT_EQ(Pairs(ray->GetContacts()), kept);
        total += toWorld.size() + kept.size();
        World().ResolveContacts();
        for (int i = 0; i < World().GetEntityCount(); ++i) {
            World().GetEntity(i)->Update(0.01f, 0.01f);
        }
    }
    EXPECT_GT(total, 1000u);
    World().GetHashSpace().RemoveObject(loner);
}

// 200 spheres bouncing for 500 steps; the positions as raw bits.
std::vector<uint32_t> RunScene(cPhysicsWorld& world, std::vector<std::unique_ptr<cPhysicsEntity>>& owned,
                               int heapNoise) {
    // Blocks of varying sizes between the spheres move them to other addresses.
    std::vector<void*> noise;
    cRandom random(99);
    std::vector<cpSphere*> spheres;
    for (int i = 0; i < 200; ++i) {
        for (int k = 0; k < heapNoise; ++k) {
            noise.push_back(MemAllocate(static_cast<size_t>(16 + (i * 37 + k * 11) % 400), "test", 0));
        }
        cpSphere* s = NEW cpSphere();
        s->SetName(i % 3 == 0 ? "Bee" : "Sphere");  // names shared by many
        owned.emplace_back(s);
        s->SetRadius(random.FloatRange(0.5f, 2.0f));
        s->SetMass(random.FloatRange(0.5f, 3.0f));
        s->SetPosition(
            cVector(random.FloatRange(-30, 30), random.FloatRange(-30, 30), random.FloatRange(-5, 5)));
        s->SetVelocity(cVector(random.FloatRange(-5, 5), random.FloatRange(-5, 5), random.FloatRange(-1, 1)));
        s->Update(0.0f, 0.0f);
        s->SetVelocity(cVector(random.FloatRange(-5, 5), random.FloatRange(-5, 5), random.FloatRange(-1, 1)));
        world.AddEntity(s);
        spheres.push_back(s);
    }
    for (int step = 0; step < 500; ++step) {
        world.Step();
        for (int i = 0; i < world.GetEntityCount(); ++i) {
            world.GetEntity(i)->Update(0.01f, 0.01f);
        }
    }
    std::vector<uint32_t> bits;
    for (cpSphere* s : spheres) {
        const cVector p = s->GetPhysicsPosition();
        for (float f : {p.x, p.y, p.z}) {
            uint32_t b;
            std::memcpy(&b, &f, 4);
            bits.push_back(b);
        }
    }
    world.Clear();
    for (void* block : noise) {
        MemFree(block);
    }
    return bits;
}

TEST_F(cPhysicsWorldTest, TheSameSceneGivesTheSameBitsWhateverTheHeap) {
    std::vector<uint32_t> first;
    std::vector<uint32_t> second;
    {
        std::vector<std::unique_ptr<cPhysicsEntity>> entities;
        first = RunScene(World(), entities, 0);
    }
    {
        std::vector<std::unique_ptr<cPhysicsEntity>> entities;
        second = RunScene(World(), entities, 3);
    }
    ASSERT_EQ(first.size(), 600u);
    EXPECT_EQ(first, second);
}

}  // namespace
