// cFoliage: patches of blades, their sway and their quads.
#include "scene/cFoliage.h"

#include <cmath>

#include "platform/Clock.h"
#include "scene/QuadWriter.h"

namespace {

// Scatters upright blades in rectangles or discs and draws each as one swaying quad. Adding a
// patch appends a run of blades with fixed corners, Update works out a sway offset per blade from
// a shared clock, and Build writes the vertices in draw order with that offset applied to the
// tops. SortBlades reorders only the index list, so the patch ranges stay valid.
float gFoliageClock = 0.0f;  // shared by all foliage; never reset

struct cFoliageVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
// Build lays this struct straight over the vertex buffer: 12 bytes of position, 12 of normal, 4 of
// colour and 8 of texture coordinates. Padding would shift the vertices after the first.
static_assert(sizeof(cFoliageVertex) == 36);

}  // namespace

float cFoliage::GetClock() {
    return gFoliageClock;
}

cFoliage::cFoliage() : framesPerRow(1), seed(plat::GetTickCount()) {
    vertexFormat = VERTEX_FORMAT;
}

// Returns the index of the first new blade. The count must not be negative; the callers clamp it.
// They also have to shape the new blades and fill their draw order entries, which are only
// reserved here.
int cFoliage::BeginPatch(int count, int function) {
    seed = plat::GetTickCount();
    const int first = blades.GetCount();
    patches.Add(cFoliagePatch{first, count, function});
    blades.SetCount(first + count);
    if (drawOrder.GetCount() < first + count) {
        drawOrder.SetCount(first + count);
    }
    return first;
}

cVector cFoliage::Jitter(const cVector& direction) {
    // Only x is disturbed: a draw of 0.75 adds 0.5 to it before normalizing.
    cVector d(direction.x + (2.0f * Draw() - 1.0f), direction.y, direction.z);
    d.Normalize();  // a zero vector stays as it is
    return d;
}

void cFoliage::Shape(cFoliageBlade& blade, const cVector& base, const cVector& direction, float size,
                     int frame, uint32_t color) {
    blade.base = base;
    blade.direction = direction;
    // The direction turned a quarter turn in the xy plane: (0, 1, 0) gives (1, 0, 0), the line
    // along which the blade's foot is laid.
    blade.side = cVector(direction.y, -direction.x, 0.0f);
    blade.width = size;
    blade.height = size;
    blade.color = color;
    const float h = size * 0.5f;
    blade.corner0 = base - blade.side * h;
    blade.corner1 = base + blade.side * h;
    // Up is negative z: a blade of size 2 standing at z = 0 has its top at -2.
    blade.top0 = blade.corner0 - cVector(0.0f, 0.0f, size);
    blade.top1 = blade.corner1 - cVector(0.0f, 0.0f, size);
    blade.sway = cVector();
    blade.frame = frame;
}

void cFoliage::AddRectPatch(int count, int frame, float minSize, float maxSize, uint32_t color, int function,
                            float x0, float x1, float y0, float y1, float z, const cVector& direction) {
    if (count < 0) {
        count = 0;
    }
    const int first = BeginPatch(count, function);
    for (int i = first; i < first + count; ++i) {
        const cVector d = Jitter(direction);
        const float size = minSize + Draw() * (maxSize - minSize);
        const float x = x0 + Draw() * (x1 - x0);
        const float y = y0 + Draw() * (y1 - y0);
        Shape(blades[i], cVector(x, y, z), d, size, frame, color);
        // New blades go after the existing ones, even if those were sorted; SortBlades has to run
        // again to merge them.
        drawOrder[i] = i;
    }
    dirty = true;
}

void cFoliage::AddDiscPatch(int count, int frame, float minSize, float maxSize, uint32_t color, int function,
                            float centreX, float centreY, float z, float radius, const cVector& direction) {
    if (count < 0) {
        count = 0;
    }
    const int first = BeginPatch(count, function);
    for (int i = first; i < first + count; ++i) {
        // The distance is linear in the draw, so evenly spread draws put as many blades in the
        // inner half of the radius as in the outer half, making the centre denser.
        const float r = radius * Draw();
        const float a = Draw() * 6.28318548f - 3.14159274f;
        const double c = std::cos(static_cast<double>(a));
        const double s = std::sin(static_cast<double>(a));
        const cVector base(centreX + static_cast<float>(r * c), centreY + static_cast<float>(r * s), z);
        const cVector d = Jitter(direction);
        const float size = minSize + Draw() * (maxSize - minSize);
        Shape(blades[i], base, d, size, frame, color);
        drawOrder[i] = i;
    }
    dirty = true;
}

// Orders by ascending base y, so blades with a smaller y are written first. It compares every
// pair, about half a million comparisons for 1000 blades, so it is too costly to run each frame on
// large sets.
void cFoliage::SortBlades() {
    const int n = blades.GetCount();
    int* order = drawOrder.GetData();
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (blades[order[j]].base.y < blades[order[i]].base.y) {
                const int t = order[i];
                order[i] = order[j];
                order[j] = t;
            }
        }
    }
}

void cFoliage::Update(float dt) {
    gFoliageClock += dt;
    const float t = gFoliageClock;
    const float b = std::sin(0.7f * t);
    cFoliageBlade* all = blades.GetData();
    for (int p = 0; p < patches.GetCount(); ++p) {
        const cFoliagePatch& patch = patches[p];
        for (int i = patch.firstBlade; i < patch.firstBlade + patch.bladeCount; ++i) {
            cFoliageBlade& blade = all[i];
            // The base position shifts the phase, so the motion runs across the patch as a wave
            // instead of moving the blades in step.
            const float d = std::sin(1.1f * t + 0.01f * blade.base.x + 0.025f * blade.base.y);
            // Sway is at most a quarter of the width: 0.5 for a blade of width 2. The y part is
            // scaled by the slower b and never exceeds the x part.
            const float e = d * blade.width * 0.25f;
            blade.sway.x = e;
            blade.sway.y = b * e;
        }
    }
    dirty = true;  // no colour fade for foliage
}

void cFoliage::Build() {
    const int n = blades.GetCount();
    vertexFormat = VERTEX_FORMAT;
    ReserveGroups(1);
    // Multiplied in 64 bits so that the index width is chosen from the true vertex count.
    const int64_t vertices = static_cast<int64_t>(n) * 4;
    SetIndexFormat(QuadWriter::NeedsWideIndices(vertices) ? 1 : 0);
    SetUsedVertexCount(static_cast<int>(vertices), true);
    SetUsedIndexCount(0, 6 * n, true);
    const bool wide = indexFormat == 1;
    // Keeps the divisions and the remainder below from dividing by zero.
    const int perRow = framesPerRow < 1 ? 1 : framesPerRow;
    const float cell = 1.0f / static_cast<float>(perRow);
    // Fetched after the counts are set, since setting them may move the storage.
    uint8_t* indices = groups[0].indexData;
    const int* order = drawOrder.GetData();
    const cFoliageBlade* all = blades.GetData();
    // Written field by field in place, the blade read into locals first: the float stores could
    // alias it and would force it to be read again. The patches cover the blades end to end.
    cFoliageVertex* out = reinterpret_cast<cFoliageVertex*>(vertexData);
    for (int j = 0; j < n; ++j) {
        const cFoliageBlade& blade = all[order[j]];
        float cu = 0.0f;
        float cv = 0.0f;
        float size = 1.0f;
        // Frame -1 shows the whole texture. Otherwise the frames are numbered row by row: frame 5
        // with 4 per row lies in column 1, row 1, so both cu and cv are 0.25.
        if (blade.frame != -1) {
            size = cell;
            cu = cell * static_cast<float>(blade.frame % perRow);
            cv = cell * static_cast<float>(blade.frame / perRow);
        }
        const cVector c0 = blade.corner0;
        const cVector c1 = blade.corner1;
        const cVector t0 = blade.top0;
        const cVector t1 = blade.top1;
        const float sx = blade.sway.x;
        const float sy = blade.sway.y;
        const uint32_t colour = blade.color;
        cFoliageVertex* quad = out + static_cast<size_t>(j) * 4;
        quad[0] = {c0.x, c0.y, c0.z, 0, 0, -1, colour, cu, cv + size};
        quad[1] = {c1.x, c1.y, c1.z, 0, 0, -1, colour, cu + size, cv + size};
        // Only the two top corners get the sway; the foot stays planted. The tops take the smaller
        // v, so the upper edge of the frame lies at the blade's tip.
        quad[2] = {t0.x + sx, t0.y + sy, t0.z, 0, 0, -1, colour, cu, cv};
        quad[3] = {t1.x + sx, t1.y + sy, t1.z, 0, 0, -1, colour, cu + size, cv};
    }
    QuadWriter::WriteQuadIndices(indices, wide, 0, n);
    // Left dirty: foliage is rebuilt on every transform pass.
}
