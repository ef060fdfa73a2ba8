// cParticleSystem: particle slots, facing axes and the quads.
#include "scene/cParticleSystem.h"

#include <cmath>
#include <cstring>

#include "scene/QuadWriter.h"

namespace {

// Keeps a fixed array of particle slots and turns the live ones into textured quads spanned by the
// shared right and up axes. FindFreeParticle picks a slot for a new particle, and the alive flag
// decides whether the next Build draws it. Build packs the live quads without gaps, records their
// number in liveCount and then hands over to cModel::Build. FindFreeParticle reads that liveCount
// back, so its idea of a full system dates from the last Build.
constexpr int VERTEX_FORMAT = 1;  // position, diffuse, one texture coordinate set
constexpr int VERTICES_PER_PARTICLE = 4;
constexpr int INDICES_PER_PARTICLE = 6;

}  // namespace

// Frame 0 with one frame per row gives a cell of 1, so a new system shows its whole texture. Zero
// vectors make SetFacing choose its default axes.
cParticleSystem::cParticleSystem()
    : frame(0), framesPerRow(1), worldSpace(0), liveCount(0), cursor(0),
      random(INITIAL_SEED), templateParticle{1,    0.0f, 0.0f, 0.0f, 0u, 0xFFFFFFFFu,
                                             1.0f, 1.0f, 1.0f, 0.0f, -1} {
    vertexFormat = VERTEX_FORMAT;
    SetFacing(cVector(), cVector());
}

void cParticleSystem::ClearRecords(int first, int end) {
    for (int i = first; i < end; ++i) {
        std::memset(static_cast<void*>(&particles[i]), 0, sizeof(cParticle));
    }
}

void cParticleSystem::SetParticleCount(int n) {
    // The count wraps at 16 bits: 65536 becomes 0 and -1 becomes 65535.
    const int count = static_cast<int>(static_cast<uint16_t>(n));
    const int old = particles.GetCount();
    particles.SetCount(count);
    if (count > old) {
        // Zeroing must come before the reset, because ResetParticles leaves ownColor and size as
        // they are and fresh records would otherwise hold undefined values there.
        ClearRecords(old, count);
        ResetParticles(old, count);
    }
}

// Clamps the range to the array, so an oversized or empty range is harmless. Frame -1 makes a slot
// follow the system's frame again.
void cParticleSystem::ResetParticles(int first, int end) {
    if (first < 0) {
        first = 0;
    }
    if (end > particles.GetCount()) {
        end = particles.GetCount();
    }
    for (int i = first; i < end; ++i) {
        cParticle& p = particles[i];
        p.alive = 0;
        p.x = p.y = p.z = 0.0f;
        p.drawnColor = 0;
        p.width = 0.0f;
        p.height = 0.0f;
        p.rotation = 0.0f;
        p.frame = -1;
    }
    Invalidate();
}

int cParticleSystem::FindFreeParticle() {
    const int n = particles.GetCount();
    if (n == 0) {
        return -1;  // nowhere to write
    }
    // With every slot in use the oldest cursor order decides: the cursor steps on and its live
    // particle is given up for reuse. With 4 slots, cursor 3 wraps to 0.
    if (liveCount >= n) {
        cursor = cursor + 1 >= n ? 0 : cursor + 1;
        return cursor;
    }
    if (cursor >= n || cursor < 0) {
        cursor = 0;
    }
    // A free slot is returned without moving the cursor, so the caller must mark it alive before
    // asking again or it gets the same slot. After n live slots the cursor is back where it began,
    // and that slot is returned.
    for (int looked = 0; looked < n; ++looked) {
        if (!particles[cursor].alive) {
            return cursor;
        }
        cursor = cursor + 1 >= n ? 0 : cursor + 1;
    }
    return cursor;
}

void cParticleSystem::SetViewMatrix(const cMatrix& camera) {
    cMatrix rotation = camera;
    rotation.SetTranslation(cVector());
    cMatrix inverse;
    inverse.Invert(rotation);
    // The rows of the inverted rotation are the camera's axes in world space; the translation was
    // cleared first because only directions matter here.
    normal = inverse.GetRow(2);
    up = inverse.GetRow(1);
    right = inverse.GetRow(0);
}

void cParticleSystem::SetFacing(const cVector& n, const cVector& u) {
    normal = n.IsZero() ? cVector(0.0f, 0.0f, 1.0f) : n;
    normal.Normalize();
    up = u.IsZero() ? cVector(0.0f, 1.0f, 0.0f) : u;
    up.Normalize();
    const float along = up.Dot(normal);
    if (along > 0.0001f) {
        up = up - normal * along;
        up.Normalize();
    }
    right = up.Cross(normal);
}

void cParticleSystem::SetBox(const cBox& box) {
    localBox = box;
    worldBox = box;
}

void cParticleSystem::SetFourFrames() {
    framesPerRow = 2;
    Invalidate();
}

void cParticleSystem::ResetFrame() {
    frame = 0;
    Invalidate();
}

void cParticleSystem::Build() {
    const int n = particles.GetCount();
    vertexFormat = VERTEX_FORMAT;
    ReserveGroups(1);
    // Room is reserved for all n slots, not just the live ones, so particles coming alive later
    // need no larger buffers. The index width follows the same upper bound, and must be set before
    // GetIndexSize is used below.
    const int64_t vertexRoom = static_cast<int64_t>(n) * VERTICES_PER_PARTICLE;
    SetIndexFormat(QuadWriter::NeedsWideIndices(vertexRoom) ? 1 : 0);
    if (vertexBytesCapacity < vertexRoom * GetStride()) {
        SetVertexCount(static_cast<int>(vertexRoom));
    }
    const int indexRoom = n * INDICES_PER_PARTICLE;
    if (groups[0].indexBytesCapacity < indexRoom * GetIndexSize()) {
        SetIndexCount(0, indexRoom);
    }

    const int perRow = RowFrames();
    float cell = 1.0f;
    float cu = 0.0f;
    float cv = 0.0f;
    // Frames count along the rows: with 2 per row, frame 3 has cell 0.5 and starts at u 0.5, v
    // 0.5. Frame -1 keeps the cell at 1, the whole texture.
    if (frame != -1) {
        cell = 1.0f / static_cast<float>(perRow);
        cu = static_cast<float>(frame % perRow) * cell;
        cv = static_cast<float>(frame / perRow) * cell;
    }

    // The writer takes the buffer pointers as they are now, so it has to be created after the room
    // above is reserved.
    QuadWriter writer(vertexData, groups[0].indexData, indexFormat == 1);
    // Locals: the vertex stores could alias the members and would force them to be read again.
    const cParticle* records = particles.GetData();
    const cVector axisRight = right;
    const cVector axisUp = up;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const cParticle& p = records[i];
        if (!p.alive) {
            continue;
        }
        float u = cu;
        float v = cv;
        if (p.frame != -1) {
            u = static_cast<float>(p.frame % perRow) * cell;
            v = static_cast<float>(p.frame / perRow) * cell;
        }
        // The first corner turned by the rotation; the others are its quarter turns clockwise, so
        // unequal width and height still give a square.
        const float x0 = -0.5f * p.width * p.size;
        const float y0 = 0.5f * p.height * p.size;
        const double c = std::cos(static_cast<double>(p.rotation));
        const double s = std::sin(static_cast<double>(p.rotation));
        const float ax = static_cast<float>(x0 * c - y0 * s);
        const float ay = static_cast<float>(x0 * s + y0 * c);
        const cVector centre(p.x, p.y, p.z);
        const uint32_t colour = p.drawnColor;
        // c1 = c0 turned by -90 degrees, c3 = c1 turned, c2 = c3 turned.
        const float cx[4] = {ax, ay, -ay, -ax};
        // Corners run top left, top right, bottom left, bottom right, matching us and vs. Width,
        // height 1, size 2 and no rotation give (-1, 1), (1, 1), (-1, -1), (1, -1).
        const float cy[4] = {ay, -ax, ax, -ay};
        const float us[4] = {u, u + cell, u, u + cell};
        const float vs[4] = {v, v, v + cell, v + cell};
        QuadWriter::cVertex* quad = writer.QuadVertices(k);
        for (int corner = 0; corner < 4; ++corner) {
            const cVector pos = centre + axisRight * cx[corner] + axisUp * cy[corner];
            quad[corner] = {pos.x, pos.y, pos.z, colour, us[corner], vs[corner]};
        }
        // k counts only drawn particles, so a dead slot leaves no hole in the vertices.
        ++k;
    }
    QuadWriter::WriteQuadIndices(groups[0].indexData, indexFormat == 1, 0, k);
    liveCount = k;
    SetUsedVertexCount(4 * k, false);
    SetUsedIndexCount(0, 6 * k, false);
    cModel::Build();
}

void cParticleSystem::UpdateTransform(const cMatrix& parentWorld, bool flagGroups) {
    // World-space particles already carry world positions, so the parent's matrix is kept from the
    // base class. Only the box follows the parent, and only by its translation.
    if (worldSpace) {
        const cVector t = parentWorld.GetTranslation();
        worldBox = cBox(localBox.GetMin() + t, localBox.GetMax() + t);
        cModel::UpdateTransform(cMatrix(), flagGroups);
        return;
    }
    cModel::UpdateTransform(parentWorld, flagGroups);
}
