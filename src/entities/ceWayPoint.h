// ceWayPoint: an invisible named marker of the world: seed places, pest starts, hidden spots and
// conveyor stations; connections between waypoints make paths.
#pragma once

#include "render/cBody.h"

class ceWayPoint : public cBody {
public:
    static constexpr const char* TYPE = "WAYPOINT";  // the module type
    enum PropertyId {
        PROP_ISSEEDPLACE = 23,
        PROP_ISBUGSTART = 24,
        PROP_ISHIDDEN = 25,
        PROP_JARWAYPOINTID = 26,
        PROP_FIRST_DERIVED = 27,
    };

    ceWayPoint();

    // Ids 23 to 26 keep their values in the properties themselves.
    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void Init() override;  // joins "Nulls" and "WayPoints"
    cBody* Spawn(const cString& spawnName) override;
};
