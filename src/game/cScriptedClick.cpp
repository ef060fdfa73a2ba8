// cScriptedClick: the test-input file's clicks on world entities.
#include "game/cScriptedClick.h"

#include <cmath>

#include "engine/cConsole.h"
#include "entities/ceCollectible.h"
#include "entities/ceMouseDetectorSphere.h"
#include "entities/ceMouseRayCast.h"
#include "game/cGame.h"
#include "game/cGameWorld.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"

namespace {

cScriptedClick gScriptedClick;

bool IsType(const cModule* module, const char* typeName) {
    return module && module->GetType() == typeName;
}

}  // namespace

void cScriptedClick::Install() {
    plat::SetClickDriver(&gScriptedClick);
}

void cScriptedClick::Uninstall() {
    if (plat::GetClickDriver() == &gScriptedClick) {
        plat::SetClickDriver(nullptr);
    }
}

void cScriptedClick::Begin(const plat::InputEvent& click) {
    pressing = click.kind == plat::InputEvent::Kind::PRESS;
    if (pressing) {
        press.Begin(click.text);
        return;
    }
    name = click.text;
    button = click.button;
    hasOffset = click.hasOffset;
    offset = cVector(click.offset[0], click.offset[1], click.offset[2]);
    stage = STAGE_AIM;
    frames = 0;
    hoveredFrames = 0;
    seenInside = false;
}

bool cScriptedClick::GiveUp() {
    LogMessage("Input: click '" + cString(name.c_str()) + "' not reached.", LOG_MISSING, "Game", "GAME");
    return false;
}

cBody* cScriptedClick::Target(cGameWorld& world, cBody* entity) {
    if (IsType(entity, "MOUSEDETECTORSPHERE")) {
        return entity;
    }
    for (int i = 0; i < world.GetChildCount(); ++i) {
        cModule* child = world.GetChild(i);
        if (!IsType(child, "MOUSEDETECTORSPHERE")) {
            continue;
        }
        ceMouseDetectorSphere* sphere = dynamic_cast<ceMouseDetectorSphere*>(child);
        if (sphere && sphere->GetOwner() == entity) {
            return sphere;
        }
    }
    return entity;
}

bool cScriptedClick::Project(const cGameWorld& world, const cVector& point, int& px, int& py) {
    cLayer* layer = world.GetLayer();
    if (!layer || !gRenderer) {
        return false;
    }
    const float w = static_cast<float>(gRenderer->GetScreenWidth());
    const float h = static_cast<float>(gRenderer->GetScreenHeight());
    if (w <= 0.0f || h <= 0.0f) {
        return false;
    }
    // The mouse ray's line read backwards: the camera-space point at its depth under the pointer.
    const cVector c = point * layer->GetView();
    if (!(c.z > 10.0f)) {
        return false;  // behind the ray's near point
    }
    const float f = std::tan(30.0f * 3.14159265f / 180.0f);
    const float x = w * (0.5f + c.x * h / (2.0f * c.z * w * f));
    const float y = h * (0.5f - c.y / (2.0f * c.z * f));
    if (!(x >= 0.0f && x < w && y >= 0.0f && y < h)) {
        return false;
    }
    px = static_cast<int>(x);
    py = static_cast<int>(y);
    return true;
}

bool cScriptedClick::Inside(int px, int py) {
    const int w = gRenderer ? gRenderer->GetScreenWidth() : 0;
    const int h = gRenderer ? gRenderer->GetScreenHeight() : 0;
    return px >= w / EDGE_PART && px < w - w / EDGE_PART && py >= h / EDGE_PART && py < h - h / EDGE_PART;
}

bool cScriptedClick::Step() {
    if (pressing) {
        return press.Step();
    }
    if (stage == STAGE_RELEASE) {
        plat::InjectMouseButton(button, false);
        stage = STAGE_CHECK;
        return pickUpClick;
    }
    cGame* game = cGame::GetGame();
    if (game && game->GetCurrentState() == cGame::STATE_LOADING) {
        return true;  // the world is the job thread's: the click waits for the running state
    }
    cGameWorld* world = game ? game->GetWorld() : nullptr;
    cBody* entity = world ? world->FindEntity(cString(name.c_str())) : nullptr;
    const ceCollectible* pickUp = dynamic_cast<const ceCollectible*>(entity);
    if (stage == STAGE_CHECK) {
        // A small pick-up can be carried from under the pointer by the camera, still swinging after
        // it, between the aim and the press: one that has not taken the click is aimed at again.
        if (!pickUp || pickUp->IsDead() || pickUp->GetClicksTaken() != clicksBefore) {
            return false;
        }
        stage = STAGE_AIM;
        hoveredFrames = 0;
    }
    if (!entity || frames >= MAX_FRAMES) {
        return GiveUp();
    }
    frames++;
    cBody* target = Target(*world, entity);
    const ceMouseRayCast* ray = world->GetRayCast();
    // A collectible under the pointer is clicked by a press even behind what the ray picks.
    const bool hovered = world->GetHoveredEntity() == entity || (ray && ray->GetPicked() == target) ||
                         (pickUp && pickUp->IsHovered());
    hoveredFrames = hovered ? hoveredFrames + 1 : 0;
    if (hoveredFrames >= (hasOffset ? 2 : 1)) {
        pickUpClick = pickUp != nullptr;
        clicksBefore = pickUp ? pickUp->GetClicksTaken() : 0;
        plat::InjectMouseButton(button, true);
        stage = STAGE_RELEASE;
        return true;
    }
    // Where the last frame's transform pass put it. The play camera follows the pointer: left at an
    // edge (on the map's START button, say) it can hold the entity out of view or at the window's
    // edge, under the interface's bars. Until the entity is seen inside the edge, for at most
    // REST_FRAMES, the pointer rests in the middle, as a player's hand comes back over the field,
    // and the camera follows it back; from then on the pointer follows the entity.
    int px = 0;
    int py = 0;
    const bool seen = Project(*world, target->GetWorldMatrix().GetTranslation() + offset, px, py);
    seenInside = seenInside || (seen && Inside(px, py)) || frames > REST_FRAMES;
    if (!seenInside) {
        if (gRenderer) {
            plat::InjectMouseMove(gRenderer->GetScreenWidth() / 2, gRenderer->GetScreenHeight() / 2);
        }
    } else if (seen) {
        plat::InjectMouseMove(px, py);
    }
    return true;
}
