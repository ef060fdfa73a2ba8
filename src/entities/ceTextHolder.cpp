// ceTextHolder: the pop-up text entity.
#include "entities/ceTextHolder.h"

ceTextHolder::ceTextHolder()
    : endFlag(false), inWorld(false), style(0), appearTime(0.0f), holdTime(0.0f), fadeTime(0.0f), size(0.0f),
      colourTop(0), colourBottom(0) {
    type = "TEXTHOLDER";
}

ceTextHolder::~ceTextHolder() {
    if (FindGroup("TextHolders")) {
        LeaveGroup("TextHolders");
    }
}

void ceTextHolder::Init() {
    JoinGroup("TextHolders");
}

cBody* ceTextHolder::Spawn(const cString& spawnName) {
    ceTextHolder* entity = NEW ceTextHolder();
    entity->SetName(spawnName);
    return entity;
}

void ceTextHolder::Show(bool world, int textStyle, float appear, float hold, float fade, bool end,
                        const cVector& where, const cString& shown, float textSize, uint32_t top,
                        uint32_t bottom) {
    inWorld = world;
    style = textStyle;
    appearTime = appear;
    holdTime = hold;
    fadeTime = fade;
    endFlag = end;
    showPosition = where;
    text = shown;
    size = textSize;
    colourTop = top;
    colourBottom = bottom;
}
