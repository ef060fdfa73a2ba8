// cGameWorld: the world module: its entity factory, set-up and clearing, its commands and
// properties. Its entities, particle systems, frame and mouse live in the files named after it.
#include "game/cGameWorld.h"

#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"
#include "entities/EntityCast.h"
#include "entities/HexText.h"
#include "entities/ceAnimated.h"
#include "entities/ceBug.h"
#include "entities/ceCamera.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceFoliageControl.h"
#include "entities/ceGrid.h"
#include "entities/ceJar.h"
#include "entities/ceLight.h"
#include "entities/ceMouseDetectorSphere.h"
#include "entities/ceMouseRayCast.h"
#include "entities/ceParticleHolder.h"
#include "entities/ceStart.h"
#include "entities/ceTextHolder.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "gui/cInterface.h"
#include "platform/Clock.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"
#include "scene/cFoliage.h"
#include "scene/cPhysicsWorld.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundManager.h"

namespace {

// Runs the world's life cycle. RegisterEntityClasses must come first: it makes the layer, the
// physics world and the prototypes that spawning draws on, and until then SetupWorld returns at
// once. SetupWorld adds the standing parts, starts the running level and raises the setUp flag;
// ResetSetup lowers it and waits for a running Update, ClearWorld goes on to delete the entities,
// and Shutdown frees what registration made. Script values arrive through CommitProperty, which
// stores them in fields and runs SetupWorld again when the world is already up. The constant is
// the pause between two looks at inUpdate while waiting.
constexpr int CLEAR_POLL_MS = 100;

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Construction and life

cGameWorld::cGameWorld()
    : random(0), layer(nullptr), physicsWorld(nullptr), gameInterface(nullptr), fixedStep(FIXED_STEP),
      fogType(FOG_NONE), fogColor(0), fogStart(0.0f), fogEnd(0.0f), offset(0.0f, -50.0f, 0.0f), width(280.0f),
      height(200.0f), flyHeight(60.0f), maxCamDistance(300.0f), minCamDistance(150.0f), minAngle(0.8975979f),
      maxYaw(1.5f), initialised(false), shutDown(false), accumulator(0.0f), clock(0.0f), inUpdate(false),
      setUp(false), paused(false), editorMode(false), entitiesChanged(false),
      menuBackdrop(false), oscillators{}, cameraPreset(0), seedSelectionClock(0.0f), seedCounters{},
      camera(nullptr), explosionLight(nullptr), projectileLight(nullptr), rayCast(nullptr),
      grassBody(nullptr), jars{}, ambientChannels{}, selectedSeed(-1), hovered(nullptr) {
    // The world starts with its HUD and property list but no layer, physics world or prototypes;
    // those pointers stay null until RegisterEntityClasses, and initialised tells the two states
    // apart.
    SetName("GameWorld");
    type = "GAMEWORLD";

    // The HUD shows nothing until a level plays: its art is read again at its first draw.
    const std::unordered_set<const cTexture*> listed =
        gResourceManager ? gResourceManager->ListedTextures() : std::unordered_set<const cTexture*>();
    gameInterface = NEW cGameInterface(this);
    if (gResourceManager) {
        gResourceManager->ReleaseTexturesListedSince(listed);
    }
    gameInterface->SetEventHandler(this);
    gameInterface->SetBusy(true);
    if (gInterface) {
        gInterface->AddWidget(gameInterface);
    }

    // The defaults given here repeat the constructor's initial field values, such as 280 for Width
    // and 60 for FlyHeight, so a change to one belongs in the other as well.
    RegisterProperty("FogType", PROP_FOGTYPE, 0.0f, 0);
    RegisterStringProperty("FogColor", PROP_FOGCOLOR, "0", 0);
    RegisterProperty("FogStart", PROP_FOGSTART, 0.0f, 0);
    RegisterProperty("FogEnd", PROP_FOGEND, 0.0f, 0);
    RegisterProperty("Offset", PROP_OFFSET, 0.0f, 0);
    RegisterProperty("Width", PROP_WIDTH, 280.0f, 0);
    RegisterProperty("Height", PROP_HEIGHT, 200.0f, 0);
    RegisterProperty("FlyHeight", PROP_FLYHEIGHT, 60.0f, 0);
    RegisterProperty("MaxCamDistance", PROP_MAXCAMDISTANCE, 300.0f, 0);
    RegisterProperty("MinCamDistance", PROP_MINCAMDISTANCE, 150.0f, 0);
    RegisterProperty("MinAngle", PROP_MINANGLE, 0.8975979f, 0);
    RegisterProperty("MaxYaw", PROP_MAXYAW, 1.5f, 0);
    RegisterStringProperty("AmbientSfx", PROP_AMBIENTSFX, "sfx/ambient_field", 0);
    RegisterStringProperty("Ambient2Sfx", PROP_AMBIENT2SFX, "sfx/ambient_cicada", 0);

    random.SetSeed(plat::GetTickCount());

    // Commands and constants are entered per module type, not per object, so a second world of the
    // same type finds them present and does not add them twice.
    if (gInterpreter && !gInterpreter->HasModuleCommands(type)) {
        gInterpreter->AddCommand(this, CMD_SPAWNENTITY, "SpawnEntity entity class");
        gInterpreter->AddCommand(this, CMD_DESPAWNENTITY, "DespawnEntity entity");
        gInterpreter->AddConstant(this, FOG_NONE, "fog_none");
        gInterpreter->AddConstant(this, FOG_LINEAR, "fog_linear");
        gInterpreter->AddConstant(this, FOG_EXPONENTIAL, "fog_exponential");
        gInterpreter->AddCommand(this, CMD_CONNECTTO, "ConnectTo entity");
        gInterpreter->AddCommand(this, CMD_DISCONNECTFROM, "DisconnectFrom entity");
    }
}

cGameWorld::~cGameWorld() {
    // Shutdown returns early when the classes were never registered, and then the HUD made in the
    // constructor and any children are still there. The steps below free them; after a full
    // Shutdown they find a null pointer and an empty child list.
    Shutdown();
    if (gameInterface) {
        delete gameInterface;  // leaves the interface layer
        gameInterface = nullptr;
    }
    DeleteAllEntities();
}

// Builds what must exist before any entity can be spawned. The initialised flag makes a repeated
// call harmless: without it a second layer, physics world and set of prototypes would replace or
// join the first.
void cGameWorld::RegisterEntityClasses() {
    if (initialised) {
        return;
    }
    layer = NEW cLayer();
    layer->SetKey(LAYER_KEY);
    if (gRenderer) {
        gRenderer->AddLayer(layer);
        gRenderer->SortLayers();
    }
    physicsWorld = NEW cPhysicsWorld();

    cBody* made[] = {
        NEW ceCamera(),
        NEW ceParticleHolder(),
        NEW ceLight(),
        NEW ceGrid(),
        NEW ceStatic(),
        NEW ceAnimated(),
        NEW ceMouseRayCast(),
        NEW ceWayPoint(),
        NEW ceStart(),
        NEW ceCollectible(),
        NEW ceBug(),
        NEW ceItem(),
        NEW ceFoliageControl(),
        NEW ceMouseDetectorSphere(),
        NEW ceFlower(),
        NEW ceJar(),
        NEW ceTextHolder(),
    };
    // Each prototype is named after its own type because SpawnEntity looks the class up by name in
    // this list: a request for "LIGHT" finds the ceLight made above and has it produce the new
    // entity.
    for (cBody* prototype : made) {
        prototype->SetName(prototype->GetType());
        prototypes.Add(prototype);
    }

    initialised = true;
    entitiesChanged = true;
    LockProperty("Position");
    LockProperty("Direction");
}

// Changes only the stored values, to no fog over opaque black with a range of 0 to 1000. The layer
// keeps its present fog until ApplyLayerFog next runs, through SetupWorld.
void cGameWorld::ResetFog() {
    fogType = FOG_NONE;
    fogStart = 0.0f;
    fogColor = 0xFF000000u;
    fogEnd = 1000.0f;
}

// Hands the stored fog to the layer, which must already exist. The background is cleared to the
// fog colour whatever the type, so with linear fog distant things fade into the same colour that
// lies behind them. Any type but FOG_LINEAR switches the layer's fog off.
void cGameWorld::ApplyLayerFog() {
    layer->SetClearColor(fogColor);
    if (fogType == FOG_LINEAR) {
        layer->SetLinearFog(fogStart, fogEnd, fogColor);
    } else {
        layer->DisableFog();
    }
}

// Works in two parts. Fog and lights are handed to the layer on every call, so it can be called
// again to apply changed values; spawning, level start and camera placement run only while setUp
// is false. Each call also drops the time saved in the accumulator, so stale time is not carried
// over.
void cGameWorld::SetupWorld() {
    if (!initialised) {
        return;
    }
    ApplyLayerFog();
    layer->SetLights(&lights);
    if (!setUp.load()) {
        oscillators[0] = cOscillator{0.0f, 0.6f, 0.3f};
        oscillators[1] = cOscillator{0.0f, 0.4f, 0.05f};
        // The parts come before RebuildFoliage, which returns without doing anything while
        // grassBody is null, and before the camera is used further down.
        SpawnWorldParts();
        RebuildFoliage();
        cLevel* level = RunningLevel();
        if (level) {
            StartLevel(level);
        }
        SetupFields();
        if (camera) {
            // The order decides which mode wins: with both the editor mode on and a level running,
            // the camera ends in MODE_FOLLOW, since the level's choice is made second.
            if (editorMode.load()) {
                camera->SetMode(ceCamera::MODE_FREE);
            }
            if (level) {
                camera->SetMode(ceCamera::MODE_FOLLOW);
                PlaceCamera(false);
            }
        }

        // The layer is emptied first so that it holds the world exactly once, even when ResetSetup
        // left the world in it and SetupWorld runs again.
        layer->ClearBodies();
        layer->AddBody(this);
        layer->SetVisible(true);
        clock = 0.0f;
    }
    accumulator = 0.0f;
    // Raised last, once every part is in place, because this flag is what tells Update that it may
    // work on the world.
    setUp.store(true);
}

// What every world has besides its script's entities: the camera (the script's own, else a new one),
// the explosion and projectile lights, the ray cast that picks and the grass.
void cGameWorld::SpawnWorldParts() {
    // Each part is made only while its pointer is null. After ResetSetup, which keeps the
    // entities, the next set-up therefore reuses them instead of spawning a second camera or
    // light. A camera among the children is taken before a new one is spawned, the first in child
    // order winning.
    if (!camera) {
        for (int i = 0; i < GetChildCount() && !camera; ++i) {
            if (IsType(GetChild(i), ceCamera::TYPE)) {
                camera = dynamic_cast<ceCamera*>(GetChild(i));
            }
        }
    }
    if (!camera) {
        camera = dynamic_cast<ceCamera*>(SpawnEntity("Camera", "CAMERA"));
        PlaceCamera(true);
    }
    if (!explosionLight) {
        explosionLight = dynamic_cast<ceLight*>(SpawnEntity("ExplosionLight", "LIGHT"));
    }
    if (!projectileLight) {
        projectileLight = dynamic_cast<ceLight*>(SpawnEntity("ProjectileLight", "LIGHT"));
    }
    // Both lights are spawned up front and parked with type NONE at z -10. SpawnEntity has already
    // entered their records in the lights list, so turning one on later takes only a change to its
    // record.
    for (ceLight* light : {explosionLight, projectileLight}) {
        if (light) {
            light->SetPosition(0.0f, 0.0f, -10.0f);
            light->light.type = cLight::NONE;
        }
    }
    if (!rayCast) {
        rayCast = dynamic_cast<ceMouseRayCast*>(SpawnEntity("GameRayCast", "MOUSERAYCAST"));
    }
    if (rayCast) {
        rayCast->SetViewLayer(layer);
        for (const char* group : {"MouseDetectorSpheres", "Bugs", "Collectibles", "Jars"}) {
            rayCast->AddPickGroup(group);
        }
    }
    // The grass has no prototype, so it is built by hand and added with AddChild. It still belongs
    // to the world as a child and is deleted with the other entities, but it gets a handle only
    // when GetHandle is first asked for one.
    if (!grassBody) {
        cFoliage* grass = NEW cFoliage();
        grass->ReserveGroups(1);  // the one group the foliage draws
        grass->SetAllTexturesByName("Particles/foliage_grass_01", 0);
        grass->SetAllMaterials(cString("SYSTEM/xblendedlighted"));
        grass->SetFramesPerRow(2);
        grassBody = NEW cBody();
        grassBody->SetName("Grass");
        grassBody->ClearSaveable();  // rebuilt from the foliage controls, never saved
        grassBody->AddModel(grass);
        grass->SetOwner(grassBody);
        AddChild(grassBody);
    }
}

// The level's jars (unless restored from a save), its script, and the HUD's start unless the level
// is a menu's backdrop.
void cGameWorld::StartLevel(cLevel* level) {
    // The jars are set up before the script runs, so whatever the script does to them stands. A
    // level from a save skips the step, which would overwrite the restored jars with their
    // starting state.
    if (!level->IsFromSave()) {
        SetupJars();
    }
    level->RunScript();
    if (!level->IsMenuMode()) {
        gameInterface->SetMode(cGameInterface::MODE_START);
        menuBackdrop = false;
    } else {
        menuBackdrop = true;
    }
}

// Row i belongs to jars[i + 1], because slot 0 holds the mix jar, which is left alone. The last
// row, for example, calls jars[3]->Setup(2, 1). A jar that does not exist is passed over.
void cGameWorld::SetupJars() {
    const int setups[3][2] = {{0, 0}, {1, 1}, {2, 1}};
    for (int i = 0; i < 3; ++i) {
        if (jars[i + 1]) {
            jars[i + 1]->Setup(setups[i][0], setups[i][1]);
        }
    }
}

// The particle fields' pulls.
void cGameWorld::SetupFields() {
    // The row number is the field's index, the same one GetField takes, so reordering rows would
    // give particle systems another pull. The last number in a row is the rate passed along with
    // the target.
    const struct {
        cVector acceleration;
        cVector target;
        float rate;
    } setups[FIELDS] = {
        {cVector(0, 0, 0), cVector(0, 0, 0), 0.85f}, {cVector(0, 0, 8), cVector(0, 0, 0), 0.4f},
        {cVector(0, 0, 0), cVector(0, 0, -1), 0.5f}, {cVector(0, 0, 18), cVector(0, 0, 0), 0.25f},
        {cVector(0, 0, 8), cVector(4, 5, 45), 0.3f}, {cVector(0, 0, 18), cVector(0, 0, 0), 0.25f},
    };
    for (int i = 0; i < FIELDS; ++i) {
        fields[i].SetAcceleration(setups[i].acceleration);
        fields[i].SetTarget(setups[i].target, setups[i].rate);
    }
}

// Stops play but deletes no entity. It blocks until inUpdate is false, so it must not be called by
// the thread that has to lower that flag. The HUD is used without a null test and must still
// exist.
void cGameWorld::ResetSetup() {
    // The set-up flag goes first, then the in-update flag is read: an Update either sees the world
    // not set up and keeps off it, or is seen here and waited for.
    setUp.store(false);
    while (inUpdate.load()) {
        plat::Sleep(CLEAR_POLL_MS);
    }

    // The channels belong to the sound manager, so they are stopped and let go under its lock.
    // With no manager there is nothing to stop and the pointers are simply dropped.
    if (gSoundManager) {
        std::lock_guard<std::recursive_mutex> guard(gSoundManager->GetLock());
        for (cSoundChannel*& channel : ambientChannels) {
            if (channel) {
                channel->Stop();
            }
            channel = nullptr;
        }
    } else {
        ambientChannels[0] = ambientChannels[1] = nullptr;
    }

    selectedSeed = -1;
    hovered = nullptr;
    gameInterface->SetMode(cGameInterface::MODE_HIDDEN);
    gameInterface->SetBusy(true);
    if (layer) {
        layer->SetVisible(false);
    }
    paused.store(false);
}

// The order matters. ResetSetup comes first so that no Update walks entities while they are freed.
// The fields, named pointers and physics world then let go of everything in bulk, which leaves
// ForgetEntity little to find for each entity that DeleteAllEntities removes.
void cGameWorld::ClearWorld() {
    ResetSetup();
    for (cpeField& field : fields) {
        field.ClearSystems();
    }
    if (layer) {
        layer->RemoveBody(this);
    }
    for (ceJar*& jar : jars) {
        jar = nullptr;
    }
    // These point at children that are about to be deleted. Clearing them also makes the next
    // SpawnWorldParts build fresh parts, since it tests each pointer for null.
    camera = nullptr;
    explosionLight = nullptr;
    projectileLight = nullptr;
    rayCast = nullptr;
    grassBody = nullptr;

    // The physics world lets go of every body at once first: taken out one at a time, each body
    // would leave its hash cells and neighbour lists singly and be looked for in every contact list.
    if (physicsWorld) {
        physicsWorld->Clear();
    }
    DeleteAllEntities();
    if (layer) {
        layer->ClearBodies();
    }
    lights.SetCount(0);
    if (GetChildCount() > 0) {
        Log("Warning! Some world object were not cleared!", LOG_PROGRESS);
    }
}

// Undoes RegisterEntityClasses and does nothing on a world that is not initialised, so the
// destructor may call it after an earlier Shutdown. ClearWorld must run while the HUD, layer and
// physics world still exist; the HUD goes next, then the prototypes, and the layer and physics
// world last.
void cGameWorld::Shutdown() {
    if (!initialised) {
        return;
    }
    ClearWorld();
    if (gameInterface) {
        delete gameInterface;
        gameInterface = nullptr;
    }
    DeleteAllEntities();
    for (int i = 0; i < prototypes.GetCount(); ++i) {
        delete prototypes[i];
    }
    prototypes.Clear();
    delete layer;  // leaves the renderer's list
    layer = nullptr;
    delete physicsWorld;
    physicsWorld = nullptr;
    initialised = false;
    shutDown = true;
}

// ---------------------------------------------------------------------------------------------------
// Commands and properties

void cGameWorld::ExecuteCommand(cCommand* command) {
    // A command with too few arguments is ignored without a message. Ids not handled here go to
    // cBody, which is where the connect and disconnect commands registered in the constructor end
    // up.
    switch (command->GetId()) {
        case CMD_SPAWNENTITY:
            if (command->GetArgumentCount() >= 2) {
                SpawnEntity(command->GetArgument(0)->GetText(), command->GetArgument(1)->GetText());
            }
            return;
        case CMD_DESPAWNENTITY:
            if (command->GetArgumentCount() >= 1) {
                DespawnEntity(command->GetArgument(0)->GetText());
            }
            return;
        default:
            cBody::ExecuteCommand(command);
    }
}

// Carries values from the world's fields into the property, the opposite way to CommitProperty. A
// new property needs a case in both, or one direction falls through to cBody. The fog type travels
// as a float and the fog colour as hex text.
void cGameWorld::UpdateProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_FOGTYPE:
            property->SetValue(0, static_cast<float>(fogType));
            return;
        case PROP_FOGCOLOR:
            property->SetText(HexText(fogColor));
            return;
        case PROP_FOGSTART:
            property->SetValue(0, fogStart);
            return;
        case PROP_FOGEND:
            property->SetValue(0, fogEnd);
            return;
        case PROP_OFFSET:
            property->SetVector(offset);
            return;
        case PROP_WIDTH:
            property->SetValue(0, width);
            return;
        case PROP_HEIGHT:
            property->SetValue(0, height);
            return;
        case PROP_FLYHEIGHT:
            property->SetValue(0, flyHeight);
            return;
        case PROP_MAXCAMDISTANCE:
            property->SetValue(0, maxCamDistance);
            return;
        case PROP_MINCAMDISTANCE:
            property->SetValue(0, minCamDistance);
            return;
        case PROP_MINANGLE:
            property->SetValue(0, minAngle);
            return;
        case PROP_MAXYAW:
            property->SetValue(0, maxYaw);
            return;
        // The ambient sounds have no field of their own here: the property's text is itself the
        // stored value, so there is nothing to copy in.
        case PROP_AMBIENTSFX:
        case PROP_AMBIENT2SFX:
            return;
        default:
            cBody::UpdateProperty(property);
    }
}

// Takes a changed property into its field. The conversions mirror UpdateProperty: the fog type is
// truncated back to an int, so 1.0 becomes FOG_LINEAR, and the colour is read from hex text. No
// range is checked.
void cGameWorld::CommitProperty(cProperty* property) {
    const float v = property->GetValue(0);
    switch (property->GetId()) {
        case PROP_FOGTYPE:
            fogType = TruncateToInt(v);
            break;
        case PROP_FOGCOLOR:
            fogColor = cArgument::ReadHex(property->GetText().GetText());
            break;
        case PROP_FOGSTART:
            fogStart = v;
            break;
        case PROP_FOGEND:
            fogEnd = v;
            break;
        case PROP_OFFSET:
            offset = property->GetVector();
            break;
        case PROP_WIDTH:
            width = v;
            break;
        case PROP_HEIGHT:
            height = v;
            break;
        case PROP_FLYHEIGHT:
            flyHeight = v;
            break;
        case PROP_MAXCAMDISTANCE:
            maxCamDistance = v;
            break;
        case PROP_MINCAMDISTANCE:
            minCamDistance = v;
            break;
        case PROP_MINANGLE:
            minAngle = v;
            break;
        case PROP_MAXYAW:
            maxYaw = v;
            break;
        case PROP_AMBIENTSFX:
        case PROP_AMBIENT2SFX:
            // The property id picks the channel: AmbientSfx restarts channel 0 and Ambient2Sfx
            // channel 1.
            RestartAmbientSound(property->GetId() == PROP_AMBIENTSFX ? 0 : 1);
            break;
        default:
            cBody::CommitProperty(property);
            break;
    }
    // Before set-up a commit only stores its value, and the first SetupWorld applies it.
    // Afterwards the call reaches just the fog, the lights and the accumulator, because setUp is
    // true; this happens for every property, not only those of the fog.
    if (setUp.load()) {
        SetupWorld();  // fog changes apply at once
    }
}
