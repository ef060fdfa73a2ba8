// cSkin: weights, the bind-pose bake, deformation by the bones' poses and the transform pass that
// decides when to deform.
#include "scene/cSkin.h"

#include <cmath>
#include <cstring>

#include "engine/cConsole.h"
#include "render/cRenderer.h"
#include "scene/cBone.h"

namespace {

// Does nothing while there is no renderer, so a skin can be updated without one.
void CountSkinStatistic(int slot) {
    if (gRenderer) {
        gRenderer->CountUpdate(slot);
    }
}

}  // namespace

cSkin::cSkin() {
    vertexFormat = VERTEX_FORMAT;
}

cSkin::~cSkin() {
    sourceVertices.Free();
    deformers.Free();
    deformMatrices.Free();
}

// Every slot starts empty, with deformer -1 and weight 0, which is what AddWeight looks for. A
// vertex that never gets a weight keeps its source position in Deform.
void cSkin::AddSourceVertex(float x, float y, float z) {
    cSkinSourceVertex v{};
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    v.normal[2] = -1.0f;
    for (cSkinSourceVertex::cInfluence& influence : v.influences) {
        influence.deformer = -1;
        influence.weight = 0.0f;
    }
    sourceVertices.Add(v);
}

void cSkin::SetSourceNormal(int i, const cVector& normal) {
    if (i < 0 || i >= sourceVertices.GetCount()) {
        return;
    }
    sourceVertices[i].normal[0] = normal.x;
    sourceVertices[i].normal[1] = normal.y;
    sourceVertices[i].normal[2] = normal.z;
}

// A bone joins the deformers at its first use, and the influences then refer to it by its place in
// that list. The order of the list must therefore not change once weights exist. A zero weight
// leaves before the null check and logs nothing.
void cSkin::AddBoneWeight(int i, cBone* bone, float weight) {
    if (weight == 0.0f) {
        return;
    }
    if (!bone) {
        LogMessage("Warning! Weight assigned to null!", LOG_PROGRESS, cString(), cString());
        return;
    }
    int index = deformers.IndexOf(bone);
    if (index == -1) {
        index = deformers.Add(bone);
    }
    AddWeight(i, index, weight);
}

void cSkin::AddWeight(int i, int deformer, float weight) {
    if (weight == 0.0f || i < 0 || i >= sourceVertices.GetCount()) {
        return;
    }
    cSkinSourceVertex::cInfluence* slots = sourceVertices[i].influences;
    // Picks the slot in order of preference: one already held by this deformer, then an empty one,
    // then the lightest. The empty branches keep a choice that is already better than slot k.
    int candidate = 0;
    for (int k = 1; k < cSkinSourceVertex::INFLUENCES; ++k) {
        if (slots[k].deformer == deformer) {
            candidate = k;
        } else if (slots[candidate].deformer == deformer) {
        } else if (slots[k].deformer == -1) {
            candidate = k;
        } else if (slots[candidate].deformer == -1) {
        } else if (slots[candidate].weight > slots[k].weight) {
            candidate = k;
        }
    }
    // The heavier weight wins; weights of the same deformer are not summed. If full slots held
    // 0.4, 0.1 and 0.3, a new 0.2 would replace the 0.1, while 0.05 would be dropped. The sum need
    // not be 1, since Deform divides by it.
    if (weight > slots[candidate].weight) {
        slots[candidate].deformer = deformer;
        slots[candidate].weight = weight;
    }
}

// Moves the source vertices by the current world matrix, so world must be up to date before the
// call. Normals take only the upper three rows, without the translation, and are not brought to
// unit length until Deform.
void cSkin::BakeBindPose() {
    for (int i = 0; i < sourceVertices.GetCount(); ++i) {
        cSkinSourceVertex& s = sourceVertices[i];
        const cVector p = cVector(s.position[0], s.position[1], s.position[2]) * world;
        const float* m = world.m;
        const float nx = s.normal[0], ny = s.normal[1], nz = s.normal[2];
        s.normal[0] = nx * m[0] + ny * m[4] + nz * m[8];
        s.normal[1] = nx * m[1] + ny * m[5] + nz * m[9];
        s.normal[2] = nx * m[2] + ny * m[6] + nz * m[10];
        s.position[0] = p.x;
        s.position[1] = p.y;
        s.position[2] = p.z;
    }
    // The local transform is now part of the vertices; kept here as well, it would be applied a
    // second time.
    local.SetIdentity();
    bindPoseBaked = true;
}

void cSkin::Deform() {
    const int count = sourceVertices.GetCount();
    SetUsedVertexCount(count, true);
    // Without room for every vertex nothing is written, so the loop below cannot run past the
    // buffer.
    if (GetVertexCount() < count || !vertexData) {
        return;
    }
    // One matrix per deformer for the whole call.
    const int deformerCount = deformers.GetCount();
    deformMatrices.SetCount(deformerCount);
    for (int d = 0; d < deformerCount; ++d) {
        cDeformMatrix& dm = deformMatrices[d];
        dm.used = deformers[d] != nullptr;
        if (!dm.used) {
            continue;
        }
        cMatrix product;
        product.Multiply(deformers[d]->GetInverseBindMatrix(), deformers[d]->GetBindMatrix());
        // Rows 0 to 2 multiply x, y and z, and row 3 is the translation. The fourth lane is
        // cleared because the source matrix's last column plays no part in the sums.
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 3; ++c) {
                dm.row[r][c] = product.m[r * 4 + c];
            }
            dm.row[r][3] = 0.0f;
        }
    }
    const cDeformMatrix* matrices = deformMatrices.GetData();
    const cSkinSourceVertex* source = sourceVertices.GetData();
    uint8_t* out = vertexData;
    const int stride = GetStride();
    for (int i = 0; i < count; ++i, out += stride) {
        const cSkinSourceVertex& s = source[i];
        const float x = s.position[0], y = s.position[1], z = s.position[2];
        const float nx = s.normal[0], ny = s.normal[1], nz = s.normal[2];
        // Each coordinate spread over the four lanes once per vertex.
        const cFloat4 bx = {x, x, x, x}, by = {y, y, y, y}, bz = {z, z, z, z};
        const cFloat4 bnx = {nx, nx, nx, nx}, bny = {ny, ny, ny, ny}, bnz = {nz, nz, nz, nz};
        float total = 0.0f;
        cFloat4 p = {0.0f, 0.0f, 0.0f, 0.0f};
        cFloat4 n = {0.0f, 0.0f, 0.0f, 0.0f};
        for (const cSkinSourceVertex::cInfluence& influence : s.influences) {
            const float w = influence.weight;
            total += w;
            // An empty slot's -1 turns into the largest unsigned value, so a single comparison
            // rejects indices both below and above the list.
            const int d = influence.deformer;
            const cFloat4 bw = {w, w, w, w};
            // An index outside the list counts as an empty slot.
            if (static_cast<unsigned>(d) < static_cast<unsigned>(deformerCount) && matrices[d].used &&
                w != 0.0f) {
                const cFloat4* m = matrices[d].row;
                // The translation m[3] is added for positions only; a normal is a direction and
                // must not shift.
                p += bw * (bx * m[0] + by * m[1] + bz * m[2] + m[3]);
                n += bw * (bnx * m[0] + bny * m[1] + bnz * m[2]);
            } else {
                // The share of a missing bone stays at the source position, matching its weight in
                // total. With 0.6 on a bone that moves x by 10 and 0.2 on a null one, the vertex
                // moves by 6 / 0.8 = 7.5.
                p += bw * cFloat4{x, y, z, 0.0f};
                n += bw * cFloat4{nx, ny, nz, 0.0f};
            }
        }
        float v[6];
        // No weight at all: the source position is used, as the division would have no finite
        // result.
        if (total == 0.0f) {
            v[0] = x;
            v[1] = y;
            v[2] = z;
        } else {
            const float inverse = 1.0f / total;
            v[0] = p[0] * inverse;
            v[1] = p[1] * inverse;
            v[2] = p[2] * inverse;
        }
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Blended normals are generally not of unit length; a zero sum is left unscaled instead of
        // being divided by zero.
        const float scale = length > 0.0f ? 1.0f / length : 1.0f;
        v[3] = n[0] * scale;
        v[4] = n[1] * scale;
        v[5] = n[2] * scale;
        // Position and normal fill the first six floats of the vertex. The colour is left to
        // Build, which is why the callers run Build after Deform.
        std::memcpy(out, v, sizeof(v));
    }
}

// Writes only the colour into the vertices in use and leaves positions and normals alone, so a
// change of colour needs no Deform. A colour of 0 stands for opaque white.
void cSkin::Build() {
    const uint32_t c = colour == 0 ? 0xFFFFFFFFu : colour;
    const int stride = GetStride();
    const int count = stride > 0 ? vertexBytesUsed / stride : 0;
    for (int i = 0; i < count; ++i) {
        std::memcpy(vertexData + i * stride + COLOUR_OFFSET, &c, sizeof(c));
    }
    // The top byte is alpha: 0xFF sets both flags, 0xFE only the second. With no vertices neither
    // is set.
    opaqueVertices = count > 0 && c >> 24 == 0xFFu;
    nearlyOpaqueVertices = count > 0 && c >> 24 >= 0xFEu;
    dirty = false;
}

void cSkin::UpdateTransform(const cMatrix& parentWorld, bool flagGroups) {
    if (!visible) {
        return;
    }
    if (!skinned) {
        cModel::UpdateTransform(parentWorld, flagGroups);
        return;
    }
    CountSkinStatistic(cRenderer::STAT_SKINNED_MESHES);
    if (!bindPoseBaked) {
        // The identity parent keeps the parent's placement out of the baked vertices. The second
        // pass, after the bake has reset local, brings the parent in. The first Deform runs
        // whatever the interval or the animation state.
        cModel::UpdateTransform(cMatrix(), flagGroups);
        BakeBindPose();
        cModel::UpdateTransform(parentWorld, flagGroups);
        Deform();
        Build();
        dirty = false;
        return;
    }
    if (!flagGroups) {
        dirty = false;
        return;
    }
    bool skip = false;
    // With an interval of 3, passes 0, 3 and 6 may deform and those between are skipped. A
    // requested deform is never skipped and does not advance the counter. The test for 2 or more
    // also keeps zero out of the modulo.
    if (!deformRequested && skinInterval >= 2) {
        skip = passCounter % skinInterval != 0;
        ++passCounter;
    }
    // The matrices are updated on skipped passes too; only the vertex work is thinned out.
    cModel::UpdateTransform(parentWorld, flagGroups);
    bool playing = false;
    for (int i = 0; i < deformers.GetCount() && !playing; ++i) {
        playing = deformers[i] && deformers[i]->IsAnimationPlaying();
    }
    // With no bone playing and no request, the vertices of the last Deform still hold and are
    // kept.
    if (!skip && (deformRequested || playing)) {
        CountSkinStatistic(cRenderer::STAT_DEFORMED_SKINS);
        Deform();
        Build();
        deformRequested = false;
        dirty = false;
        return;
    }
    // Reached when nothing was deformed: a pending change then costs only the colour pass.
    if (dirty) {
        Build();
    }
    dirty = false;
}
