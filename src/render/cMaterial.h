// cMaterial: how a model group is drawn. For now only what the models need of it: the managed flag
// and the records of the model groups that draw with it, kept by the resource manager.
#pragma once

#include "base/cArray.h"
#include "engine/cModule.h"

class cModel;

class cMaterial : public cModule {
public:
    struct cUser {
        cModel* model;  // not owned
        int group;
    };

    cMaterial() { type = "MATERIAL"; }
    ~cMaterial() override { users.Free(); }

    bool IsManaged() const { return managed; }
    void SetManaged(bool value) { managed = value; }
    cArray<cUser>& GetUsers() { return users; }

private:
    bool managed = false;  // registered with the resource manager, which keeps its users
    cArray<cUser> users;   // one per model group drawn with the material
};
