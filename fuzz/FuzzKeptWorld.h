// cKeptWorld: a game world built once and put back to that state after every input of a fuzz
// target, through the game's own paths: what the input added is deleted, a kept entity's property
// that changed gets its kept value back (as a saved world's block sets it, with as many components
// as it had), the world's own properties and name likewise, the particle systems' particles as they
// were, and the world is taken back to before its set-up. The world's saved form is then checked against the
// kept one (after every input of a replay, every CHECK_EVERY-th reset while fuzzing); what the reset cannot
// put back (a kept entity deleted, given a property, a child or a connection) is rebuilt whole by the
// target's own build, and a rebuilt world that still differs stops the run with both forms, so that a reset
// that misses something never drifts into later inputs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/cString.h"
#include "engine/cModule.h"
#include "engine/cProperty.h"
#include "entities/cEntityHandle.h"
#include "entities/ceParticleHolder.h"
#include "game/cGameWorld.h"
#include "game/cWorldScript.h"
#include "render/cBody.h"
#include "scene/cParticle.h"
#include "scene/cpsDynamic.h"
#include "scene/cpsGrains.h"

namespace fuzzgame {

// A run of the replay driver (QUILLIMET_FUZZ_REPLAY=1, which it sets): every reset is checked
// against the kept saved form.
inline bool ReplayRun() {
    static const bool replay = [] {
        const char* value = std::getenv("QUILLIMET_FUZZ_REPLAY");
        return value && std::strcmp(value, "1") == 0;
    }();
    return replay;
}

class cKeptWorld {
public:
    static constexpr int CHECK_EVERY = 16;

    // build makes the kept state from a cleared world; it runs once here and again whenever a reset
    // cannot put the world back.
    cKeptWorld(cGameWorld* world, std::function<void(cGameWorld*)> build) : build(std::move(build)) {
        this->build(world);
        Keep(world);
        form = SavedForm(world);
    }

    // Back to the kept state; the next input starts as the first did.
    void Reset(cGameWorld* world) {
        world->ResetSetup();
        world->SetEditorMode(false);
        world->SetCameraPreset(0);
        bool whole = DeleteAdded(world) && worldState.Restore(world);
        for (size_t i = 0; whole && i < entities.size(); ++i) {
            cBody* entity = world->Resolve(entities[i].handle);
            whole = entity != nullptr && entities[i].state.Restore(entity) &&
                    entity->GetConnectionCount() == entities[i].connections &&
                    entities[i].particles.Restore(entity);
        }
        ++resets;
        if (whole && !ReplayRun() && resets % CHECK_EVERY != 0) {
            return;
        }
        if (whole && SavedForm(world) == form) {
            return;
        }
        world->ClearWorld();
        build(world);
        worldState.Restore(world);  // the world module itself outlives the clear
        Keep(world);
        const std::string rebuilt = SavedForm(world);
        if (rebuilt != form) {
            std::fprintf(stderr,
                         "The kept world cannot be put back: its saved form after a rebuild differs.\n"
                         "kept:\n%s\nrebuilt:\n%s\n",
                         form.c_str(), rebuilt.c_str());
            std::abort();
        }
    }

private:
    // A module's name, child count and properties (text or components, bit for bit) as kept.
    class cState {
    public:
        void Take(cModule* module) {
            name = module->GetName().GetText();
            children = module->GetChildCount();
            values.clear();
            cNamedList<cProperty>& properties = module->GetProperties();
            for (int i = 0; i < properties.GetCount(); ++i) {
                cProperty* property = properties.GetByKey(i);
                module->RefreshProperty(property);
                cValue value{property, property->IsString(), property->GetText().GetText(), {}};
                for (int c = 0; c < property->GetComponentCount(); ++c) {
                    value.components.push_back(property->GetValue(c));
                }
                values.push_back(std::move(value));
            }
        }
        // Puts changed values back; false when the module changed in a way values cannot mend.
        bool Restore(cModule* module) const {
            if (name != module->GetName().GetText()) {
                module->SetName(name.c_str());
            }
            cNamedList<cProperty>& properties = module->GetProperties();
            if (name != module->GetName().GetText() || children != module->GetChildCount() ||
                static_cast<size_t>(properties.GetCount()) != values.size()) {
                return false;
            }
            for (int i = 0; i < properties.GetCount(); ++i) {
                const cValue& kept = values[static_cast<size_t>(i)];
                cProperty* property = properties.GetByKey(i);
                if (property != kept.property || property->IsString() != kept.isString) {
                    return false;
                }
                if (property->IsLocked()) {
                    continue;
                }
                module->RefreshProperty(property);
                if (Same(property, kept)) {
                    continue;
                }
                property->SetComponentCount(static_cast<int>(kept.components.size()));
                if (kept.isString) {
                    property->SetText(kept.text.c_str());
                }
                for (size_t c = 0; c < kept.components.size(); ++c) {
                    property->SetValue(static_cast<int>(c), kept.components[c]);
                }
                module->ApplyProperty(property);
                module->RefreshProperty(property);
                if (!Same(property, kept)) {
                    return false;
                }
            }
            return true;
        }

    private:
        struct cValue {
            cProperty* property;
            bool isString;
            std::string text;
            std::vector<float> components;
        };
        static bool Same(const cProperty* property, const cValue& kept) {
            if (kept.text != property->GetText().GetText() ||
                static_cast<size_t>(property->GetComponentCount()) != kept.components.size()) {
                return false;
            }
            for (size_t c = 0; c < kept.components.size(); ++c) {
                const float value = property->GetValue(static_cast<int>(c));
                if (std::memcmp(&value, &kept.components[c], sizeof(float)) != 0) {
                    return false;
                }
            }
            return true;
        }

        std::string name;
        int children = 0;
        std::vector<cValue> values;
    };

    // A particle holder's system as kept: its particles (and motions), generator, cursor and
    // visibility. The particles are no part of the saved form; put back, those an input's frames
    // emitted (or the rain it showed) are gone before the next input, which then costs only its own
    // and plays as the first did.
    class cParticles {
    public:
        void Take(cBody* entity) {
            const ceParticleHolder* holder = dynamic_cast<const ceParticleHolder*>(entity);
            system = holder ? holder->particleSystem : nullptr;
            if (!system) {
                return;
            }
            cArray<cParticle>& all = system->GetParticles();
            particles.assign(all.GetData(), all.GetData() + all.GetCount());
            if (cpsDynamic* dynamic = dynamic_cast<cpsDynamic*>(system)) {
                cArray<cpsDynamic::cMotion>& kept = dynamic->GetMotions();
                motions.assign(kept.GetData(), kept.GetData() + kept.GetCount());
            }
            if (const cpsGrains* grains = dynamic_cast<const cpsGrains*>(system)) {
                maxAlpha = grains->GetMaxAlpha();
            }
            seed = system->GetRandom().GetSeed();
            cursor = system->GetCursor();
            visible = system->IsVisible();
        }
        // False when the holder carries another system.
        bool Restore(cBody* entity) const {
            const ceParticleHolder* holder = dynamic_cast<const ceParticleHolder*>(entity);
            if ((holder ? holder->particleSystem : nullptr) != system) {
                return false;
            }
            if (!system) {
                return true;
            }
            if (static_cast<size_t>(system->GetParticleCount()) != particles.size()) {
                system->SetParticleCount(static_cast<int>(particles.size()));
            }
            std::memcpy(static_cast<void*>(system->GetParticles().GetData()), particles.data(),
                        particles.size() * sizeof(cParticle));
            if (cpsDynamic* dynamic = dynamic_cast<cpsDynamic*>(system)) {
                cArray<cpsDynamic::cMotion>& now = dynamic->GetMotions();
                if (static_cast<size_t>(now.GetCount()) != motions.size()) {
                    return false;
                }
                std::memcpy(static_cast<void*>(now.GetData()), motions.data(),
                            motions.size() * sizeof(cpsDynamic::cMotion));
            }
            if (cpsGrains* grains = dynamic_cast<cpsGrains*>(system)) {
                grains->SetMaxAlpha(maxAlpha);
            }
            system->GetRandom().SetSeed(seed);
            system->SetCursor(cursor);
            system->SetVisible(visible);
            system->Invalidate();
            return true;
        }

    private:
        cParticleSystem* system = nullptr;
        std::vector<cParticle> particles;
        std::vector<cpsDynamic::cMotion> motions;
        float maxAlpha = 0.0f;
        uint32_t seed = 0;
        int cursor = 0;
        bool visible = true;
    };

    struct cKept {
        cEntityHandle handle;
        cState state;
        int connections;
        cParticles particles;
    };

    static std::string SavedForm(cGameWorld* world) {
        cString text;
        cWorldScript::Write(world, text);
        return text.GetText();
    }

    void Keep(cGameWorld* world) {
        worldState.Take(world);
        entities.clear();
        for (int i = 0; i < world->GetChildCount(); ++i) {
            if (cBody* entity = dynamic_cast<cBody*>(world->GetChild(i))) {
                cKept kept{world->GetHandle(entity), {}, entity->GetConnectionCount(), {}};
                kept.state.Take(entity);
                kept.particles.Take(entity);
                entities.push_back(std::move(kept));
            }
        }
    }

    // Deletes every child the kept state lacks; false when a kept one is gone or a child is no body.
    bool DeleteAdded(cGameWorld* world) {
        std::vector<cModule*> kept;
        for (const cKept& entry : entities) {
            kept.push_back(world->Resolve(entry.handle));
        }
        bool whole = true;
        for (int i = world->GetChildCount() - 1; i >= 0; --i) {
            cModule* child = world->GetChild(i);
            bool isKept = false;
            for (const cModule* entity : kept) {
                isKept = isKept || entity == child;
            }
            if (isKept) {
                continue;
            }
            if (cBody* body = dynamic_cast<cBody*>(child)) {
                world->DeleteEntity(body);
            } else {
                whole = false;
            }
        }
        for (const cModule* entity : kept) {
            whole = whole && entity != nullptr;
        }
        return whole;
    }

    std::function<void(cGameWorld*)> build;
    cState worldState;
    std::vector<cKept> entities;
    std::string form;
    int resets = 0;
};

// The kept world of a game's current world, built for it on first use and again when a line made
// the game another world: the level's own set-up (the fog, the particle systems and, last, the jars
// as a level's start has them) with what a target adds before the jars. `settle` runs before the
// old world is cleared (the jobs a load queued).
class cKeptWorldSlot {
public:
    cGameWorld* Take(cGameWorld* world, const std::function<void()>& settle = {},
                     void (*fixture)(cGameWorld*) = nullptr) {
        if (world && world != keptFor) {
            if (settle) {
                settle();
            }
            world->ClearWorld();
            kept = std::make_unique<cKeptWorld>(world, [fixture](cGameWorld* built) {
                built->ResetFog();
                built->CreateParticleSystems();
                if (fixture) {
                    fixture(built);
                }
                built->SetupJars();
            });
            keptFor = world;
        }
        return world;
    }
    cKeptWorld* operator->() const { return kept.get(); }

private:
    std::unique_ptr<cKeptWorld> kept;
    cGameWorld* keptFor = nullptr;
};

}  // namespace fuzzgame
