// Benchmark of collision detection per physics step against Bullet's collision world: 200 moving
// spheres and one mouse ray, fed the same precomputed positions. Ours: SetPosition and the bounding
// box of every sphere, the ray's position, end and box, UpdateObject for every entity and
// DetectCollisions, then the contact lists are emptied unresolved. Bullet: setWorldTransform for
// every sphere, performDiscreteCollisionDetection (dynamic AABB tree broad phase, sphere-sphere
// narrow phase) and one all-hits rayTest. Neither side integrates or resolves; both single-threaded.
// Before timing, every step is checked to find the same touching pairs and ray hits.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/cRandom.h"
#include "scene/cPhysicsWorld.h"
#include "scene/cpLine.h"
#include "scene/cpSphere.h"

namespace {

constexpr int SPHERES = 200;
constexpr int STEPS = 1000;
constexpr int CHECKED_STEPS = STEPS;  // all of them: the ray meets a sphere only every few dozen steps
constexpr float DT = 0.01f;
constexpr float REGION = 100.0f;  // x and y in -REGION .. REGION
constexpr float FLOOR = -10.0f;   // z in FLOOR .. 0
constexpr float SLACK = 1e-4f;

struct Scenario {
    std::vector<float> radius;
    std::vector<std::vector<cVector>> positions;  // [step][sphere]
    std::vector<cVector> rayEnd;                  // [step]
    cVector rayStart{0.0f, 0.0f, -300.0f};
};

// Spheres bounce off the walls of the region; every position is worked out before any timing.
Scenario MakeScenario() {
    Scenario s;
    cRandom random(20261218);
    std::vector<cVector> p(SPHERES);
    std::vector<cVector> v(SPHERES);
    for (int i = 0; i < SPHERES; ++i) {
        s.radius.push_back(random.FloatRange(0.5f, 2.0f));
        p[i] = cVector(random.FloatRange(-REGION, REGION), random.FloatRange(-REGION, REGION),
                       random.FloatRange(FLOOR, 0.0f));
        cVector d(random.FloatRange(-1, 1), random.FloatRange(-1, 1), random.FloatRange(-1, 1));
        d.Normalize();
        v[i] = d * random.FloatRange(0.0f, 5.0f);
    }
    const float lo[3] = {-REGION, -REGION, FLOOR};
    const float hi[3] = {REGION, REGION, 0.0f};
    for (int step = 0; step < STEPS; ++step) {
        for (int i = 0; i < SPHERES; ++i) {
            p[i] += v[i] * DT;
            float* pc = &p[i].x;
            float* vc = &v[i].x;
            for (int axis = 0; axis < 3; ++axis) {
                if ((pc[axis] < lo[axis] && vc[axis] < 0) || (pc[axis] > hi[axis] && vc[axis] > 0)) {
                    vc[axis] = -vc[axis];
                }
            }
        }
        s.positions.push_back(p);
        const double angle = 2.0 * M_PI * step / STEPS;
        s.rayEnd.push_back(cVector(static_cast<float>(50.0 * std::cos(angle)),
                                   static_cast<float>(50.0 * std::sin(angle)), 0.0f));
    }
    return s;
}

const Scenario& GetScenario() {
    static const Scenario scenario = MakeScenario();
    return scenario;
}

using Pairs = std::set<std::pair<int, int>>;

// ---------------------------------------------------------------------------------------------------
// Ours

struct Ours {
    cPhysicsWorld world;
    std::vector<std::unique_ptr<cpSphere>> spheres;
    std::unique_ptr<cpLine> ray;
    std::map<const cPhysicsEntity*, int> index;  // for the check only

    Ours() {
        const Scenario& s = GetScenario();
        for (int i = 0; i < SPHERES; ++i) {
            cpSphere* sphere = NEW cpSphere();
            sphere->SetName("Sphere");
            sphere->SetRadius(s.radius[i]);
            sphere->SetMass(1.0f);
            sphere->SetPosition(s.positions[0][i]);
            sphere->Update(0.0f, 0.0f);  // bounds and inertia
            spheres.emplace_back(sphere);
            index[sphere] = i;
            world.AddEntity(sphere);
        }
        ray.reset(NEW cpLine());
        ray->SetName("MouseRay");
        ray->SetOwnContacts(true);
        ray->SetPosition(s.rayStart);
        ray->SetEnd(s.rayEnd[0]);
        ray->ComputeBoundingBox();
        world.AddEntity(ray.get());
    }
    ~Ours() { world.Clear(); }

    void Step(int step) {
        const Scenario& s = GetScenario();
        const std::vector<cVector>& p = s.positions[step];
        for (int i = 0; i < SPHERES; ++i) {
            spheres[i]->SetPosition(p[i]);
            spheres[i]->UpdateBoundingBox();
        }
        ray->SetPosition(s.rayStart);
        ray->SetEnd(s.rayEnd[step]);
        ray->ComputeBoundingBox();
        world.UpdateObjects();
        world.DetectCollisions();
    }
    void EmptyContacts() {
        world.GetContacts().SetCount(0);
        ray->GetContacts().SetCount(0);
    }
    void Collect(Pairs& pairs, std::set<int>& onRay) {
        cArray<cContact>& contacts = world.GetContacts();
        for (int i = 0; i < contacts.GetCount(); ++i) {
            const int a = index[contacts[i].a];
            const int b = index[contacts[i].b];
            pairs.insert({a < b ? a : b, a < b ? b : a});
        }
        for (int i = 0; i < ray->GetContacts().GetCount(); ++i) {
            onRay.insert(index[ray->GetContacts()[i].GetOther(ray.get())]);
        }
    }
};

// ---------------------------------------------------------------------------------------------------
// Bullet

struct Bullet {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<btSphereShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    int rayHits = 0;

    Bullet() {
        const Scenario& s = GetScenario();
        for (int i = 0; i < SPHERES; ++i) {
            shapes.emplace_back(new btSphereShape(s.radius[i]));
            objects.emplace_back(new btCollisionObject());
            objects.back()->setCollisionShape(shapes.back().get());
            objects.back()->setUserIndex(i);
            objects.back()->setWorldTransform(Transform(s.positions[0][i]));
            world.addCollisionObject(objects.back().get());
        }
    }
    ~Bullet() {
        for (auto& object : objects) {
            world.removeCollisionObject(object.get());
        }
    }
    static btTransform Transform(const cVector& p) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(p.x, p.y, p.z));
        return t;
    }

    btCollisionWorld::AllHitsRayResultCallback Step(int step) {
        const Scenario& s = GetScenario();
        const std::vector<cVector>& p = s.positions[step];
        for (int i = 0; i < SPHERES; ++i) {
            objects[i]->setWorldTransform(Transform(p[i]));
        }
        world.performDiscreteCollisionDetection();
        const btVector3 from(s.rayStart.x, s.rayStart.y, s.rayStart.z);
        const btVector3 to(s.rayEnd[step].x, s.rayEnd[step].y, s.rayEnd[step].z);
        btCollisionWorld::AllHitsRayResultCallback hits(from, to);
        world.rayTest(from, to, hits);
        rayHits += hits.m_collisionObjects.size();
        return hits;
    }
    void Collect(const btCollisionWorld::AllHitsRayResultCallback& hits, Pairs& pairs, std::set<int>& onRay) {
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            bool touching = false;
            for (int c = 0; c < manifold->getNumContacts(); ++c) {
                touching = touching || manifold->getContactPoint(c).getDistance() <= SLACK;
            }
            if (touching) {
                const int a = manifold->getBody0()->getUserIndex();
                const int b = manifold->getBody1()->getUserIndex();
                pairs.insert({a < b ? a : b, a < b ? b : a});
            }
        }
        for (int i = 0; i < hits.m_collisionObjects.size(); ++i) {
            onRay.insert(hits.m_collisionObjects[i]->getUserIndex());
        }
    }
};

// ---------------------------------------------------------------------------------------------------
// The check of the first steps

// How far the pair is from touching: distance - sum of radii.
float Gap(int step, int a, int b) {
    const Scenario& s = GetScenario();
    return std::sqrt(s.positions[step][a].DistanceSquared(s.positions[step][b])) - s.radius[a] - s.radius[b];
}

// How far a sphere is from the ray segment's reach: distance to the segment - radius.
float RayGap(int step, int i) {
    const Scenario& s = GetScenario();
    const cVector seg = s.rayEnd[step] - s.rayStart;
    const cVector c = s.positions[step][i];
    double t = (c - s.rayStart).Dot(seg) / seg.Dot(seg);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const cVector q = s.rayStart + seg * static_cast<float>(t);
    return std::sqrt(q.DistanceSquared(c)) - s.radius[i];
}

// Pairs that one side finds and the other does not, other than those within the slack of touching.
template <typename T, typename GapOf>
int Disagreements(const std::set<T>& x, const std::set<T>& y, GapOf gap) {
    int count = 0;
    for (const T& item : x) {
        if (y.count(item) == 0 && std::fabs(gap(item)) > SLACK) {
            ++count;
        }
    }
    for (const T& item : y) {
        if (x.count(item) == 0 && std::fabs(gap(item)) > SLACK) {
            ++count;
        }
    }
    return count;
}

bool CheckAgreement() {
    Ours ours;
    Bullet bullet;
    long oursPairs = 0, bulletPairs = 0, oursRay = 0, bulletRay = 0, mismatches = 0;
    for (int step = 0; step < CHECKED_STEPS; ++step) {
        Pairs pairsOurs, pairsBullet;
        std::set<int> rayOurs, rayBullet;
        ours.Step(step);
        ours.Collect(pairsOurs, rayOurs);
        ours.EmptyContacts();
        const auto hits = bullet.Step(step);
        bullet.Collect(hits, pairsBullet, rayBullet);
        oursPairs += static_cast<long>(pairsOurs.size());
        bulletPairs += static_cast<long>(pairsBullet.size());
        oursRay += static_cast<long>(rayOurs.size());
        bulletRay += static_cast<long>(rayBullet.size());
        mismatches += Disagreements(pairsOurs, pairsBullet, [step](const std::pair<int, int>& p) {
            return Gap(step, p.first, p.second);
        });
        mismatches += Disagreements(rayOurs, rayBullet, [step](int i) { return RayGap(step, i); });
    }
    std::printf(
        "first %d steps: touching pairs ours %ld, Bullet %ld; spheres on the ray ours %ld, Bullet %ld; "
        "disagreements beyond %.0e: %ld\n",
        CHECKED_STEPS, oursPairs, bulletPairs, oursRay, bulletRay, SLACK, mismatches);
    return mismatches == 0;
}

// ---------------------------------------------------------------------------------------------------
// Timing

std::pair<double, double> gInterleaved{0.0, 0.0};  // microseconds per step: ours, Bullet

void OursStep(benchmark::State& state) {
    Ours ours;
    int step = 0;
    for (auto _ : state) {
        ours.Step(step);
        ours.EmptyContacts();
        step = (step + 1) % STEPS;
    }
    state.SetItemsProcessed(state.iterations());
}

void BulletStep(benchmark::State& state) {
    Bullet bullet;
    int step = 0;
    for (auto _ : state) {
        auto hits = bullet.Step(step);
        benchmark::DoNotOptimize(hits.m_collisionObjects.size());
        step = (step + 1) % STEPS;
    }
    state.SetItemsProcessed(state.iterations());
}

// Processor time of the calling thread: on a shared machine a step that waits for a processor is
// not charged the wait, which wall time would be.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The two engines in turn, a block of steps each, each block timed on its own in processor time:
// both see the same load, which separate runs do not. The ratio printed at the end comes from here.
constexpr int BLOCK = 8;  // steps per timed block: the clock is read once per block, not per step

void Interleaved(benchmark::State& state) {
    Ours ours;
    Bullet bullet;
    int step = 0;
    double oursSeconds = 0.0;
    double bulletSeconds = 0.0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        for (int k = 0; k < BLOCK; ++k) {
            ours.Step((step + k) % STEPS);
            ours.EmptyContacts();
        }
        const double t1 = ThreadSeconds();
        for (int k = 0; k < BLOCK; ++k) {
            auto hits = bullet.Step((step + k) % STEPS);
            benchmark::DoNotOptimize(hits.m_collisionObjects.size());
        }
        const double t2 = ThreadSeconds();
        oursSeconds += t1 - t0;
        bulletSeconds += t2 - t1;
        step = (step + BLOCK) % STEPS;
    }
    const double steps = static_cast<double>(state.iterations()) * BLOCK;
    state.counters["ours_us"] = oursSeconds * 1e6 / steps;
    state.counters["bullet_us"] = bulletSeconds * 1e6 / steps;
    state.counters["ratio"] = oursSeconds / bulletSeconds;
    gInterleaved = {oursSeconds * 1e6 / steps, bulletSeconds * 1e6 / steps};
}

// ---------------------------------------------------------------------------------------------------
// A field's crowd, ours alone: 40 entities of their own names with large boxes that overlap often
// and a ray across the field, as a level has them, and the same at 160 and 320 on larger fields.
// Timed as the detection runs (from 128 entities a sweep over the boxes) and as the walk of every
// neighbour list it falls back to, which an object filed in the hash space alone forces; both find
// the same contacts in the same order.

constexpr int CROWD = 40;

struct Crowd {
    cPhysicsWorld world;
    std::vector<std::unique_ptr<cpSphere>> spheres;
    std::unique_ptr<cpLine> ray;
    std::unique_ptr<cpSphere> loner;  // filed in the hash space alone: the detection walks the lists
    std::vector<cVector> base;
    int count;
    float reach = 0.0f;  // above 0: the ray runs this far, as the game's from the camera through the pointer
    float sweep = 0.3f;  // the ray's turn, radians a second

    explicit Crowd(bool walk, int size = CROWD) : count(size) {
        cRandom random(20261219);
        const char* kinds[] = {"Bee", "Collectible", "Jar", "FlowerBed", "Pest"};
        const float side = 40.0f * std::sqrt(static_cast<float>(count) / CROWD);  // the same density
        for (int i = 0; i < count; ++i) {
            cpSphere* sphere = NEW cpSphere();
            sphere->SetName((std::string(kinds[i % 5]) + std::to_string(i)).c_str());
            sphere->SetRadius(random.FloatRange(2.0f, 8.0f));
            sphere->SetMass(1.0f);
            base.push_back(cVector(random.FloatRange(-side, side), random.FloatRange(-side, side),
                                   random.FloatRange(0, 5)));
            sphere->SetPosition(base.back());
            sphere->Update(0.0f, 0.0f);
            spheres.emplace_back(sphere);
            world.AddEntity(sphere);
        }
        ray.reset(NEW cpLine());
        ray->SetName("MouseRay");
        ray->SetOwnContacts(true);
        ray->SetPosition(cVector(0, -60, 60));
        ray->SetEnd(cVector(0, 0, 0));
        ray->ComputeBoundingBox();
        world.AddEntity(ray.get());
        if (walk) {
            loner.reset(NEW cpSphere());
            loner->SetName("Loner");
            loner->SetPosition(cVector(5000, 5000, 5000));
            loner->Update(0.0f, 0.0f);
            world.GetHashSpace().AddObject(loner.get());
        }
    }
    ~Crowd() {
        if (loner) {
            world.GetHashSpace().RemoveObject(loner.get());
        }
        world.Clear();
    }
    void Step(int step) {
        const float t = static_cast<float>(step) * DT;
        for (int i = 0; i < count; ++i) {
            const float phase = static_cast<float>(i);
            spheres[i]->SetPosition(
                base[i] + cVector(10.0f * std::sin(t + phase), 10.0f * std::cos(0.7f * t + phase), 0));
            spheres[i]->UpdateBoundingBox();
        }
        cVector end(40.0f * std::sin(sweep * t), 40.0f * std::cos(sweep * t), 0);
        if (reach > 0.0f) {
            cVector along = end - ray->GetPhysicsPosition();
            along.Normalize();
            end = ray->GetPhysicsPosition() + along * reach;
        }
        ray->SetEnd(end);
        ray->ComputeBoundingBox();
        world.UpdateObjects();
        world.DetectCollisions();
    }
    // The contacts of the step in their order, then emptied.
    std::vector<std::pair<const void*, const void*>> Take() {
        std::vector<std::pair<const void*, const void*>> taken;
        for (cArray<cContact>* list : {&world.GetContacts(), &ray->GetContacts()}) {
            for (int i = 0; i < list->GetCount(); ++i) {
                taken.push_back({(*list)[i].a, (*list)[i].b});
            }
            list->SetCount(0);
        }
        return taken;
    }
};

bool CheckCrowd() {
    Crowd swept(false, 160);  // swept: above the size that is walked
    Crowd walked(true, 160);
    long contacts = 0;
    for (int step = 0; step < STEPS; ++step) {
        swept.Step(step);
        walked.Step(step);
        const auto a = swept.Take();
        const auto b = walked.Take();
        contacts += static_cast<long>(a.size());
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            // The crowds are apart: compare by place in their lists of entities.
            auto place = [](Crowd& crowd, const void* e) {
                for (int k = 0; k < crowd.world.GetEntityCount(); ++k) {
                    if (crowd.world.GetEntity(k) == e) {
                        return k;
                    }
                }
                return -1;
            };
            if (place(swept, a[i].first) != place(walked, b[i].first) ||
                place(swept, a[i].second) != place(walked, b[i].second)) {
                return false;
            }
        }
    }
    std::printf("crowd of 160: %ld contacts in %d steps, the same in the same order swept and walked\n",
                contacts, STEPS);
    return true;
}

void CrowdStep(benchmark::State& state) {
    Crowd crowd(state.range(0) == 1, static_cast<int>(state.range(1)));
    int step = 0;
    for (auto _ : state) {
        crowd.Step(step);
        crowd.world.GetContacts().SetCount(0);
        crowd.ray->GetContacts().SetCount(0);
        step = (step + 1) % STEPS;
    }
    state.SetLabel(state.range(0) == 1 ? "walk of the neighbour lists" : "detection");
}

// The crowd of 160 with the game's mouse ray, 1000 units long from the camera, its far end crossing
// a cell of the hash's coarsest level every step or two as the camera turns.
void FieldRayStep(benchmark::State& state) {
    Crowd crowd(false, 160);
    crowd.reach = 1000.0f;
    crowd.sweep = 6.0f;
    int step = 0;
    for (auto _ : state) {
        crowd.Step(step);
        crowd.world.GetContacts().SetCount(0);
        crowd.ray->GetContacts().SetCount(0);
        step = (step + 1) % STEPS;
    }
}

BENCHMARK(OursStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(FieldRayStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BulletStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(Interleaved)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK(CrowdStep)->ArgsProduct({{0, 1}, {40, 160, 320}})->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const bool agreed = CheckAgreement() && CheckCrowd();
    if (!agreed) {
        std::printf("the two engines disagree: no timing\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    if (gInterleaved.second > 0.0) {
        const double ratio = gInterleaved.first / gInterleaved.second;
        std::printf(
            "per step, interleaved, processor time: ours %.2f us, Bullet %.2f us, ours/Bullet %.3f (goal <= "
            "1.0) %s\n",
            gInterleaved.first, gInterleaved.second, ratio, ratio <= 1.0 ? "met" : "NOT met");
    }
    benchmark::Shutdown();
    return 0;
}
