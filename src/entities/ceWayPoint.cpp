// ceWayPoint: the waypoint entity. Its numbers live in the properties themselves.
#include "entities/ceWayPoint.h"

#include "engine/cProperty.h"

// Adds four marker properties to the body and keeps their values in the property objects
// themselves. The update and commit handlers pass on to cBody just the ids outside that set. Spawn
// makes a named instance, and Init puts it into its groups.
ceWayPoint::ceWayPoint() {
    type = TYPE;
    RegisterCommands();
    RegisterProperty("IsSeedPlace", PROP_ISSEEDPLACE, 0.0f, 0);
    RegisterProperty("IsBugStart", PROP_ISBUGSTART, 0.0f, 0);
    RegisterProperty("IsHidden", PROP_ISHIDDEN, 0.0f, 0);
    RegisterProperty("JarWaypointID", PROP_JARWAYPOINTID, 0.0f, 0);
}

namespace {

// A closed range test, so the four ids must stay consecutive: 23 and 26 are own, 22 and 27 go to
// cBody.
bool IsOwn(const cProperty* property) {
    return property->GetId() >= ceWayPoint::PROP_ISSEEDPLACE &&
           property->GetId() <= ceWayPoint::PROP_JARWAYPOINTID;
}

}  // namespace

void ceWayPoint::UpdateProperty(cProperty* property) {
    if (!IsOwn(property)) {
        cBody::UpdateProperty(property);
    }
}

void ceWayPoint::CommitProperty(cProperty* property) {
    if (!IsOwn(property)) {
        cBody::CommitProperty(property);
    }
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
