// cResourceManager: lookups, registration, destruction that detaches the models first, and the
// allocation records of model groups and stages.
#include "render/cResourceManager.h"

#include "engine/cConsole.h"
#include "render/cMaterial.h"
#include "render/cModel.h"
#include "render/cTexture.h"

cResourceManager::cResourceManager() {
    type = "RESOURCEMANAGER";
    SetName("ResourceManager");
}

cResourceManager::~cResourceManager() {
    while (materials.GetCount() > 0) {
        DestroyMaterial(static_cast<cMaterial*>(materials[materials.GetCount() - 1]), true);
    }
    while (textures.GetCount() > 0) {
        DestroyTexture(textures[textures.GetCount() - 1]->GetName());
    }
    materials.Clear();
    textures.Clear();
}

cMaterial* cResourceManager::FindMaterial(const cString& name, bool loadIfMissing) {
    cMaterial* material = static_cast<cMaterial*>(materials.Find(name));
    if (!material && loadIfMissing) {
        Log("Material '" + name + "' not found.", LOG_REFUSED);
    }
    return material;
}

cTexture* cResourceManager::FindTexture(const cString& name, bool loadIfMissing) {
    cTexture* texture = static_cast<cTexture*>(textures.Find(name));
    if (!texture && loadIfMissing) {
        texture = NEW cTexture();
        texture->SetName(name);
        texture->SetParent(this);
        texture->SetManaged(true);
        textures.Add(texture);
    }
    return texture;
}

void cResourceManager::AddMaterial(cMaterial* material, const cString& name) {
    if (!material || material->IsManaged()) {
        return;
    }
    material->SetName(name);
    material->GetUsers().SetCount(0);
    if (materials.Find(name)) {
        Log("Cannot add material '" + name + "'. Name already exists.", LOG_REFUSED);
        return;
    }
    material->SetManaged(true);
    material->SetParent(this);
    materials.Add(material);
}

bool cResourceManager::DestroyMaterial(cMaterial* material, bool force) {
    if (!material || !material->IsManaged()) {
        if (material) {
            Log("Cannot destroy material '" + material->GetName() + "'. Not managed.", LOG_MISSING);
        }
        return false;
    }
    cArray<cMaterial::cUser>& users = material->GetUsers();
    if (users.GetCount() > 0) {
        if (!force) {
            Log("Cannot destroy material '" + material->GetName() + "'. Still allocated.", LOG_REFUSED);
            return false;
        }
        Log("Material '" + material->GetName() + "' still allocated. Destroying by force.", LOG_MISSING);
        for (int i = 0; i < users.GetCount(); ++i) {
            users[i].model->ForgetMaterial(users[i].group);
        }
        users.SetCount(0);
    }
    materials.Remove(material);
    material->SetManaged(false);
    material->SetParent(nullptr);
    delete material;
    return true;
}

void cResourceManager::DestroyTexture(const cString& name) {
    cTexture* texture = static_cast<cTexture*>(textures.Find(name));
    if (!texture) {
        return;
    }
    cArray<cTexture::cModelUser>& users = texture->GetModelUsers();
    for (int i = 0; i < users.GetCount(); ++i) {
        users[i].model->ForgetTexture(users[i].group, users[i].stage);
    }
    users.SetCount(0);
    textures.Remove(texture);
    texture->SetParent(nullptr);
    delete texture;
}

cMaterial* cResourceManager::AllocateMaterial(cModel* model, int group, cMaterial* material) {
    if (!material || !material->IsManaged()) {
        if (material) {
            Log("Cannot allocate material '" + material->GetName() + "'. Not managed.", LOG_REFUSED);
        }
        return nullptr;
    }
    material->GetUsers().Add({model, group});
    return material;
}

void cResourceManager::ReleaseMaterial(cMaterial* material, cModel* model, int group) {
    if (!material || !material->IsManaged()) {
        if (material) {
            Log("Cannot release material '" + material->GetName() + "'. Not managed.", LOG_REFUSED);
        }
        return;
    }
    cArray<cMaterial::cUser>& users = material->GetUsers();
    bool found = false;
    for (int i = users.GetCount() - 1; i >= 0; --i) {
        if (users[i].model == model && users[i].group == group) {
            users.Remove(i);
            found = true;
        }
    }
    if (!found) {
        Log("Releasing non-allocated material '" + material->GetName() + "'.", LOG_REFUSED);
    }
}

bool cResourceManager::IsListed(cTexture* texture) const {
    return texture && textures.Find(texture->GetName()) == texture;
}

cTexture* cResourceManager::AllocateTexture(cModel* model, int group, int stage, cTexture* texture) {
    if (!IsListed(texture)) {
        if (texture) {
            Log("Cannot allocate texture '" + texture->GetName() + "'. Not managed.", LOG_REFUSED);
        }
        return nullptr;
    }
    texture->GetModelUsers().Add({model, group, stage});
    return texture;
}

void cResourceManager::ReleaseTexture(cTexture* texture, cModel* model, int group, int stage) {
    if (!IsListed(texture)) {
        if (texture) {
            Log("Cannot release texture '" + texture->GetName() + "'. Not managed.", LOG_REFUSED);
        }
        return;
    }
    cArray<cTexture::cModelUser>& users = texture->GetModelUsers();
    bool found = false;
    for (int i = users.GetCount() - 1; i >= 0; --i) {
        if (users[i].model == model && users[i].group == group && users[i].stage == stage) {
            users.Remove(i);
            found = true;
        }
    }
    if (!found) {
        Log("Releasing non-allocated texture '" + texture->GetName() + "'.", LOG_REFUSED);
    }
}
