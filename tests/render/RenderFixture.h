// RenderFixture: an interpreter with a root module, a captured console, and a renderer holding a
// resource manager with the materials "SYSTEM/default" and "SYSTEM/lighted", for tests of bodies
// and models.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/InterpreterRoot.h"
#include "render/cMaterial.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"

class RenderFixture : public ::testing::Test, protected InterpreterRoot {
protected:
    void SetUp() override {
        renderer = NEW cRenderer();
        manager = NEW cResourceManager();
        renderer->SetResourceManager(manager);
        AddMaterial("SYSTEM/default");
        AddMaterial("SYSTEM/lighted");
        log.Clear();
    }
    void TearDown() override {
        renderer->SetResourceManager(nullptr);
        delete manager;
        delete renderer;
    }

    cMaterial* AddMaterial(const char* name) {
        cMaterial* material = NEW cMaterial();
        manager->AddMaterial(material, name);
        return material;
    }

    // Whether a logged line contains text.
    bool Logged(const std::string& text) const {
        for (const std::string& line : log.Lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    cRenderer* renderer = nullptr;
    cResourceManager* manager = nullptr;
};
