// FuzzModel: the small model the animation fuzz targets load keys onto, built in memory by the text
// model reader: the object "Object" with the nodes of modeltool's rig (a root, two chained bones,
// a mesh), so that the rig's animation keys them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "scene/cAnimatedObject.h"
#include "scene/cAnimationCache.h"
#include "scene/cAnimationTrack.h"
#include "scene/cModelText.h"

inline void BuildFuzzModel(cAnimatedObject& object) {
    static const char MODEL[] =
        "*ROOT Root\r\n*PARENT Scene_Root\r\n*BONE BoneA\r\n*PARENT Root\r\n*BONE BoneB\r\n*PARENT BoneA\r\n"
        "*MESH Box\r\n*PARENT Scene_Root\r\n*VERTICES 1\r\n0 0 0\r\n";
    object.SetName("Object");
    cModelText::Read(object, reinterpret_cast<const uint8_t*>(MODEL), static_cast<int>(std::strlen(MODEL)));
}

// Aborts unless every key time of track n is finite and above the one before, and the cache
// written from the keys reads back into a fresh model to the same keys; then plays track n of every
// node for a while, so that interpolation runs over whatever keys were read.
inline void RequireSoundTrack(cAnimatedObject& object, int n) {
    for (int i = 0; i < object.GetNodeCount(); ++i) {
        cAnimationTrack* track = object.GetNode(i)->GetTrack(n);
        for (int k = 0; k < track->GetKeyCount(); ++k) {
            const float t = track->GetKey(k).time;
            if (!std::isfinite(t) || (k > 0 && !(t > track->GetKey(k - 1).time))) {
                std::abort();
            }
        }
    }
    cArray<uint8_t> bytes;
    cAnimationCache::Write(object, n, bytes);
    cAnimatedObject copy;
    BuildFuzzModel(copy);
    if (!cAnimationCache::Read(copy, n, true, bytes.GetData(), bytes.GetCount())) {
        std::abort();
    }
    for (int i = 0; i < object.GetNodeCount(); ++i) {
        cAnimationTrack* ta = object.GetNode(i)->GetTrack(n);
        cAnimationTrack* tb = copy.GetNode(i)->GetTrack(n);
        if (ta->GetKeyCount() != tb->GetKeyCount()) {
            std::abort();
        }
        for (int k = 0; k < ta->GetKeyCount(); ++k) {
            if (std::memcmp(&ta->GetKey(k), &tb->GetKey(k), sizeof(cAnimationKey)) != 0) {
                std::abort();
            }
        }
    }
    object.PlayAnimation(n);
    for (int step = 0; step < 8; ++step) {
        object.Update(0.25f, 0.25f);
    }
}
