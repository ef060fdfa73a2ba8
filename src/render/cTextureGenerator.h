// cTextureGenerator: a module that fills textures by a procedure. The resource manager keeps one
// prototype per class, named after the class, and spawns named instances of it.
#pragma once

#include "engine/cModule.h"

class cTextureGenerator : public cModule {
public:
    cTextureGenerator() { type = "TEXTUREGENERATOR"; }
    // A new generator of this class under that name (NEW), owned by the caller.
    virtual cTextureGenerator* CreateInstance(const cString& instanceName) = 0;
};
