// cTextureGenerator: a module that fills textures of the resource manager by a procedure, working on
// their float channel planes. The resource manager keeps one prototype per class, named after the
// class, and spawns named instances of it; scripts address an instance by its path.
#pragma once

#include "engine/cModule.h"

class cTexture;

class cTextureGenerator : public cModule {
public:
    static constexpr int MAX_SIZE = 4096;  // texels a side; beyond that one map's planes exhaust the heap

    cTextureGenerator();
    // A new generator of this class under that name (NEW), owned by the caller.
    virtual cTextureGenerator* CreateInstance(const cString& instanceName);

    const cString& GetClassName() const { return className; }

    // The texture of that name, square of that size, format and type, with channel data and its
    // dirty flag set: an equal one is reused with its planes as they are, another one is rebuilt in
    // place, a missing one is made. Null without a resource manager.
    cTexture* PrepareTexture(const cString& textureName, int size, int format, int textureType);
    // The texture of that exact name, or null; never loads.
    cTexture* FindTexture(const cString& textureName) const;

protected:
    cString className;  // the prototype's name in the manager's class list
};
