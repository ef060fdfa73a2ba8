// cClipBuilder: one clip of a model, keying every node of the model at every frame (15 a second),
// each at its neutral pose plus the motion given for it. A motion gets the clip's phase, 0 at the
// first frame and 1 at the last; a loop's motions are periodic in it, so its last pose is its first.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "Geometry.h"
#include "cModelBuilder.h"

struct Pose {
    Vec3 move;  // added to the neutral position
    Vec3 turn;  // added to the neutral turn, degrees about the authoring axes
};

using Motion = std::function<Pose(float phase)>;

class cClipBuilder {
public:
    cClipBuilder(const cModelBuilder& model, std::string name, int frames)
        : model(model), clipName(std::move(name)), frames(frames) {}

    // The motion of a node (by name); nodes without one hold their neutral pose.
    void Move(const std::string& node, Motion motion);
    const std::string& Name() const { return clipName; }
    int Frames() const { return frames; }
    std::string Text() const;

private:
    const cModelBuilder& model;
    std::string clipName;
    int frames;
    std::map<std::string, Motion> motions;
};

// A wave for loops: sin of whole turns over the phase, starting at 0.
inline float Wave(float phase, float turns = 1.0f, float offset = 0.0f) {
    return std::sin((phase * turns + offset) * 2.0f * PI_F);
}
// 0 at the start and end, 1 in the middle: a bump for clips that return to rest.
inline float Bump(float phase) {
    return 0.5f - 0.5f * std::cos(phase * 2.0f * PI_F);
}
// Eases from 0 to 1 over the phase.
inline float Ease(float phase) {
    const float p = phase < 0.0f ? 0.0f : (phase > 1.0f ? 1.0f : phase);
    return p * p * (3.0f - 2.0f * p);
}
