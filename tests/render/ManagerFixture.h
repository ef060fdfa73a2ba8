// ManagerFixture: a resource manager on the recording device, with its commands reachable through
// the interpreter and the models' drop hooks recorded.
#pragma once

#include <string>
#include <vector>

#include "render/RenderFixture.h"
#include "render/cMaterial.h"
#include "render/cResourceManager.h"
#include "render/cTextureGenerator.h"

// A generator class for the spawn tests.
class cTestGenerator : public cTextureGenerator {
public:
    // Acts as a factory: the result is a fresh generator that takes over nothing from this one but
    // its class.
    cTextureGenerator* CreateInstance(const cString& instanceName) override {
        cTestGenerator* generator = NEW cTestGenerator();
        generator->SetName(instanceName);
        return generator;
    }
};

class ManagerFixture : public RenderFixture {
protected:
    // The base comes first because the manager is attached to root at the end. The drop record
    // outlives each test, so it is emptied here.
    void SetUp() override {
        RenderFixture::SetUp();
        Dropped().clear();
        cResourceManager::SetModelHooks(
            [](cModel* model, int group, cMaterial* material) {
                // Gives lines such as "material m 16/2" for Model(1) and group 2; texture lines
                // add the stage.
                Dropped().push_back("material " + std::string(material->GetName().GetText()) + " " +
                                    std::to_string(reinterpret_cast<uintptr_t>(model)) + "/" +
                                    std::to_string(group));
            },
            [](cModel* model, int group, int stage, cTexture* texture) {
                Dropped().push_back("texture " + std::string(texture->GetName().GetText()) + " " +
                                    std::to_string(reinterpret_cast<uintptr_t>(model)) + "/" +
                                    std::to_string(group) + "/" + std::to_string(stage));
            });
        manager = NEW cResourceManager();
        root->AddChild(manager);
    }
    // The manager leaves the module tree before it is deleted, so root keeps no pointer to it. The
    // hooks are removed only afterwards, so drops during the clean-up are still recorded.
    void TearDown() override {
        root->RemoveChild(manager);
        manager->DestroyAllMaterials(true);
        manager->DestroyAllTextures();
        manager->DespawnAll();
        delete manager;
        cResourceManager::SetModelHooks(nullptr, nullptr);
        RenderFixture::TearDown();
    }

    void Command(const std::string& line) { interpreter->ExecuteLine(line.c_str(), manager); }

    bool Logged(const std::string& text) const {
        for (const std::string& line : log.Lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Counts lines, so a line that holds the text twice adds one.
    int CountLogged(const std::string& text) const {
        int count = 0;
        for (const std::string& line : log.Lines()) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // A made-up address that tells models apart, such as 48 for Model(3). There is no object
    // behind it, so it must never be dereferenced.
    static cModel* Model(uintptr_t n) { return reinterpret_cast<cModel*>(n * 16); }
    // Static, so the hooks can reach it without capturing the fixture.
    static std::vector<std::string>& Dropped() {
        static std::vector<std::string> dropped;
        return dropped;
    }

    cResourceManager* manager = nullptr;
};
