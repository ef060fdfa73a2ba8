// cResourceManager: the renderer's side of the resource manager.
#include "render/cResourceManager.h"

cResourceManager::cResourceManager() : initialized(false), releaseCount(0), recreateCount(0) {
    type = "RESOURCEMANAGER";
    SetName("ResourceManager");
}

void cResourceManager::UpdateMaterials(float frameTime) {
    (void)frameTime;  // no materials yet
}
