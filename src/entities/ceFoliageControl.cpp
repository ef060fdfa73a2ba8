// ceFoliageControl: the foliage patch entity. Its values live in the properties themselves.
#include "entities/ceFoliageControl.h"

#include "engine/cProperty.h"

// Keeps one foliage patch as nothing but property values: the constructor registers them with
// their defaults and no member holds a copy. Spawn makes a further control, names it and joins it
// to "FoliageControls", the group the destructor leaves. UpdateProperty and CommitProperty do
// nothing for the ids IsOwn accepts and pass the others to cBody.
ceFoliageControl::ceFoliageControl() {
    type = TYPE;
    RegisterProperty("Shape", PROP_SHAPE, 0.0f, 0);
    RegisterProperty("ShapeParam0", PROP_SHAPEPARAM0, 0.0f, 0);
    RegisterProperty("ShapeParam1", PROP_SHAPEPARAM1, 0.0f, 0);
    RegisterProperty("Count", PROP_COUNT, 100.0f, 0);
    RegisterProperty("Slot", PROP_SLOT, 0.0f, 0);
    RegisterProperty("MinSize", PROP_MINSIZE, 5.0f, 0);
    RegisterProperty("MaxSize", PROP_MAXSIZE, 10.0f, 0);
    RegisterStringProperty("Color", PROP_COLOR, "FFFFFFFF", 0);
    RegisterProperty("Function", PROP_FUNCTION, 0.0f, 0);
    RegisterProperty("FunctionParam0", PROP_FUNCTIONPARAM0, 0.0f, 0);
    RegisterProperty("FunctionParam1", PROP_FUNCTIONPARAM1, 0.0f, 0);
    RegisterProperty("FunctionParam2", PROP_FUNCTIONPARAM2, 0.0f, 0);
}

ceFoliageControl::~ceFoliageControl() {
    // Spawn does the joining, not the constructor, so a control built directly may not be in the
    // group.
    if (FindGroup("FoliageControls")) {
        LeaveGroup("FoliageControls");
    }
}

cBody* ceFoliageControl::Spawn(const cString& spawnName) {
    ceFoliageControl* entity = NEW ceFoliageControl();
    entity->SetName(spawnName);
    entity->JoinGroup("FoliageControls");
    return entity;
}

// Relies on the own ids forming one run from 23 (PROP_SHAPE) to 34 (PROP_SLOT); an id added
// outside it would go to cBody.
bool ceFoliageControl::IsOwn(const cProperty* property) {
    return property->GetId() >= PROP_SHAPE && property->GetId() <= PROP_SLOT;
}

void ceFoliageControl::UpdateProperty(cProperty* property) {
    if (!IsOwn(property)) {
        cBody::UpdateProperty(property);
    }
}

void ceFoliageControl::CommitProperty(cProperty* property) {
    if (!IsOwn(property)) {
        cBody::CommitProperty(property);
    }
}
