// cGameWorld, the frame: the update with its fixed steps, the creek's scroll, the camera's
// placement and view, the ambient sounds and the seed watchdog.
#include "game/cGameWorld.h"

#include <cmath>

#include "engine/cGroup.h"
#include "entities/ceCamera.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "gui/cInterface.h"
#include "render/cMaterial.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "scene/cPhysicsWorld.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundManager.h"

namespace {

// The interface width; without a screen the interface's own default, never 0.
float GuiWidth() {
    const int width = gRenderer ? gRenderer->GetGuiWidth() : 0;
    return width > 0 ? static_cast<float>(width) : cInterface::DEFAULT_WIDTH;
}

constexpr float WIDE_ASPECT = 16.0f / 9.0f;  // the shape the play camera's framing is laid out for
constexpr float NARROW_SLIDE = 104.0f;       // world units the view slides right: x (aspect lost)^2

struct cCameraPreset {
    cVector eye;
    cVector lookAt;
    float sway;
};

const cCameraPreset CAMERA_PRESETS[5] = {
    {cVector(-10.0f, 10.0f, -55.0f), cVector(30.0f, -20.0f, -10.0f), 10.0f},
    {cVector(-10.0f, -20.0f, -40.0f), cVector(10.0f, -60.0f, -10.0f), 10.0f},
    {cVector(0.0f, 40.0f, -42.0f), cVector(20.0f, 20.0f, -25.0f), 6.0f},
    {cVector(-30.0f, -35.0f, -30.0f), cVector(-30.0f, -65.0f, 0.0f), 10.0f},
    {cVector(-40.0f, -5.0f, -28.0f), cVector(-45.0f, -25.0f, 16.0f), 8.0f},
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The frame

void cGameWorld::Update(float dt, float modelDt) {
    // In-update goes up before set-up is read (ClearWorld does the reverse).
    bool active = false;
    if (initialised) {
        inUpdate.store(true);
        active = setUp.load();
        if (!active) {
            inUpdate.store(false);
        }
    }

    const bool editing = editorMode.load();
    if (paused.load() || editing) {
        if (active) {
            layer->SetPaused(true);
            UpdateEntities(0.0f, 0.0f);
            physicsWorld->Step();
            if (editing && grassBody) {
                grassBody->Update(modelDt, modelDt);
            }
        }
        dt = 0.0f;
        modelDt = 0.0f;
    } else if (active) {
        clock += modelDt;
        layer->SetPaused(false);
    }
    if (dt > LONGEST_FRAME) {
        dt = 0.0f;
    }

    if (active) {
        for (int i = children.GetCount() - 1; i >= 0; --i) {
            cBody* child = static_cast<cBody*>(children[i]);
            if (!IsLoadingOnJobThread(child) && child->IsRemovable()) {
                DeleteEntity(child);
            }
        }
        for (cpeField& field : fields) {
            field.Update(dt);
        }
        if (gInterface) {
            mousePosition = gInterface->GetMousePosition();
        }
        if (camera) {
            if (editing) {
                camera->SetMode(ceCamera::MODE_FREE);
            } else if (RunningLevel()) {
                camera->SetMode(ceCamera::MODE_FOLLOW);
                PlaceCamera(false);
            }
        }
    }

    accumulator += dt;
    if (accumulator < fixedStep) {
        if (active && !editing) {
            UpdateEntities(0.0f, modelDt);
        }
    } else {
        while (accumulator >= fixedStep) {
            if (active) {
                physicsWorld->Step();
                UpdateEntities(fixedStep, modelDt);
                modelDt = 0.0f;
                if (selectedSeed != -1) {
                    seedSelectionClock += fixedStep;
                }
                ScrollCreek();
                Pick();
            }
            accumulator -= fixedStep;
        }
    }

    if (!initialised) {
        return;
    }
    if (!active) {
        layer->SetVisible(false);
        gameInterface->SetBusy(true);
        return;
    }
    UpdateAmbientSounds(dt);
    UpdateParticleViews();
    ApplyLayerFog();
    UpdateCameraView();
    gameInterface->PlaceWorldTexts();
    WatchSeeds();
    gameInterface->SetBusy(false);
    inUpdate.store(false);
}

void cGameWorld::UpdateEntities(float dt, float modelDt) {
    // cBody::Update of the world, which has no models: every child, in name order. Every child is a
    // body (only SpawnEntity and the grass put children here), so no cast is checked per step.
    for (int i = 0; i < children.GetCount(); ++i) {
        cBody* body = static_cast<cBody*>(children[i]);
        if (!IsLoadingOnJobThread(body)) {
            body->Update(dt, modelDt);
        }
    }
}

bool cGameWorld::IsLoadingOnJobThread(const cBody* body) {
    // Busy from before its job was posted: meanwhile the job owns the entity, and only the flag and
    // the job count are read here.
    if (!body->IsBusy()) {
        return false;
    }
    const cWorker* worker = dynamic_cast<const cWorker*>(body);
    return worker && worker->GetPendingJobs() > 0;
}

void cGameWorld::ScrollCreek() {
    cResourceManager* resources = gRenderer ? gRenderer->GetResourceManager() : nullptr;
    cMaterial* creek = resources ? resources->FindMaterial("SYSTEM/b_creek_01", false) : nullptr;
    if (!creek) {
        return;
    }
    cStageState* stage = creek->GetStageState(0);
    if (!stage) {
        return;
    }
    stage->transformFlags = 2;
    float& offsetU = stage->matrix[8];  // row 2, column 0: the horizontal offset
    offsetU -= fixedStep * 0.15f;
    if (offsetU < 0.0f) {
        offsetU += 1.0f;
    }
}

int cGameWorld::FrameParts(float frameTime, double heldInterval, float frameBefore) {
    if (!(frameTime > LONGEST_FRAME)) {
        return 1;
    }
    const bool held =
        heldInterval > LONGEST_FRAME && double(frameTime) <= heldInterval + double(LONGEST_FRAME);
    // Frame after frame this long is a slow machine's pace, not a stall: dropped, the field would
    // stand still for good.
    const auto slow = [](float seconds) { return seconds > LONGEST_FRAME && seconds <= SLOWEST_FRAME; };
    if (!held && !(slow(frameTime) && slow(frameBefore))) {
        return 1;
    }
    return static_cast<int>(std::ceil(frameTime / LONGEST_FRAME));
}

void cGameWorld::PlaceCamera(bool force) {
    if (!camera) {
        return;
    }
    cLevel* level = RunningLevel();
    const bool shop = gameInterface->GetMode() == cGameInterface::MODE_SHOP;
    if (!force && !(level && (level->IsSkipLocked() || menuBackdrop || shop))) {
        return;
    }
    const float gw = GuiWidth();
    const float halfWidth = static_cast<float>(static_cast<int>(gw) / 2);
    const float ax = width * (mousePosition.x - halfWidth) / gw;
    const float ay = height * (600.0f - mousePosition.y) / 1200.0f;
    float x = -ax;
    float y = -ay;
    cVector eye;
    cVector lookAt;
    float sway = 0.0f;
    if (cameraPreset >= 1 && cameraPreset <= 5) {
        const cCameraPreset& preset = CAMERA_PRESETS[cameraPreset - 1];
        eye = preset.eye;
        lookAt = preset.lookAt;
        sway = preset.sway;
    } else if (!menuBackdrop && !shop) {
        float k = (gw / 1920.0f - 1.0f) * 5.0f;
        if (k > 0.0f) {
            k *= 0.5f;
        }
        if (y > 0.0f) {
            y *= 0.15f;
        }
        if (x < -30.0f) {
            x *= 1.4f;
        } else if (x > 0.0f) {
            x *= 0.3f;
        }
        lookAt = cVector((k * 4.0f - 10.0f) + x * 0.23f - y * 0.3f, (2.0f - k * 12.0f) + y * 0.25f, -10.0f);
        eye = cVector((k * 8.0f - 42.0f) + x * 0.03f + y * 0.2f, (38.0f - k * 8.0f) - y * 0.25f,
                      -y * 0.2f - 56.0f);
        // Narrower than 16:9 the view loses the field's right side, where the seed boxes stand under
        // the power-up slots' column: the view slides right along the ground by the square of the
        // width lost (a little at 16:10, most at 4:3 and 5:4), so the boxes show clear of the slots;
        // 16:9 and wider are untouched.
        const float lost = WIDE_ASPECT - gw / 1200.0f;
        if (lost > 0.0f) {
            cVector ahead = cVector(32.0f - k * 4.0f, -36.0f - k * 4.0f, 0.0f);  // resting look-at - eye
            ahead.Normalize();
            const cVector shift = cVector(ahead.y, -ahead.x, 0.0f) * (lost * lost * NARROW_SLIDE);
            lookAt += shift;
            eye += shift;
        }
    } else {
        lookAt = cVector(x * 0.05f, y * 0.05f - 10.0f, -5.0f);
        eye = cVector(x * 0.01f - 35.0f, y * 0.01f + 55.0f, -70.0f);
        sway = 15.0f;
    }
    camera->eyeTarget = eye;
    camera->lookAtTarget = lookAt;
    camera->Shake(sway, 0.075f, 5.0f, 10.0f);
}

void cGameWorld::UpdateCameraView() {
    if (!camera) {
        return;
    }
    camera->UpdateTransform(world, true);
    cMatrix view = camera->GetWorldMatrix();
    const cVector p = camera->GetPosition();
    for (int c = 0; c < 3; ++c) {
        view.m[12 + c] = -(p.x * view.m[c] + p.y * view.m[4 + c] + p.z * view.m[8 + c]);
    }
    layer->GetView() = view;
}

void cGameWorld::RestartAmbientSound(int index) {
    // A loop already playing gives way, so that the next update plays the property's new sound at
    // the loudness its oscillator has reached: a level can give its world other loops (a night's).
    if (!gSoundManager) {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(gSoundManager->GetLock());
    if (cSoundChannel* channel = ambientChannels[index]) {
        channel->Stop();
        ambientChannels[index] = nullptr;
    }
}

void cGameWorld::UpdateAmbientSounds(float dt) {
    if (!gSoundManager) {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(gSoundManager->GetLock());
    const char* const names[2] = {"AmbientSfx", "Ambient2Sfx"};
    for (int i = 0; i < 2; ++i) {
        cOscillator& o = oscillators[i];
        if (!ambientChannels[i]) {
            ambientChannels[i] =
                gSoundManager->PlaySound(GetStringProperty(names[i]), 0.0f, 0.0f, 1.0f, true);
            continue;
        }
        const float step = o.rate * dt;
        bool reached;
        if (o.value < o.target) {
            o.value += step;
            reached = o.value >= o.target;
        } else {
            o.value -= step;
            reached = o.value <= o.target;
        }
        if (reached) {
            o.value = o.target;
            o.target = i == 0 ? 0.4f + 0.4f * Draw() : 0.3f + 0.2f * Draw();
            o.rate = 1.0f / (50.0f - 46.0f * Draw());
        }
        ambientChannels[i]->SetVolume(o.value);
    }
}

void cGameWorld::WatchSeeds() {
    cLevel* level = RunningLevel();
    if (!level || !level->IsSkipLocked()) {
        return;
    }
    for (float& counter : seedCounters) {
        counter = 0.0f;
    }
    float selectedStock = 0.0f;  // a selected kind without a seed box has none
    if (cNamedList<cModule>* items = cGroup::MembersOf("Items")) {
        for (int i = 0; i < items->GetCount(); ++i) {
            ceItem* item = dynamic_cast<ceItem*>((*items)[i]);
            if (item && item->GetKind() == ceItem::KIND_SEED) {
                const float seeds = item->GetProperty("Save_Seeds");
                seedCounters[SEEDS_IN_BOXES] += seeds;
                if (selectedSeed != -1 && TruncateToInt(item->GetProperty("ItemLevel")) == selectedSeed) {
                    selectedStock += seeds;
                }
            }
        }
    }
    if (cNamedList<cModule>* collectibles = cGroup::MembersOf("Collectibles")) {
        for (int i = 0; i < collectibles->GetCount(); ++i) {
            cModule* c = (*collectibles)[i];
            if (TruncateToInt(c->GetProperty("Save_ClassID")) != ceCollectible::CLASS_SEED) {
                continue;
            }
            if (c->GetProperty("Save_Clickable") == 0.0f) {
                seedCounters[SEEDS_FLYING] += 1.0f;
                if (TruncateToInt(c->GetProperty("Save_SubIndex")) == selectedSeed) {
                    seedCounters[SEEDS_FLYING_SELECTED] += 1.0f;
                }
            } else {
                seedCounters[SEEDS_ON_GROUND] += 1.0f;
            }
        }
    }
    if (cNamedList<cModule>* flowers = cGroup::MembersOf("Flowers")) {
        for (int i = 0; i < flowers->GetCount(); ++i) {
            ceFlower* bed = dynamic_cast<ceFlower*>((*flowers)[i]);
            if (!bed) {
                continue;
            }
            if (bed->state == ceFlower::STATE_PLANNED) {
                seedCounters[BEDS_PLANNED] += 1.0f;
                if (bed->flowerIndex == selectedSeed) {
                    seedCounters[BEDS_PLANNED_SELECTED] += 1.0f;
                }
            } else if (bed->state != ceFlower::STATE_EMPTY && bed->state != ceFlower::STATE_WITHERED) {
                seedCounters[FLOWERS_GROWING] += 1.0f;
            }
        }
    }
    if (selectedSeed != -1 &&
        selectedStock + seedCounters[SEEDS_FLYING_SELECTED] - seedCounters[BEDS_PLANNED_SELECTED] <= 0.0f) {
        selectedSeed = -1;
    }
    if (seedCounters[SEEDS_IN_BOXES] + seedCounters[SEEDS_FLYING] + seedCounters[SEEDS_ON_GROUND] +
            seedCounters[FLOWERS_GROWING] <=
        0.0f) {
        level->DropSeeds();
    }
}
