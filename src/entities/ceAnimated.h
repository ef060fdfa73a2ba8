// ceAnimated: a prop that plays one looping animation; other entities use it for carried props.
#pragma once

#include "entities/ceStatic.h"

class ceAnimated : public ceStatic {
public:
    enum PropertyId { PROP_ANIMATION = 24, PROP_MINPLAYSPEED = 25, PROP_MAXPLAYSPEED = 26 };

    ceAnimated();

    cBody* Spawn(const cString& spawnName) override;
};
