// ceStart: a start marker, a waypoint with a side and an index.
#pragma once

#include <cstdint>

#include "entities/ceWayPoint.h"

class ceStart : public ceWayPoint {
public:
    static constexpr const char* TYPE = "START";  // the module type
    enum PropertyId { PROP_SIDEID = 27, PROP_INDEX = 28 };

    ceStart();

    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void Init() override;  // joins "Starts", then as a waypoint
    cBody* Spawn(const cString& spawnName) override;

    int32_t sideId;
    int32_t index;
};
