// ModelFixture: the resource manager of ManagerFixture with the models' own drop hooks in place of
// the recording ones, and the materials "SYSTEM/default" and "SYSTEM/lighted", for the tests of
// bodies and models.
#pragma once

#include "render/ManagerFixture.h"
#include "render/cModel.h"

class ModelFixture : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        cModel::InstallResourceHooks();
        AddMaterial("SYSTEM/default");
        AddMaterial("SYSTEM/lighted");
        log.Clear();
    }

    cMaterial* AddMaterial(const char* materialName) {
        cMaterial* material = NEW cMaterial();
        manager->AddMaterial(material, materialName);
        return material;
    }
};
