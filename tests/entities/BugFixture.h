// BugFixture: a set-up world with a running level, in which the tests place bees, beds and items
// by hand; items have their own body as their reference node.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/ceBug.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "game/GameFixture.h"
#include "game/cLevel.h"

class BugFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Start();
        Load({});
        level = NEW cObservedLevel();
        game->SetCurrentLevel(level);
    }

public:  // the state table's set-up functions use them
    void Run(const std::vector<std::string>& lines) { Script(lines); }
    // A bee restored as a saved world restores it: ready at once, no class script.
    ceBug* Bee(const char* name, const char* bugClass = "bee", float x = 0.0f, float y = 0.0f,
               float z = 0.0f) {
        Script({std::string("SpawnEntity ") + name + " BUG", std::string("> ") + name,
                std::string("SetBugClass ") + bugClass, "sp CanFly 1", "sp Save_Flying 1",
                "sp Position " + Vec(x, y, z), "<"});
        ceBug* bug = Find<ceBug>(name);
        bug->SetMass(1.0f);
        return bug;
    }
    ceFlower* Bed(const char* name, float x = 0.0f, float y = 0.0f) {
        Script({std::string("SpawnEntity ") + name + " FLOWER", std::string("> ") + name,
                "sp Position " + Vec(x, y, 0.0f), "<"});
        return Find<ceFlower>(name);
    }
    ceItem* Item(const char* name, const char* itemClass, float x = 0.0f, float y = 0.0f,
                 float level = 1.0f) {
        Script({std::string("SpawnEntity ") + name + " ITEM", std::string("> ") + name,
                std::string("sp ItemClass ") + itemClass, "sp ItemLevel " + std::to_string(level),
                "sp Position " + Vec(x, y, 0.0f), "<"});
        ceItem* item = Find<ceItem>(name);
        item->SetRefNode(item);
        world->UpdateTransform(cMatrix(), true);
        return item;
    }
    ceCollectible* Collectible(const char* name, int classId, int species) {
        ceCollectible* c = dynamic_cast<ceCollectible*>(world->SpawnEntity(name, "COLLECTIBLE"));
        c->SetClassID(classId);
        c->SetSubIndex(species);
        return c;
    }
    // The bed holds the nectar as a restored bed does: by the nectar's name.
    static void GiveNectar(ceFlower* bed, ceCollectible* nectar) {
        bed->SetStringProperty("Save_NectarID", nectar->GetName().GetText());
    }
    // A bed whose water timer runs (with waterings to come) and that refills it to WaterTime.
    static void Thirsty(ceFlower* bed, int wateringsLeft = 2, float waterTime = 30.0f) {
        bed->SetProperty("WaterTime", 0, waterTime);
        bed->compostLeft = 0;
        bed->needTimer = 0.0f;
        bed->waterTimer = bed->waterTimerMax = 20.0f;
        bed->wateringsLeft = wateringsLeft;
    }
    // One frame of the bug alone: a state step on mdt and one physics step.
    static void Step(ceBug* bug, float mdt, float dt = 0.01f) { bug->Update(dt, mdt); }
    // A frame in which the bug has already reached the place it is heading for.
    void Arrive(ceBug* bug, float mdt) {
        bug->SetPosition(bug->targetPosition);
        world->UpdateTransform(cMatrix(), true);
        Step(bug, mdt);
    }
    static std::string Vec(float x, float y, float z) {
        return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
    }

    cObservedLevel* level = nullptr;
};
