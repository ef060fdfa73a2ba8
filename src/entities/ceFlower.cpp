// ceFlower: the flower bed entity.
#include "entities/ceFlower.h"

#include "base/MathUtil.h"
#include "engine/cProperty.h"
#include "entities/ceBug.h"

ceFlower::ceFlower()
    : state(STATE_EMPTY), flowerIndex(0), instantIndex(-1), nectar(0), assignedBee(nullptr),
      needsWater(false), needsCompost(false), waitingNectar(nullptr), waterings(0), compostings(0),
      beingRemoved(false), requestedIndex(-1), requestFlag(false), instantText(false) {
    type = "FLOWER";
    RegisterCommands();
    RegisterProperty("Save_State", PROP_SAVE_STATE, 0.0f, 0);
    RegisterProperty("Save_FlowerIndex", PROP_SAVE_FLOWERINDEX, 0.0f, 100);
}

ceFlower::~ceFlower() {
    if (FindGroup("Flowers")) {
        LeaveGroup("Flowers");
    }
}

void ceFlower::Init() {
    JoinGroup("Flowers");
}

cBody* ceFlower::Spawn(const cString& spawnName) {
    ceFlower* entity = NEW ceFlower();
    entity->SetName(spawnName);
    return entity;
}

void ceFlower::UpdateProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_SAVE_STATE:
            property->SetValue(0, static_cast<float>(state));
            return;
        case PROP_SAVE_FLOWERINDEX:
            property->SetValue(0, static_cast<float>(flowerIndex));
            return;
        default:
            cpSphere::UpdateProperty(property);
    }
}

void ceFlower::CommitProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_SAVE_STATE:
            state = TruncateToInt(property->GetValue(0));
            return;
        case PROP_SAVE_FLOWERINDEX:
            flowerIndex = TruncateToInt(property->GetValue(0));
            return;
        default:
            cpSphere::CommitProperty(property);
    }
}

void ceFlower::CancelJob() {
    if (state == STATE_PLANNED) {
        state = STATE_EMPTY;
        return;
    }
    if (assignedBee) {
        assignedBee->CancelCommandsFor(this, false);
        assignedBee = nullptr;
    }
}
