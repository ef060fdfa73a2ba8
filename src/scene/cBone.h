// cBone: a body that plays keyframe animations. One track per animation number; the play operations
// reach the whole subtree (children first), the update advances the current track and a cross-fade
// into the queued one, and the transform pass keeps the bind matrix and its inverse for skins.
#pragma once

#include "base/cArray.h"
#include "base/cMatrix.h"
#include "render/cBody.h"
#include "scene/cAnimationTrack.h"

class cBone : public cBody {
public:
    static constexpr uint32_t KIND = 1u << 1;  // cModule::HasKind

    // The module as a bone, or null; the walks' cheap dynamic_cast.
    static cBone* FromModule(cModule* module) {
        return module && module->HasKind(KIND) ? static_cast<cBone*>(module) : nullptr;
    }
    static const cBone* FromModule(const cModule* module) {
        return module && module->HasKind(KIND) ? static_cast<const cBone*>(module) : nullptr;
    }

    cBone();
    ~cBone() override;

    void Update(float dt, float modelDt) override;
    void UpdateTransform(const cMatrix& parentWorld, bool flagGroups) override;

    // Track n, created (with null entries below it) when missing; null for a negative n.
    cAnimationTrack* GetTrack(int n);
    bool HasTrack(int n) const { return FindTrack(n) != nullptr; }
    cAnimationTrack* FindTrack(int n) const { return n >= 0 && n < tracks.GetCount() ? tracks[n] : nullptr; }
    int GetTrackCount() const { return tracks.GetCount(); }

    int GetAnimation() const { return queued != -1 ? queued : current; }
    int GetCurrentAnimation() const { return current; }
    int GetQueuedAnimation() const { return queued; }
    float GetAnimationTime() const;
    void PlayAnimation(int n);
    void PlayAnimationBackward(int n);
    void BlendToAnimation(int n, float seconds);
    void SelectAnimation(int n);
    void StopAnimation();
    void SetAnimationSpeed(int n, float speed);
    void SetAnimationPingPong(int n, bool on);
    void SetAnimationTime(int n, float t);
    bool IsAnimationPlaying() const;
    bool IsBlending() const;

    const cMatrix& GetBindMatrix() const { return bind; }
    const cMatrix& GetInverseBindMatrix() const { return inverseBind; }
    bool IsInverseBindDone() const { return inverseBindDone; }
    // The bind matrix of a node straight under the animated object: its local matrix.
    void SetBindMatrix(const cMatrix& matrix) { bind = matrix; }
    // Fixes the inverse bind matrix from the bind matrix once.
    void FixInverseBind();

protected:
    // The child at i when it is a bone.
    cBone* ChildBone(int i) const { return FromModule(GetChild(i)); }
    // Runs op on every child bone in child-list order, then on this bone.
    template <typename Op>
    void Recurse(const Op& op) {
        for (int i = 0; i < GetChildCount(); ++i) {
            if (cBone* child = ChildBone(i)) {
                child->Recurse(op);
            }
        }
        op(*this);
    }
    // Models then children, as the last steps of the update.
    void UpdateModelsAndChildren(float dt, float modelDt);
    // Advances the current (and queued) track and rebuilds the local matrix from them.
    void Animate(float modelDt);

    cMatrix inverseBind;
    cMatrix bind;
    bool inverseBindDone = false;
    cArray<cAnimationTrack*> tracks;  // owned; entries may be null
    int current = -1;
    int queued = -1;
    float blendDuration = 0.0f;
    float blendElapsed = 0.0f;
};
