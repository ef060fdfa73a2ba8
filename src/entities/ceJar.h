// ceJar: a honey jar on the conveyor: parked, standing, riding in, waiting at the funnel or riding
// out, with its fill level and the honey kinds it holds.
#pragma once

#include <cstdint>

#include "scene/cpSphere.h"

class ceJar : public cpSphere {
public:
    enum State { STATE_CALLED = 2, STATE_STANDING = 3, STATE_LEAVING = 4 };
    static constexpr int SLOTS = 5;

    ceJar();
    ~ceJar() override;  // leaves "Jars"

    void Init() override;  // joins "Jars", then "PhysicsEntities"
    cBody* Spawn(const cString& spawnName) override;

    // Dresses the jar for that jar index and flower kind.
    void Setup(int index, int kind) {
        jarIndex = index;
        flowerKind = kind;
    }
    void Dismiss() { state = STATE_LEAVING; }

    int32_t state;
    int32_t fillLevel;          // 0-5
    int32_t honeyKinds[SLOTS];  // -1 empty
    bool hovered;
    int32_t jarIndex;    // -1 the mix jar
    int32_t flowerKind;  // -1 any
};
