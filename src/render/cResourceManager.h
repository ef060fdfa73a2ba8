// cResourceManager: owner of the textures and materials. So far only what the renderer calls:
// the material list is empty and the device hooks have nothing to release or re-create.
#pragma once

#include "engine/cModule.h"

class cResourceManager : public cModule {
public:
    cResourceManager();

    void Init() { initialized = true; }
    bool IsInitialized() const { return initialized; }
    void MarkUninitialized() { initialized = false; }

    // The frame's material update, in list order.
    void UpdateMaterials(float frameTime);
    int GetMaterialCount() const { return 0; }

    // Device loss: default-pool textures go before the reset and come back after it.
    void ReleaseDeviceTextures() { ++releaseCount; }
    void RecreateDeviceTextures() { ++recreateCount; }
    void DestroyAllMaterials() {}
    void DestroyAllTextures() {}

    int GetReleaseCount() const { return releaseCount; }  // tests: the hooks' calls
    int GetRecreateCount() const { return recreateCount; }

private:
    bool initialized;
    int releaseCount;
    int recreateCount;
};
