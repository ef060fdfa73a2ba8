// GameLinks: the one way the entities reach the game: the game object, its world with the in-game
// interface, the level and the profile (with the game object's RunningLevel, CurrentWorld and
// CurrentProfile), and the helpers they share in passing: the flower species, the explosion light,
// one-shot sounds and number properties.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/cString.h"
#include "base/cVector.h"
#include "entities/ceFlower.h"
#include "entities/ceLight.h"
#include "game/LevelNames.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "game/cProfile.h"
#include "sound/cSoundManager.h"

// The species entry k ("00" to "07"); null outside 0-7 or when it is not loaded.
inline ceFlower* SpeciesEntry(int k) {
    cGame* game = cGame::GetGame();
    if (!game || k < 0 || k > 7) {
        return nullptr;
    }
    char name[4];
    std::snprintf(name, sizeof(name), "%02d", k);
    return game->GetFlowerSpecies().Find(name);
}

inline void PlayEffect(const char* name, float volume, float pan, float pitch) {
    if (gSoundManager) {
        gSoundManager->PlaySound(name, volume, pan, pitch, false);
    }
}

// Adds delta to a number property of the module, when there is one.
inline void AddToNumber(cModule* module, const char* name, float delta) {
    if (module) {
        module->SetProperty(name, 0, module->GetProperty(name) + delta);
    }
}

// The rise-and-fall flash of the world's "ExplosionLight" at where, reach 15, for 1.5 s.
inline void FlashExplosion(cGameWorld* world, const cVector& where, uint32_t colour, float intensity) {
    ceLight* light = world ? dynamic_cast<ceLight*>(world->FindEntity("ExplosionLight")) : nullptr;
    if (light) {
        light->SetPosition(where);
        light->Flash(1, colour, intensity, 15.0f, 1.5f);
    }
}
