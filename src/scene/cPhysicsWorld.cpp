// cPhysicsWorld: detection over the spatial hash and the impulse resolution of the contacts.
#include "scene/cPhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "scene/cPhysicsEntity.h"

cPhysicsWorld::~cPhysicsWorld() {
    Clear();
    contacts.Free();
}

cPhysicsEntity* cPhysicsWorld::GetEntity(int i) const {
    return i >= 0 && i < entities.GetCount() ? static_cast<cPhysicsEntity*>(entities[i]) : nullptr;
}

void cPhysicsWorld::AddEntity(cPhysicsEntity* entity) {
    if (!entity) {
        return;
    }
    entities.Add(entity);
    entity->ComputeBoundingBox();
    if (entity->IsGlobal()) {
        return;
    }
    if (entity->IsQueried()) {
        // In list order, as the filed entities meet them.
        queried.SetCount(0);
        for (int i = 0; i < entities.GetCount(); ++i) {
            if (GetEntity(i)->IsQueried() && !GetEntity(i)->IsGlobal()) {
                queried.Add(GetEntity(i));
            }
        }
    } else {
        hashSpace.AddObject(entity);
    }
}

void cPhysicsWorld::RemoveEntity(cPhysicsEntity* entity) {
    if (!entity) {
        return;
    }
    entities.Remove(entity);
    for (int i = queried.GetCount() - 1; i >= 0; --i) {
        if (queried[i] == entity) {
            queried.Remove(i);
        }
    }
    if (!entity->IsGlobal()) {
        hashSpace.RemoveObject(entity);
    }
}

void cPhysicsWorld::Clear() {
    // The hash space unfiles every entity it holds as it deletes its cells.
    entities.RemoveAll();
    queried.SetCount(0);
    hashSpace.Clear();
}

void cPhysicsWorld::Step() {
    UpdateObjects();
    DetectCollisions();
    ResolveContacts();
}

void cPhysicsWorld::UpdateObjects() {
    for (int i = 0; i < entities.GetCount(); ++i) {
        cPhysicsEntity* entity = GetEntity(i);
        if (!entity->IsGlobal() && !entity->IsQueried()) {
            hashSpace.UpdateObject(entity);
        }
    }
}

void cPhysicsWorld::Route(const cContact& c, cPhysicsEntity* p, cPhysicsEntity* q, bool toWorld) {
    if (p->KeepsOwnContacts()) {
        p->GetContacts().Add(c);
    }
    if (q->KeepsOwnContacts()) {
        q->GetContacts().Add(c);
    }
    if (toWorld || (!p->KeepsOwnContacts() && !q->KeepsOwnContacts())) {
        contacts.Add(c);
    }
}

void cPhysicsWorld::TestHashedPair(cPhysicsEntity* p, cPhysicsEntity* q) {
    if (!q->Collides() || q->IsBusy() || !p->CanInteract(q)) {
        return;
    }
    const cContact c = p->Collide(q, true);
    if (c.hit) {
        Route(c, p, q, false);
    }
}

bool cPhysicsWorld::IsFiled(const cPhysicsEntity* e) const {
    return !e->IsGlobal() && !e->IsQueried() && !e->IsParked() && hashSpace.Holds(e);
}

void cPhysicsWorld::TestQueried(cPhysicsEntity* p) {
    // A box the hash space would park has no neighbours.
    if (!hashSpace.FilesBox(p->GetWorldBox())) {
        return;
    }
    const uint64_t serial = p->GetSerial();
    const cBox box = p->GetWorldBox();
    const int count = entities.GetCount();
    for (int k = 0; k < count; ++k) {
        cPhysicsEntity* q = GetEntity(k);
        if (q->GetSerial() < serial && IsFiled(q) && cPhysicsEntity::BoxesOverlap(box, q->GetWorldBox())) {
            TestHashedPair(p, q);
        }
    }
}

void cPhysicsWorld::TestQueriedAfter(cPhysicsEntity* p) {
    if (p->IsParked()) {
        return;
    }
    const uint64_t serial = p->GetSerial();
    for (int i = 0; i < queried.GetCount(); ++i) {
        cPhysicsEntity* q = queried[i];
        if (q->GetSerial() < serial && cPhysicsEntity::BoxesOverlap(p, q) &&
            hashSpace.FilesBox(q->GetWorldBox())) {
            TestHashedPair(p, q);
        }
    }
}

void cPhysicsWorld::WalkNeighbours(cPhysicsEntity* p) {
    const uint64_t serial = p->GetSerial();
    // Each pair once: only neighbours made before p.
    cBodyList& neighbours = p->GetNeighbours();
    const int neighbourCount = neighbours.GetCount();
    const cBox box = p->GetWorldBox();  // held in registers across the walk
    // The list keeps the serials, so half the neighbours are passed over unread: first those made
    // before p are gathered without a branch (which of them are earlier follows no pattern a branch
    // could learn), a block at a time; of those the flags are read only when the boxes overlap.
    int earlier[64];
    for (int start = 0; start < neighbourCount; start += 64) {
        const int end = std::min(neighbourCount, start + 64);
        int found = 0;
        for (int n = start; n < end; ++n) {
            earlier[found] = n;
            found += neighbours.GetSerial(n) < serial ? 1 : 0;
        }
        for (int e = 0; e < found; ++e) {
            cPhysicsEntity* q = static_cast<cPhysicsEntity*>(neighbours[earlier[e]]);
            if (cPhysicsEntity::BoxesOverlap(box, q->GetWorldBox())) {
                TestHashedPair(p, q);
            }
        }
    }
}

namespace {

// Up to this many partners are matched by a plain scan, more by a binary search.
constexpr int SCANNED = 8;
// Fewer entities are walked: their lists are short and stay in the cache, where the walk costs less
// than the sweep.
constexpr int SWEPT_FROM = 128;

// One of 64 bits by the body's address: a list entry whose bit is not among the partners' is none of
// them, found without a comparison with each.
uint64_t AddressBit(const void* body) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(body);
    return uint64_t{1} << (((a >> 4) ^ (a >> 10)) & 63u);
}

}  // namespace

bool cPhysicsWorld::SweepHashedPairs() {
    // The walk tests the neighbours whose boxes overlap, and the sweep finds every pair of
    // overlapping boxes among the entities: the walk's tests are then the entries of each list that
    // are among those the sweep paired with its entity. That holds when every object of the hash
    // space is an entity listed here once, and when no box holds a NaN (which overlaps everything and
    // cannot be sorted).
    const int count = entities.GetCount();
    if (count < SWEPT_FROM) {
        return false;
    }
    int hashed = 0;
    sweep.Begin();
    swept.SetCount(0);
    for (int i = 0; i < count; ++i) {
        cPhysicsEntity* e = GetEntity(i);
        if (e->IsGlobal() || e->IsQueried()) {
            continue;
        }
        ++hashed;
        const cBox& box = e->GetWorldBox();
        const bool nan = (box.minX != box.minX) | (box.maxX != box.maxX) | (box.minY != box.minY) |
                         (box.maxY != box.maxY) | (box.minZ != box.minZ) | (box.maxZ != box.maxZ);
        if (nan || !hashSpace.Holds(e)) {
            return false;
        }
        // A parked entity has no neighbours and is no one's; the others take part only when they
        // collide and are not busy, on either side of a pair.
        if (!e->IsParked() && e->Collides() && !e->IsBusy()) {
            sweep.Add(box);
            swept.Add(cSwept{e, e->GetSerial(), i, 0, 0});
        }
    }
    if (hashed != hashSpace.GetObjectCount()) {
        return false;
    }
    overlaps.SetCount(0);
    sweep.FindPairs(overlaps);
    // The entity made later tests the one made before: first = the tester. Then the partners of
    // each tester together, in the order of the testers.
    cSwept* s = swept.GetData();
    cBoxSweep::cPair* pair = overlaps.GetData();
    const int pairCount = overlaps.GetCount();
    for (int k = 0; k < pairCount; ++k) {
        if (s[pair[k].first].serial < s[pair[k].second].serial) {
            std::swap(pair[k].first, pair[k].second);
        }
        s[pair[k].first].count += s[pair[k].first].serial != s[pair[k].second].serial ? 1 : 0;
    }
    int total = 0;
    for (int i = 0; i < swept.GetCount(); ++i) {
        s[i].first = total;
        total += s[i].count;
        s[i].count = 0;
    }
    partners.SetCount(total);
    cPhysicsEntity** partner = partners.GetData();
    for (int k = 0; k < pairCount; ++k) {
        cSwept& tester = s[pair[k].first];
        if (tester.serial != s[pair[k].second].serial) {
            partner[tester.first + tester.count++] = s[pair[k].second].entity;
        }
    }
    for (int i = 0; i < swept.GetCount(); ++i) {
        if (s[i].count > SCANNED) {
            std::sort(partner + s[i].first, partner + s[i].first + s[i].count, std::less<const cBody*>());
        }
    }
    return true;
}

void cPhysicsWorld::WalkSweptNeighbours(cPhysicsEntity* p, const cSwept& group) {
    // The walk of p's list, in its order, testing the entries that are among p's partners: the same
    // tests as the walk, with no neighbour's box read. The entries are matched by identity.
    cPhysicsEntity* const* begin = partners.GetData() + group.first;
    cPhysicsEntity* const* end = begin + group.count;
    uint64_t bits = 0;
    for (cPhysicsEntity* const* q = begin; q != end; ++q) {
        bits |= AddressBit(*q);
    }
    const cBodyList& neighbours = p->GetNeighbours();
    const int neighbourCount = neighbours.GetCount();
    for (int n = 0; n < neighbourCount; ++n) {
        const cBody* body = neighbours[n];
        if ((bits & AddressBit(body)) == 0) {
            continue;
        }
        bool partnered = false;
        if (group.count <= SCANNED) {
            for (cPhysicsEntity* const* q = begin; q != end; ++q) {
                partnered |= *q == body;
            }
        } else {
            cPhysicsEntity* const* at = std::lower_bound(begin, end, body, std::less<const cBody*>());
            partnered = at != end && *at == body;
        }
        if (partnered) {
            TestHashedPair(p, static_cast<cPhysicsEntity*>(neighbours[n]));
        }
    }
}

void cPhysicsWorld::DetectCollisions() {
    const int count = entities.GetCount();
    for (int i = 0; i < count; ++i) {
        GetEntity(i)->GetContacts().SetCount(0);
    }
    const bool sweptPairs = SweepHashedPairs();
    int next = 0;  // the first of swept not yet passed
    for (int i = 0; i < count; ++i) {
        cPhysicsEntity* p = GetEntity(i);
        // A busy body is being set up on the job thread: its shape is not read until it is done.
        if (!p->Collides() || p->IsBusy()) {
            continue;
        }
        if (p->IsQueried()) {
            TestQueried(p);
            continue;
        }
        if (!p->IsGlobal()) {
            if (!sweptPairs) {
                WalkNeighbours(p);
            } else {
                while (next < swept.GetCount() && swept[next].index < i) {
                    ++next;
                }
                if (next < swept.GetCount() && swept[next].index == i && swept[next].count > 0) {
                    WalkSweptNeighbours(p, swept[next]);
                }
            }
            if (queried.GetCount() > 0) {
                TestQueriedAfter(p);
            }
            continue;
        }
        const uint64_t serial = p->GetSerial();
        for (int k = 0; k < count; ++k) {
            cPhysicsEntity* q = GetEntity(k);
            if (q == p || !q->Collides() || q->IsBusy() || (q->IsGlobal() && q->GetSerial() >= serial) ||
                !p->CanInteract(q)) {
                continue;
            }
            const cContact c = p->Collide(q, true);
            if (c.hit) {
                Route(c, p, q, true);
            }
        }
    }
}

void cPhysicsWorld::ResolveContacts() {
    for (int i = 0; i < contacts.GetCount(); ++i) {
        const cContact& c = contacts[i];
        cPhysicsEntity* a = c.a;
        cPhysicsEntity* b = c.b;
        const cVector& n = c.normal;
        const float mu = a->GetFriction() * b->GetFriction();
        const float e = 1.0f - (1.0f - a->GetRestitution()) * (1.0f - b->GetRestitution());
        const bool canA = a->CanCollideWith(b);
        const bool canB = b->CanCollideWith(a);
        if (!canA && !canB) {
            continue;
        }
        const cVector rA = c.point - a->GetPhysicsPosition();
        const cVector rB = c.point - b->GetPhysicsPosition();
        const cVector vA = a->IsDynamic() ? a->GetPointVelocity(rA) : cVector();
        const cVector vB = b->IsDynamic() ? b->GetPointVelocity(rB) : cVector();
        const cVector vRel = vA - vB;
        const float vn = vRel.Dot(n);
        if (vn < 0.0f) {
            continue;  // moving apart
        }
        // A dynamic side without a positive mass would make 1 / mass infinite, which gives no
        // impulse; that outcome is kept without the division.
        const bool massless =
            (a->IsDynamic() && !(a->GetMass() > 0.0f)) || (b->IsDynamic() && !(b->GetMass() > 0.0f));
        const float invMassA = a->IsDynamic() && !massless ? 1.0f / a->GetMass() : 0.0f;
        const float invMassB = b->IsDynamic() && !massless ? 1.0f / b->GetMass() : 0.0f;
        const float m = invMassA + invMassB;
        if (m != 0.0f) {
            const cVector vt = vRel - n * vn;
            const float slide = vt.Length();
            const cVector t = slide != 0.0f ? vt / slide : cVector();
            const float jt = -slide / m;
            const float jn = -(1.0f + e) * vn / m;
            const float jf = mu * jn > jt ? mu * jn : jt;
            if (canA) {
                a->ApplyImpulse(t * jf, rA);
                a->ApplyImpulse(n * jn, rA);
            }
            if (canB) {
                b->ApplyImpulse(-(t * jf), rB);
                b->ApplyImpulse(-(n * jn), rB);
            }
        }
        const float d = std::fabs(c.depth);
        if (canA && canB) {
            a->SetPosition(a->GetPhysicsPosition() - n * (d / 2.0f));
            b->SetPosition(b->GetPhysicsPosition() + n * (d / 2.0f));
        } else if (canA) {
            a->SetPosition(a->GetPhysicsPosition() - n * d);
        } else {
            b->SetPosition(b->GetPhysicsPosition() + n * d);
        }
    }
    contacts.SetCount(0);
}
