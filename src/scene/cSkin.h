// cSkin: a mesh deformed by bones. It keeps the undeformed vertices with up to four weights each and
// recomputes the drawn vertices from its deformer bones' poses on the transform pass, only while one
// of them plays (or when asked), and at most every skinInterval-th pass when an interval is set.
#pragma once

#include "base/cArray.h"
#include "base/cMatrix.h"
#include "base/cVector.h"
#include "render/cModel.h"
#include "scene/cSkinSourceVertex.h"

class cBone;

class cSkin : public cModel {
public:
    static constexpr int VERTEX_FORMAT = 4;  // position, normal, colour, u, v: 36 bytes
    // Byte offsets inside a drawn vertex.
    static constexpr int NORMAL_OFFSET = 12;
    static constexpr int COLOUR_OFFSET = 24;
    static constexpr int UV_OFFSET = 28;

    cSkin();
    ~cSkin() override;

    // Recolours the drawn vertices with the model's colour (white for colour 0); nothing else moves.
    void Build() override;
    void UpdateTransform(const cMatrix& parentWorld, bool flagGroups) override;

    void AddSourceVertex(float x, float y, float z);
    void SetSourceNormal(int i, const cVector& normal);
    // Finds or appends the bone in the deformer list, then AddWeight. A null bone only logs.
    void AddBoneWeight(int i, cBone* bone, float weight);
    // Keeps the four strongest influences of vertex i.
    void AddWeight(int i, int deformer, float weight);
    void AddDeformer(cBone* bone) { deformers.Add(bone); }
    void EnableSkinning() { skinned = true; }
    void RequestDeform() { deformRequested = true; }
    void SetSkinInterval(int n) { skinInterval = n; }
    void BakeBindPose();
    // Once loaded: marks the index groups that close a surface wound outward (corners welded by
    // place, and by bones when skinned), notes whether every vertex colour is opaque, and keeps
    // the texture coordinates of each group whose every triangle samples one point (a palette
    // cell), up to SAMPLE_POINTS of them.
    void ExamineSurface();
    static constexpr int SAMPLE_POINTS = 64;
    // At the points kept for the group the texture is opaque; the whole texture for any other.
    bool SamplesOpaque(int group, const cTexture& texture) const override;
    void Deform();

    bool IsSkinned() const { return skinned; }
    bool IsBindPoseBaked() const { return bindPoseBaked; }
    bool IsDeformRequested() const { return deformRequested; }
    int GetSkinInterval() const { return skinInterval; }
    int GetSourceVertexCount() const { return sourceVertices.GetCount(); }
    cSkinSourceVertex& GetSourceVertex(int i) { return sourceVertices[i]; }
    const cSkinSourceVertex& GetSourceVertex(int i) const { return sourceVertices[i]; }
    int GetDeformerCount() const { return deformers.GetCount(); }
    cBone* GetDeformer(int i) const { return i >= 0 && i < deformers.GetCount() ? deformers[i] : nullptr; }

protected:
    cArray<cBone*> deformers;  // not owned; entries may be null
    bool skinned = false;
    bool bindPoseBaked = false;
    bool deformRequested = false;
    cArray<cSkinSourceVertex> sourceVertices;
    int skinInterval = 0;
    int passCounter = 0;
    cArray<float> samplePoints;    // u, v pairs of the groups, group by group
    cArray<int32_t> sampleRanges;  // per group: first pair, pair count (-1: not known)

private:
    void NoteSamplePoints(const cIndexGroup& group, int indices);  // one group's, after the others'
    // Four floats that the compiler keeps in one vector register: each row product of the
    // deformation is one four-wide step, lane by lane the same arithmetic as on single floats.
    typedef float cFloat4 __attribute__((vector_size(16)));
    // inverseBind x bind per deformer, rows padded to four floats; rebuilt by every Deform. A null
    // deformer is not used.
    struct cDeformMatrix {
        cFloat4 row[4];  // rows 0 to 2 the axes, row 3 the translation; lane 3 is 0
        bool used;
    };
    cArray<cDeformMatrix> deformMatrices;
};
