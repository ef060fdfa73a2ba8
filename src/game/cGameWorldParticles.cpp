// cGameWorld, its particle systems: the shared systems every world makes from one table, the rain,
// the particle holders and their views of the camera.
#include "game/cGameWorld.h"

#include "engine/cGroup.h"
#include "engine/cMissingMemoScope.h"
#include "entities/EntityCast.h"
#include "entities/ceCamera.h"
#include "entities/ceJar.h"
#include "entities/ceParticleHolder.h"
#include "game/cGame.h"
#include "game/cLevel.h"
#include "gui/cInterface.h"
#include "scene/cpsFlow.h"
#include "scene/cpsGrains.h"

namespace {

// One shared particle system of every world.
struct cKey {
    float t;
    float size;
};
struct cColourKey {
    float t;
    uint32_t colour;
};
struct cSystemRow {
    const char* name;
    int particles;
    const char* texture;
    const char* material;
    cKey sizes[3];
    int colourCount;  // 0: the class default gradient
    cColourKey colours[10];
    // The pair goes to SetFade together and fadeIn alone decides, so fadeOut is ignored when
    // fadeIn is below 0.
    float fadeIn, fadeOut;  // below 0: the class default
    float lifetime;
    int framesPerRow;  // 0: the class default
    float spin;        // below 0: the class default
    // Counted from 1, while the fields array counts from 0. The rows take 1, 2, 3, 4 and 6; number
    // 5 belongs to the rain, which is made apart from the table.
    int field;         // 1-6
};

// The values are matched to cSystemRow by position alone, so a member added or moved there needs
// the same change in each row.
const cSystemRow SYSTEMS[5] = {
    {"ps_smoke",
     1000,
     "Particles/sprites_smoke",
     "SYSTEM/yblendednormal",
     {{0, 5}, {0.2f, 12}, {1, 15}},
     0,
     {},
     0.1f,
     1.0f,
     2.5f,
     2,
     1.5707964f,
     1},
    {"ps_projectilesmoke",
     100,
     "Particles/sprites_fire_rain",
     "SYSTEM/xadditive",
     {{0, 0.5f}, {0.2f, 2}, {1, 3}},
     0,
     {},
     0.1f,
     0.9f,
     1.0f,
     2,
     0.0f,
     3},
    {"ps_spark",
     500,
     "gui/main/drop_a_a",
     "SYSTEM/xadditive",
     {{0, 0.8f}, {0.5f, 2}, {1, 5}},
     3,
     {{0, 0x2F304050u}, {0.7f, 0x1F80C0FFu}, {1, 0x0FFFFFFFu}},
     -1.0f,
     -1.0f,
     1.2f,
     0,
     -1.0f,
     4},
    {"ps_compost",
     150,
     "Particles/sprites_compost",
     "SYSTEM/yblended",
     {{0, 2}, {0.5f, 3}, {1, 3}},
     3,
     {{0, 0xFF404040u}, {0.7f, 0xFF808080u}, {1, 0x0F404040u}},
     -1.0f,
     -1.0f,
     1.5f,
     2,
     0.7853982f,
     6},
    {"ps_gravityspark",
     1000,
     "Particles/sprites_stars",
     "SYSTEM/xadditive",
     {{0, 0.5f}, {0.7f, 5}, {1, 3}},
     10,
     {{0, 0x4FFF0000u},
      {0.18f, 0x6FFF0000u},
      {0.2f, 0x8FFFFFFFu},
      {0.25f, 0x40FF8000u},
      {0.48f, 0x20FFCF80u},
      {0.5f, 0x8FFFFFFFu},
      {0.55f, 0x40FFFFFFu},
      {0.78f, 0x20FFFFFFu},
      {0.8f, 0x8FFFFFFFu},
      {1, 0x00FFFFFFu}},
     -1.0f,
     -1.0f,
     1.8f,
     2,
     1.5707964f,
     2},
};
constexpr int RAIN_GRAINS = 1500;

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Particle systems

cParticleSystem* cGameWorld::FindParticleSystem(const cString& holderName) const {
    cBody* entity = FindEntity(holderName);
    if (!IsType(entity, ceParticleHolder::TYPE)) {
        return nullptr;
    }
    ceParticleHolder* holder = dynamic_cast<ceParticleHolder*>(entity);
    // Null also comes back for a holder that has no system, so callers need to test the result
    // even for a name that exists.
    return holder ? holder->particleSystem : nullptr;
}

// On success the holder carries the system as its model and becomes its owner. On failure null
// comes back with the system untouched, and the caller has to delete it.
cBody* cGameWorld::AddParticleHolder(const cString& holderName, cParticleSystem* system) {
    ceParticleHolder* holder = dynamic_cast<ceParticleHolder*>(SpawnEntity(holderName, "PARTICLEHOLDER"));
    if (!holder) {
        return nullptr;
    }
    holder->particleSystem = system;
    // Clearing comes first, or the new system would be deleted along with the models the holder
    // already has.
    holder->DeleteModels();
    holder->AddModel(system);
    system->SetOwner(holder);
    return holder;
}

// Without a layer nothing is made, jars and items included. A system or entity that fails to spawn
// is passed over and the rest still follow.
void cGameWorld::CreateParticleSystems() {
    if (!layer) {
        return;
    }
    const cMissingMemoScope memo;  // the jars and items ask for the same models
    layer->AddBody(this);
    for (const cSystemRow& row : SYSTEMS) {
        cpsFlow* system = NEW cpsFlow();
        system->SetParticleCount(row.particles);
        if (!AddParticleHolder(row.name, system)) {
            delete system;  // nothing carries it
            continue;
        }
        system->ReserveGroups(1);
        system->SetAllTexturesByName(row.texture, 0);
        system->SetAllMaterials(cString(row.material));
        // The curve is emptied so that the row's three keys stand alone and do not mix with keys
        // it already holds.
        system->sizeCurve.Clear();
        for (const cKey& key : row.sizes) {
            system->sizeCurve.AddValue(key.t, key.size);
        }
        if (row.colourCount > 0) {
            system->gradient.Clear();
            for (int i = 0; i < row.colourCount; ++i) {
                system->gradient.AddColor(row.colours[i].colour, row.colours[i].t);
            }
        }
        if (row.fadeIn >= 0.0f) {
            system->SetFade(row.fadeIn, row.fadeOut);
        }
        system->SetLifetime(row.lifetime);
        if (row.framesPerRow > 0) {
            system->SetFramesPerRow(row.framesPerRow);
            system->SetFrame(0);
        }
        // Zero is a real spin, used by ps_projectilesmoke, so the test lets it through; only a
        // negative value such as ps_spark's -1 keeps the default.
        if (row.spin >= 0.0f) {
            system->SetSpin(row.spin);
        }
        system->Invalidate();
        fields[row.field - 1].AddSystem(system);
    }

    cpsGrains* rain = NEW cpsGrains();
    rain->SetParticleCount(RAIN_GRAINS);
    if (AddParticleHolder("ps_rainobject0", rain)) {
        rain->ReserveGroups(1);
        rain->SetAllTexturesByName("Particles/sprites_fire_rain", 0);
        rain->SetAllMaterials(cString("SYSTEM/yblendednormal"));
        rain->SetFramesPerRow(2);
        rain->SetFrame(0);
        rain->Invalidate();
        fields[4].AddSystem(rain);
        rain->ResetParticles(0, RAIN_GRAINS);
        // The rain is made along with the other systems but stays hidden until something makes it
        // visible.
        rain->SetVisible(false);
    } else {
        delete rain;
    }

    // Slot 0 holds jar_mix, the only jar set up here; jar_1 to jar_3 take slots 1 to 3. A failed
    // spawn leaves null in its slot.
    jars[0] = dynamic_cast<ceJar*>(SpawnEntity("jar_mix", "JAR"));
    if (jars[0]) {
        jars[0]->Setup(-1, -1);
    }
    const char* const names[3] = {"jar_1", "jar_2", "jar_3"};
    for (int i = 0; i < 3; ++i) {
        jars[i + 1] = dynamic_cast<ceJar*>(SpawnEntity(names[i], "JAR"));
    }

    cLevel* level = RunningLevel();
    cGame* game = cGame::GetGame();
    // Items depend on a running level: without one the world gets its particle systems and jars
    // only.
    if (level && game) {
        const cString levelWorld = level->GetStringProperty("World");
        cNamedList<ceItem>& classes = game->GetItemClasses();
        for (int i = 0; i < classes.GetCount(); ++i) {
            ceItem* prototype = classes[i];
            const cString worldId = prototype->GetStringProperty("WorldID");
            // A class is taken when its WorldID equals the level's World or is "all"; a class with
            // another id gets no entity in this world.
            if (worldId == levelWorld || worldId == "all") {
                if (ceItem* item = dynamic_cast<ceItem*>(SpawnEntity(prototype->GetName(), "ITEM"))) {
                    item->Build(prototype->GetScriptName());
                }
            }
        }
    }
}

void cGameWorld::UpdateParticleViews() {
    cNamedList<cModule>* holders = cGroup::MembersOf("ParticleHolders");
    if (!holders || !camera) {
        return;
    }
    for (int i = 0; i < holders->GetCount(); ++i) {
        ceParticleHolder* holder = dynamic_cast<ceParticleHolder*>((*holders)[i]);
        if (holder && holder->particleSystem) {
            // The camera's world matrix goes in as it is, unlike the layer's view, for which
            // UpdateCameraView works out a reversed translation.
            holder->particleSystem->SetViewMatrix(camera->GetWorldMatrix());
        }
    }
}
