// cResourceManager: owner of every texture and material, found by name. For now only what the
// models use: finding (a texture asked for with loading is made empty and managed; material
// scripts are not read yet), registering and destroying, and the per-model records. A destroyed
// texture or material is first dropped by every model recorded on it.
#pragma once

#include "base/cSearchableArray.h"
#include "base/cString.h"
#include "engine/cModule.h"

class cMaterial;
class cModel;
class cTexture;

class cResourceManager : public cModule {
public:
    cResourceManager();
    ~cResourceManager() override;  // destroys every material by force, then every texture

    cMaterial* FindMaterial(const cString& name, bool loadIfMissing);
    cTexture* FindTexture(const cString& name, bool loadIfMissing);
    void AddMaterial(cMaterial* material, const cString& name);
    bool DestroyMaterial(cMaterial* material, bool force);
    void DestroyTexture(const cString& name);

    cMaterial* AllocateMaterial(cModel* model, int group, cMaterial* material);
    void ReleaseMaterial(cMaterial* material, cModel* model, int group);
    cTexture* AllocateTexture(cModel* model, int group, int stage, cTexture* texture);
    void ReleaseTexture(cTexture* texture, cModel* model, int group, int stage);

private:
    bool IsListed(cTexture* texture) const;

    cSearchableArray materials;  // cMaterial*, by name; deleted only by DestroyMaterial
    cSearchableArray textures;   // cTexture*, by name; deleted only by DestroyTexture
};
