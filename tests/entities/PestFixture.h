// PestFixture: the bug fixture with a level that records the command lines run on it, flower
// species entries of the game object, waypoint chains and pests restored as a saved world restores
// them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "entities/BugFixture.h"
#include "entities/ceJar.h"
#include "scene/cAnimatedObject.h"
#include "scene/cSprite.h"

// A level that keeps every command run on it with its first two arguments ("bonusspot 4 1").
class cRecordingLevel : public cObservedLevel {
public:
    void ExecuteCommand(cCommand* command) override {
        std::string line = command->GetCommandName().GetText();
        for (int i = 0; i < command->GetArgumentCount() && i < 2; ++i) {
            line += std::string(" ") + command->GetArgument(i)->GetText().GetText();
        }
        lines.push_back(line);
        cObservedLevel::ExecuteCommand(command);
    }
    std::vector<std::string> lines;
};

class PestFixture : public BugFixture {
protected:
    void SetUp() override {
        BugFixture::SetUp();
        delete level;
        recording = NEW cRecordingLevel();
        level = recording;
        game->SetCurrentLevel(level);
        level->SetProperty("DayTime", 0, 100.0f);
    }

public:
    // The game's species entry k with that Value and colour.
    void Species(int k, float value, uint32_t colour = 0x00FF0000u) {
        char name[4];
        std::snprintf(name, sizeof(name), "%02d", k);
        ceFlower* entry = game->GetFlowerSpecies().Find(name);
        if (!entry) {
            entry = NEW ceFlower();
            entry->SetName(name);
            game->GetFlowerSpecies().Add(entry);
        }
        entry->SetProperty("Value", 0, value);
        entry->colour = colour;
    }
    // A waypoint; extra lines follow its position (properties, "ConnectTo ...").
    cBody* WayPoint(const char* name, float x, float y, const std::vector<std::string>& lines = {}) {
        std::vector<std::string> script = {std::string("SpawnEntity ") + name + " WAYPOINT",
                                           std::string("> ") + name, "sp Position " + Vec(x, y, 0.0f)};
        script.insert(script.end(), lines.begin(), lines.end());
        script.push_back("<");
        Script(script);
        return Find<cBody>(name);
    }
    // A walking pest, ready at once, with its health.
    ceBug* Pest(const char* name, const char* bugClass, float x, float y, float health = 3.0f) {
        Script({std::string("SpawnEntity ") + name + " BUG", std::string("> ") + name,
                std::string("SetBugClass ") + bugClass, "sp Radius 2", "sp Speed 10",
                "sp Position " + Vec(x, y, 0.0f), "<"});
        ceBug* bug = Find<ceBug>(name);
        bug->SetMass(1.0f);
        bug->health = health;
        return bug;
    }
    int CountNamed(const char* prefix) const {
        int n = 0;
        for (int i = 0; i < world->GetChildCount(); ++i) {
            const cBody* child = dynamic_cast<const cBody*>(world->GetChild(i));
            n += child && !child->IsDead() && std::string(child->GetName().GetText()).rfind(prefix, 0) == 0;
        }
        return n;
    }

    cRecordingLevel* recording = nullptr;
};
