// ceStart: the start marker entity.
#include "entities/ceStart.h"

#include "base/MathUtil.h"
#include "engine/cProperty.h"

// Adds two whole numbers to a waypoint and exposes them as properties, whose values are floats.
// UpdateProperty copies the fields out and CommitProperty brings them back; both hand other ids to
// the waypoint class, so its own properties keep working.
ceStart::ceStart() : sideId(0), index(0) {
    type = TYPE;
    RegisterCommands();
    RegisterProperty("SideID", PROP_SIDEID, 0.0f, 0);
    RegisterProperty("Index", PROP_INDEX, 0.0f, 0);
}

void ceStart::UpdateProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_SIDEID:
            // A float holds whole numbers exactly up to 16777216; beyond that a value may come
            // back rounded.
            property->SetValue(0, static_cast<float>(sideId));
            return;
        case PROP_INDEX:
            property->SetValue(0, static_cast<float>(index));
            return;
        default:
            ceWayPoint::UpdateProperty(property);
    }
}

void ceStart::CommitProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_SIDEID:
            sideId = TruncateToInt(property->GetValue(0));
            return;
        case PROP_INDEX:
            index = TruncateToInt(property->GetValue(0));
            return;
        default:
            ceWayPoint::CommitProperty(property);
    }
}

void ceStart::Init() {
    JoinGroup("Starts");
    ceWayPoint::Init();
}

cBody* ceStart::Spawn(const cString& spawnName) {
    ceStart* entity = NEW ceStart();
    entity->SetName(spawnName);
    return entity;
}
