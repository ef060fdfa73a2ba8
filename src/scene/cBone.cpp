// cBone: tracks, the play operations over the subtree, the cross-fade and the bind matrices.
#include "scene/cBone.h"

#include "render/cModel.h"

// Plays numbered keyframe tracks on a tree of bones. The play operations set the current and
// queued numbers through the subtree, Update advances the matching tracks and writes the local
// matrix, and UpdateTransform chains the local matrices into bind matrices. A parent's bind matrix
// must be up to date before its child's is computed. The inverse bind matrix is taken from the
// first bind matrix it sees and then kept.
cBone::cBone() {
    kinds |= KIND;
    type = "BONE";
    ClearSaveable();
    LockProperty("Position");
    LockProperty("Direction");
}

cBone::~cBone() {
    for (int i = 0; i < tracks.GetCount(); ++i) {
        if (tracks[i]) {
            tracks[i]->ClearKeys();
            delete tracks[i];
        }
    }
    tracks.SetCount(0);
    tracks.Free();
    // Base destructors still run after this one; with the bit cleared, FromModule no longer casts
    // the half-destroyed object to a bone.
    kinds &= ~KIND;
}

cAnimationTrack* cBone::GetTrack(int n) {
    if (n < 0) {
        return nullptr;
    }
    // Asking for track 3 on an empty list adds four null entries and fills only the last, so code
    // that walks the list must check for null. The tracks are separate allocations, so pointers to
    // them survive the list growing.
    while (tracks.GetCount() <= n) {
        tracks.Add(nullptr);
    }
    if (!tracks[n]) {
        tracks[n] = NEW cAnimationTrack();
    }
    return tracks[n];
}

// The bone's own track answers first, then the first child subtree that has one. -1 means that no
// track was found.
float cBone::GetAnimationTime() const {
    if (const cAnimationTrack* track = FindTrack(GetAnimation())) {
        return track->GetTime();
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        if (const cBone* child = ChildBone(i)) {
            const float t = child->GetAnimationTime();
            if (t != -1.0f) {
                return t;
            }
        }
    }
    return -1.0f;
}

void cBone::PlayAnimation(int n) {
    Recurse([n](cBone& bone) {
        // Set even on bones without track n, where Animate then leaves the local matrix alone.
        // Clearing queued drops a running cross-fade.
        bone.current = n;
        bone.queued = -1;
        if (cAnimationTrack* track = bone.FindTrack(n)) {
            track->Play(0.0f);
        }
    });
}

void cBone::PlayAnimationBackward(int n) {
    Recurse([n](cBone& bone) {
        bone.current = n;
        bone.queued = -1;
        if (cAnimationTrack* track = bone.FindTrack(n)) {
            // Each track starts from its own last key, so tracks of different lengths begin at
            // different times.
            track->PlayBackward(0.0f);
        }
    });
}

void cBone::BlendToAnimation(int n, float seconds) {
    Recurse([n, seconds](cBone& bone) {
        // Repeating the request during a fade must not restart it.
        if (bone.queued == n) {
            return;
        }
        if (bone.queued != -1) {
            bone.current = bone.queued;  // a running cross-fade ends at its target at once
        }
        if (bone.current != -1) {
            bone.queued = n;
            bone.blendDuration = seconds;
        } else {
            // Nothing is selected to fade from, so the animation starts at full weight.
            bone.current = n;
            bone.blendDuration = 0.0f;
            bone.queued = -1;
        }
        bone.blendElapsed = 0.0f;
        if (cAnimationTrack* track = bone.FindTrack(n)) {
            track->Restart();
        }
    });
}

void cBone::SelectAnimation(int n) {
    Recurse([n](cBone& bone) {
        bone.current = n;
        bone.queued = -1;
    });
}

void cBone::StopAnimation() {
    Recurse([](cBone& bone) {
        if (cAnimationTrack* track = bone.FindTrack(bone.current)) {
            track->Stop();
        }
        if (cAnimationTrack* track = bone.FindTrack(bone.queued)) {
            track->Stop();
        }
    });
}

void cBone::SetAnimationSpeed(int n, float speed) {
    Recurse([n, speed](cBone& bone) {
        if (cAnimationTrack* track = bone.FindTrack(n)) {
            track->SetSpeed(speed);
        }
    });
}

void cBone::SetAnimationPingPong(int n, bool on) {
    Recurse([n, on](cBone& bone) {
        if (cAnimationTrack* track = bone.FindTrack(n)) {
            track->SetPingPong(on);
        }
    });
}

// Moves the time without touching the playing flag: a stopped track holds the pose at t, a running
// one goes on from there.
void cBone::SetAnimationTime(int n, float t) {
    SelectAnimation(n);
    for (int i = 0; i < GetChildCount(); ++i) {
        if (cBone* child = ChildBone(i)) {
            child->SetAnimationTime(n, t);
        }
    }
    if (cAnimationTrack* track = FindTrack(n)) {
        track->SetTime(t);
    }
}

bool cBone::IsAnimationPlaying() const {
    for (int i = 0; i < GetChildCount(); ++i) {
        if (const cBone* child = ChildBone(i); child && child->IsAnimationPlaying()) {
            return true;
        }
    }
    if (const cAnimationTrack* track = FindTrack(queued); track && track->IsPlaying()) {
        return true;
    }
    const cAnimationTrack* track = FindTrack(current);
    return track && track->IsPlaying();
}

bool cBone::IsBlending() const {
    // Animate moves a fade on only where the current track exists, so a bone without one is not
    // counted as blending.
    if (queued != -1 && HasTrack(current)) {
        return true;
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        if (const cBone* child = ChildBone(i); child && child->IsBlending()) {
            return true;
        }
    }
    return false;
}

void cBone::Animate(float modelDt) {
    cAnimationTrack* track = FindTrack(current);
    if (!track) {
        return;  // no track for the current animation: the local matrix stays
    }
    track->Advance(modelDt);
    cAnimationTrack* next = FindTrack(queued);
    if (!next) {
        local = track->GetMatrix();
        return;
    }
    next->Advance(modelDt);
    blendElapsed += modelDt;
    if (blendElapsed > blendDuration) {
        blendElapsed = blendDuration;
    }
    // A zero duration would divide by zero; weight 1 makes the fade finish in this same step.
    const float w = blendDuration == 0.0f ? 1.0f : blendElapsed / blendDuration;
    const cVector position = next->GetPosition() * w + track->GetPosition() * (1.0f - w);
    // Angles are mixed one by one, not as matrices: 10 fading to 30 at w = 0.25 gives 15.
    const cVector rotation = next->GetRotation() * w + track->GetRotation() * (1.0f - w);
    local.SetIdentity();
    local.SetRotationEuler(rotation.x, rotation.y, rotation.z);
    local.SetTranslation(position);
    if (blendElapsed >= blendDuration) {
        // The target keeps the time it reached during the fade, so the next step continues it
        // without a jump.
        current = queued;
        queued = -1;
        blendDuration = 0.0f;
        blendElapsed = 0.0f;
    }
}

void cBone::UpdateModelsAndChildren(float dt, float modelDt) {
    for (int i = 0; i < models.GetCount(); ++i) {
        models[i]->Update(modelDt);
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        if (cBody* child = cBody::FromModule(GetChild(i))) {
            child->Update(dt, modelDt);
        }
    }
}

void cBone::Update(float dt, float modelDt) {
    // Animated whether or not the bone is visible, dead or busy.
    if (dt == 0.0f && modelDt == 0.0f) {
        return;
    }
    Animate(modelDt);
    UpdateModelsAndChildren(dt, modelDt);
}

void cBone::UpdateTransform(const cMatrix& parentWorld, bool flagGroups) {
    const cBone* parentBone = FromModule(parent);
    if (parentBone) {
        // The parent's world matrix is left out, so bind matrices stay relative to the top of the
        // bone chain. Set before the base pass so that a child transformed from there reads this
        // step's value.
        bind.Multiply(local, parentBone->GetBindMatrix());
    } else {
        bind = local;
    }
    cBody::UpdateTransform(parentWorld, flagGroups);
    FixInverseBind();
}

void cBone::FixInverseBind() {
    // Later poses must not replace it: skinning measures movement against this fixed reference.
    if (!inverseBindDone) {
        inverseBind.InvertRigid(bind);
        inverseBindDone = true;
    }
}
