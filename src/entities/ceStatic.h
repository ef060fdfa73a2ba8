// ceStatic: a prop of the world, a model placed by the world script.
#pragma once

#include "render/cBody.h"

class ceStatic : public cBody {
public:
    enum PropertyId { PROP_MODEL = 23, PROP_FIRST_DERIVED = 24 };

    ceStatic();

    cBody* Spawn(const cString& spawnName) override;
};
