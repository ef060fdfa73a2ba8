// ceWayPoint: the waypoint entity. Its numbers live in the properties themselves.
#include "entities/ceWayPoint.h"

ceWayPoint::ceWayPoint() {
    type = "WAYPOINT";
    RegisterCommands();
    RegisterProperty("IsSeedPlace", PROP_ISSEEDPLACE, 0.0f, 0);
    RegisterProperty("IsBugStart", PROP_ISBUGSTART, 0.0f, 0);
    RegisterProperty("IsHidden", PROP_ISHIDDEN, 0.0f, 0);
    RegisterProperty("JarWaypointID", PROP_JARWAYPOINTID, 0.0f, 0);
}

void ceWayPoint::Init() {
    JoinGroup("Nulls");
    JoinGroup("WayPoints");
}

cBody* ceWayPoint::Spawn(const cString& spawnName) {
    ceWayPoint* entity = NEW ceWayPoint();
    entity->SetName(spawnName);
    return entity;
}
