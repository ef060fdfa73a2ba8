// cScriptedClick: the test-input file's clicks on world entities.
#include "game/cScriptedClick.h"

#include <algorithm>
#include <cmath>

#include "engine/cConsole.h"
#include "entities/EntityCast.h"
#include "entities/ceBug.h"
#include "entities/ceCollectible.h"
#include "entities/ceMouseDetectorSphere.h"
#include "entities/ceMouseRayCast.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "gui/cButton.h"
#include "gui/cInterface.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"
#include "scene/cpSphere.h"

namespace {

cScriptedClick gScriptedClick;

bool IsPest(const cBody* entity) {
    const ceBug* bug = EntityCast<ceBug>(entity);
    return bug && !bug->IsBee();
}

// The mouse ray crossed the entity in the last collision pass.
bool OnRay(ceMouseRayCast* ray, const cBody* entity) {
    if (!ray) {
        return false;
    }
    const cArray<cContact>& contacts = ray->GetContacts();
    for (int i = 0; i < contacts.GetCount(); ++i) {
        if (contacts[i].GetOther(ray) == entity) {
            return true;
        }
    }
    return false;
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
    if (IsType(entity, ceMouseDetectorSphere::TYPE)) {
        return entity;
    }
    for (int i = 0; i < world.GetChildCount(); ++i) {
        cModule* child = world.GetChild(i);
        if (!IsType(child, ceMouseDetectorSphere::TYPE)) {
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
    float x = 0.0f, y = 0.0f;
    if (!ProjectAnywhere(world, point, x, y)) {
        return false;
    }
    const float w = static_cast<float>(gRenderer->GetScreenWidth());
    const float h = static_cast<float>(gRenderer->GetScreenHeight());
    if (!(x >= 0.0f && x < w && y >= 0.0f && y < h)) {
        return false;
    }
    px = static_cast<int>(x);
    py = static_cast<int>(y);
    return true;
}

bool cScriptedClick::ProjectAnywhere(const cGameWorld& world, const cVector& point, float& x, float& y) {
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
    x = w * (0.5f + c.x * h / (2.0f * c.z * w * f));
    y = h * (0.5f - c.y / (2.0f * c.z * f));
    return std::isfinite(x) && std::isfinite(y);
}

bool cScriptedClick::Inside(int px, int py) {
    const int w = gRenderer ? gRenderer->GetScreenWidth() : 0;
    const int h = gRenderer ? gRenderer->GetScreenHeight() : 0;
    return px >= w / EDGE_PART && px < w - w / EDGE_PART && py >= h / EDGE_PART && py < h - h / EDGE_PART;
}

bool cScriptedClick::ReachesWorld(const cGameWorld& world, float ux, float uy) {
    if (!gInterface) {
        return false;
    }
    // The interface's hit test, top widget first: a press goes to the world only where it meets the
    // in-game interface itself, not one of its bars, buttons or cards, nor a page over it.
    cInterfaceObject* hit = nullptr;
    for (int i = gInterface->GetWidgetCount() - 1; i >= 0 && !hit; --i) {
        hit = gInterface->GetWidget(i)->FindChildAt(ux, uy);
    }
    return hit != nullptr && hit == world.GetGameInterface();
}

bool cScriptedClick::PixelReachesWorld(const cGameWorld& world, int px, int py) {
    if (!gInterface || gInterface->GetClientWidth() <= 0 || gInterface->GetClientHeight() <= 0) {
        return false;
    }
    const float ux = (static_cast<float>(px) + 0.5f) * gInterface->GetWidth() /
                     static_cast<float>(gInterface->GetClientWidth());
    const float uy = (static_cast<float>(py) + 0.5f) * cInterface::HEIGHT /
                     static_cast<float>(gInterface->GetClientHeight());
    return ReachesWorld(world, ux, uy);
}

bool cScriptedClick::Aim(const cGameWorld& world, const cBody* target, const cVector& offset, int& px,
                         int& py) {
    const cVector middle = target->GetWorldMatrix().GetTranslation() + offset;
    const bool seen = Project(world, middle, px, py);
    if (seen && PixelReachesWorld(world, px, py)) {
        return true;
    }
    // Covered by the interface: another point of the detector sphere, well inside its outline.
    const cpSphere* sphere = dynamic_cast<const cpSphere*>(target);
    const float r = sphere ? sphere->GetRadius() * 0.6f : 0.0f;
    if (r > 0.0f) {
        static const float WAYS[][3] = {{1, 0, 0},        {-1, 0, 0},       {0, 0, 1},       {0, 0, -1},
                                        {0, 1, 0},        {0, -1, 0},       {0.7f, 0, 0.7f}, {-0.7f, 0, 0.7f},
                                        {0.7f, 0, -0.7f}, {-0.7f, 0, -0.7f}};
        for (const auto& way : WAYS) {
            int x = 0;
            int y = 0;
            if (Project(world, middle + cVector(way[0], way[1], way[2]) * r, x, y) &&
                PixelReachesWorld(world, x, y)) {
                px = x;
                py = y;
                return true;
            }
        }
    }
    return false;
}

bool cScriptedClick::IsHovered(const cGameWorld& world, const cBody* entity, const cBody* target) {
    // Under the letterbox the world does not pick: what it and its ray hold is from before the
    // cut-scene, and a press there is lost on the level's start.
    if (world.GetGameInterface() && world.GetGameInterface()->IsLetterboxOn()) {
        return false;
    }
    ceMouseRayCast* ray = world.GetRayCast();
    // A collectible under the pointer is clicked by a press even behind what the ray picks, and a
    // pest on the ray is hurt by it.
    const ceCollectible* pickUp = dynamic_cast<const ceCollectible*>(entity);
    return world.GetHoveredEntity() == entity || (ray && ray->GetPicked() == target) ||
           (pickUp && pickUp->IsHovered()) || (IsPest(entity) && OnRay(ray, entity));
}

std::string cScriptedClick::Describe(cGameWorld& world, const cString& name) {
    const std::string head = std::string("Locate ") + name.GetText();
    cBody* entity = world.FindEntity(name);
    int px = 0;
    int py = 0;
    if (!entity) {
        return head + " none";
    }
    cBody* target = Target(world, entity);
    if (!Aim(world, target, cVector(0.0f, 0.0f, 0.0f), px, py) &&
        !Project(world, target->GetWorldMatrix().GetTranslation(), px, py)) {
        return head + " none";
    }
    // Hovered where a press would reach it: the world hovers it, or a bee in front of it, which does
    // not shield it from the press, and no widget lies under the pointer.
    const cVector pointer = gInterface ? gInterface->GetMousePosition() : cVector(0.0f, 0.0f, 0.0f);
    const bool letterbox = world.GetGameInterface() && world.GetGameInterface()->IsLetterboxOn();
    const bool behindBee = !letterbox && world.FoundBehindHoveredBee() == target;
    const bool hovered =
        (IsHovered(world, entity, target) || behindBee) && ReachesWorld(world, pointer.x, pointer.y);
    return head + " " + std::to_string(px) + " " + std::to_string(py) + (hovered ? " 1" : " 0");
}

namespace {

// The middle of the part of the rectangle inside the interface; false when none of it is.
bool VisibleMiddle(float left, float top, float width, float height, float& mx, float& my) {
    const float W = gInterface ? gInterface->GetWidth() : 0.0f;
    const float x0 = std::max(left, 0.0f), x1 = std::min(left + width, W);
    const float y0 = std::max(top, 0.0f), y1 = std::min(top + height, cInterface::HEIGHT);
    mx = (x0 + x1) / 2.0f;
    my = (y0 + y1) / 2.0f;
    return x1 > x0 && y1 > y0;
}

// The first shown button with the label at or below the widget of which some part lies in the
// interface; its visible part's middle in interface units.
cButton* FindButton(cInterfaceObject* widget, const cString& label, float left, float top, float& mx,
                    float& my) {
    if (!widget->IsActive()) {
        return nullptr;
    }
    left += widget->GetX();
    top += widget->GetY();
    for (int i = widget->GetChildCount() - 1; i >= 0; --i) {
        if (cInterfaceObject* child = dynamic_cast<cInterfaceObject*>(widget->GetChild(i))) {
            if (cButton* found = FindButton(child, label, left, top, mx, my)) {
                return found;
            }
        }
    }
    cButton* button = dynamic_cast<cButton*>(widget);
    if (!button || button->GetText() != label) {
        return nullptr;
    }
    return VisibleMiddle(left, top, widget->GetWidth(), widget->GetHeight(), mx, my) ? button : nullptr;
}

}  // namespace

std::string cScriptedClick::DescribeButton(const cString& label) {
    const std::string head = std::string("Locate ") + label.GetText();
    cButton* button = nullptr;
    float mx = 0.0f;
    float my = 0.0f;
    for (int i = gInterface ? gInterface->GetWidgetCount() - 1 : -1; i >= 0 && !button; --i) {
        button = FindButton(gInterface->GetWidget(i), label, 0.0f, 0.0f, mx, my);
    }
    if (!button) {
        return head + " none";
    }
    // What a press there finds: the widget the interface's hit test meets first.
    cInterfaceObject* hit = nullptr;
    for (int i = gInterface->GetWidgetCount() - 1; i >= 0 && !hit; --i) {
        hit = gInterface->GetWidget(i)->FindChildAt(mx, my);
    }
    const bool lands = hit == button;
    const int px =
        static_cast<int>(mx * static_cast<float>(gInterface->GetClientWidth()) / gInterface->GetWidth());
    const int py =
        static_cast<int>(my * static_cast<float>(gInterface->GetClientHeight()) / cInterface::HEIGHT);
    return head + " " + std::to_string(px) + " " + std::to_string(py) + (lands ? " 1" : " 0") +
           (button->IsEnabled() ? " 1" : " 0");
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
    const bool hovered = IsHovered(*world, entity, target);
    hoveredFrames = hovered ? hoveredFrames + 1 : 0;
    // Hovered through the interface (the world picks by the ray wherever the pointer is) is not
    // enough: a press there would go to the interface's button or bar over the entity.
    const cVector pointer = gInterface ? gInterface->GetMousePosition() : cVector(0.0f, 0.0f, 0.0f);
    if (hoveredFrames >= (hasOffset ? 2 : 1) && ReachesWorld(*world, pointer.x, pointer.y)) {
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
    const bool clear = Aim(*world, target, offset, px, py);
    const bool seen = clear || Project(*world, target->GetWorldMatrix().GetTranslation() + offset, px, py);
    seenInside = seenInside || (clear && Inside(px, py)) || frames > REST_FRAMES;
    if (!seenInside) {
        if (gRenderer) {
            plat::InjectMouseMove(gRenderer->GetScreenWidth() / 2, gRenderer->GetScreenHeight() / 2);
        }
    } else if (seen) {
        plat::InjectMouseMove(px, py);
    }
    return true;
}
