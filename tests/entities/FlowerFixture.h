// FlowerFixture: the game object with a set-up world and a current level, species scripts written
// as the tests need them, and beds spawned through the world so that they have their detector
// spheres. Frames step one bed directly with a fixed time step.
#pragma once

#include <string>
#include <vector>

#include "entities/ceBug.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceMouseDetectorSphere.h"
#include "game/GameFixture.h"
#include "game/LanguageFile.h"
#include "game/cLevel.h"

// A player's profile that owns every item.
class cOwnAllProfile : public cModule, public ceItem::cProfileAccess {
public:
    cModule* GetProfile() override { return this; }
    int GetItemState(const cString&) override { return ceItem::STATE_OWNED; }
    void SetItemState(const cString&, int) override {}
};

class FlowerFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Every text id reads as itself.
        LanguageTexts texts;
        for (const char* id : TEXT_IDS) {
            texts.emplace_back(id, id);
        }
        WriteBytes("Data/Scripts/lang0.oln", LanguageBytes(texts));
        Start();
        Load({});
        level = NEW cObservedLevel();
        game->SetCurrentLevel(level);
        ceItem::SetProfileAccess(&profile);  // after the game's own
    }
    void TearDown() override {
        GameFixture::TearDown();
        ceItem::SetProfileAccess(nullptr);
    }

    // "Scripts/Flowers/flower_NN" for species index with the given property lines.
    static void Species(int index, const std::vector<std::string>& properties) {
        char name[64];
        std::snprintf(name, sizeof(name), "Scripts/Flowers/flower_%02d.osc", index + 1);
        WriteData(name, properties);
    }
    // A plain species: compost twice, water once, then RewaterNeed 1, two bloomings of two
    // nectars each.
    static void PlainSpecies(int index) {
        Species(index, {"sp CompostNeed 2", "sp WaterNeed 1", "sp RewaterNeed 1", "sp Nectars 2",
                        "sp NectarMidTime 1", "sp WaterMidTime 1", "sp WaterTime 4", "sp GrowTime 1",
                        "sp Bloomings 2", "sp ScaleFactor 1", "sp ExtraSeedChance 0", "sp Model plain",
                        "sp PostModel post", "sp NameText FLOWER_PLAIN", "sp DescText DESC_A",
                        "sp DescTextB DESC_B", "sp Icon plain_icon"});
    }

    ceFlower* Bed(const char* name, int species = -1) {
        Script({std::string("SpawnEntity ") + name + " FLOWER"});
        ceFlower* bed = Find<ceFlower>(name);
        if (bed && species >= 0) {
            bed->SetFlowerIndex(species, false);
        }
        return bed;
    }
    ceBug* Bee(const char* name, const char* bugClass = "bee") {
        Script({std::string("SpawnEntity ") + name + " BUG", std::string("> ") + name,
                std::string("SetBugClass ") + bugClass, "<"});
        return Find<ceBug>(name);
    }
    ceItem* Bin(int itemLevel, int stock) {
        // A model with a long use animation, so that a played use effect shows.
        WriteData("Models/test/bin.o3dt", {"*ROOT item_root", "*PARENT Scene_Root"});
        WriteData("Models/test/bin_use.oant",
                  {"*ROOT item_root", "*LOCALPOS 0 0 0 0", "*LOCALPOS 300 0 0 1"});
        Script({"SpawnEntity bin ITEM", "> bin", "sp Model test/bin", "sp ClickAnim test/bin_use",
                "sp ItemClass bin", "sp ItemLevel " + std::to_string(itemLevel), "sp Position 0 100 0", "<"});
        ceItem* bin = Find<ceItem>("bin");
        bin->AddCompost(stock - bin->GetCompostStock());
        return bin;
    }

    // Steps the bed frames times by dt; returns the frame (1-based) at which test first held, or 0.
    template <typename Test>
    static int StepUntil(ceFlower* bed, int frames, Test test, float dt = 0.01f) {
        for (int i = 1; i <= frames; ++i) {
            bed->Update(dt, dt);
            if (test()) {
                return i;
            }
        }
        return 0;
    }
    static void Step(ceFlower* bed, int frames, float dt = 0.01f) {
        for (int i = 0; i < frames; ++i) {
            bed->Update(dt, dt);
        }
    }
    int CountEntities(const char* prefix) const {
        int n = 0;
        for (int i = 0; i < world->GetChildCount(); ++i) {
            if (std::string(world->GetChild(i)->GetName().GetText()).rfind(prefix, 0) == 0) {
                ++n;
            }
        }
        return n;
    }

    static constexpr const char* TEXT_IDS[] = {
        "FLOWERSTATE_NEEDSCOMPOST",
        "FLOWERSTATE_COMPOST",
        "FLOWERSTATE_NEEDSWATER",
        "FLOWERSTATE_WATERING",
        "FLOWERSTATE_BLOOMING",
        "FLOWERSTATE_GATHER",
        "FLOWERSTATE_GROWING",
        "FLOWERSTATE_PLANNED",
        "FLOWERSTATE_WITHERED",
        "FLOWERSTATE_DROOPING",
        "FLOWERSTATE_SEED",
        "GUI_DRYEDOUT",
        "GUI_EXTRASEED",
        "GUI_BONUSSPOT",
        "GUI_INSTANTBLOOM",
    };
    cObservedLevel* level = nullptr;  // owned by the game
    cOwnAllProfile profile;
};
