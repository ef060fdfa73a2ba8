// cTexture: an image on the device. For now only what the models need of it: the managed flag and
// the records of the model group stages that show it, kept by the resource manager.
#pragma once

#include "base/cArray.h"
#include "engine/cModule.h"

class cModel;

class cTexture : public cModule {
public:
    struct cModelUser {
        cModel* model;  // not owned
        int group;
        int stage;  // 0-7
    };

    cTexture() {
        type = "TEXTURE";
        SetName("!NULL");
    }
    ~cTexture() override { modelUsers.Free(); }

    bool IsManaged() const { return managed; }
    void SetManaged(bool value) { managed = value; }
    cArray<cModelUser>& GetModelUsers() { return modelUsers; }

private:
    bool managed = false;           // loaded on demand by the resource manager
    cArray<cModelUser> modelUsers;  // one per model group stage that shows the texture
};
