// cLoadScreen: the load screen's layer, insect and glow.
#include "game/cLoadScreen.h"

#include "base/MathUtil.h"
#include "base/cString.h"
#include "gui/cInterface.h"
#include "gui/cInterfaceObject.h"
#include "platform/Clock.h"
#include "render/cLayer.h"
#include "render/cRectangle.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "render/cmatBlur.h"
#include "root/cOrbel.h"
#include "scene/cAnimatedObject.h"

namespace {

struct cInsect {
    const char* model;
    float y;
};

const cInsect INSECTS[cLoadScreen::CHOICES] = {
    {"Bugs/bee", -4.0f},          {"Bugs/bee_smart", -4.0f}, {"Bugs/bee_strong", -4.0f},
    {"Bugs/bee_queen", -4.0f},    {"Bugs/bumblebee", -4.0f}, {"Bugs/runner", -20.0f},
    {"Bugs/caterpillar", -20.0f},
};

}  // namespace

cLoadScreen::cLoadScreen() : layer(nullptr), shown(false), insect(nullptr), random(0), choice(0) {}

cLoadScreen::~cLoadScreen() {
    delete layer;  // leaves the renderer's list
    layer = nullptr;
    delete insect;
    insect = nullptr;
}

uint32_t cLoadScreen::SeedFromTick(uint32_t tick) {
    // The pick reads the generator's low bits, which repeat every 20 ticks for nearby seeds: the
    // tick is mixed first, so round or close start ticks still pick different insects.
    uint32_t h = tick;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

int cLoadScreen::NextChoice(cRandom& r) {
    return static_cast<int>((r.Step() >> 1) % 70u) / 10;
}

const char* cLoadScreen::ChoiceModel(int insectChoice) {
    return insectChoice >= 0 && insectChoice < CHOICES ? INSECTS[insectChoice].model : "";
}

void cLoadScreen::Create() {
    random.SetSeed(0xEA38A250u);
    layer = NEW cLayer();
    layer->SetKey(LAYER_KEY);
    if (gRenderer) {
        gRenderer->AddLayer(layer);
        gRenderer->SortLayers();
    }
    layer->SetVisible(false);
    layer->SetClearColor(0xFFFFFFFFu);
    layer->SetLinearFog(85.0f, 140.0f, 0xFFFFFFFFu);
    layer->EnableBodyUpdate();
    random.SetSeed(SeedFromTick(plat::GetTickCount()));

    const int configured = gEngine ? gEngine->screenWidth : 0;
    const bool glow = configured == 0 || configured > GLOW_WIDTH;
    cResourceManager* resources = gRenderer ? gRenderer->GetResourceManager() : nullptr;
    cmatBlur* blur = nullptr;
    if (glow && resources) {
        blur = NEW cmatBlur();
        resources->AddMaterial(blur, "GAME/Blur");
        blur->CreateTextures();
        blur->SetWeight(0xCF);  // the glow adds 0xCF / 0xFF of the blurred world
        layer->SetTarget(blur->FindLocalTexture("rt"));
    }
    shown = false;
    if (blur && gInterface) {
        cRectangle* rect = NEW cRectangle();
        // White: the material's weight scales the glow (its texture holds it scaled).
        rect->SetCornerColors(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
        rect->SetSize(static_cast<float>(gRenderer->GetGuiWidth()), cInterface::HEIGHT);
        rect->Build();
        rect->SetAllMaterials(blur);
        // The interface layer holds widgets only: the rectangle rides on a bare, click-through one.
        cInterfaceObject* holder = NEW cInterfaceObject();
        holder->SetName("GlowRectangle");
        // Under the in-game interface (key 10) and the menus: the glow lights the world, and the
        // labels of the HUD and the menus read as they do on a screen without it.
        holder->SetKey(GLOW_KEY);
        holder->AddModel(rect);
        gInterface->AddWidget(holder);
        gInterface->SortWidgets();
        glowWidget = holder;
    }

    insect = NEW cAnimatedObject();
    Dress(0);
    layer->AddBody(insect);
}

void cLoadScreen::Dress(int insectChoice) {
    choice = insectChoice;
    const cInsect& pick = INSECTS[insectChoice];
    insect->LoadModel(2.5f, 0xFFCFCFCFu, pick.model);
    insect->LoadAnimation(0, true, 1.0f, cString(pick.model) + "_idle");
    insect->SetPosition(0.0f, pick.y, 100.0f);
    insect->SetAnimationSpeed(0, 1.5f);
    insect->PlayAnimation(0);
    insect->SetMaterialByName("SYSTEM/yblended");
    cMatrix m = insect->GetLocalMatrix();
    m.SetRotationEuler(0.0f, PI, 0.0f);
    insect->SetLocalMatrix(m);
}

void cLoadScreen::Show() {
    if (!insect) {
        return;
    }
    insect->Clear();
    Dress(NextChoice(random));
}

void cLoadScreen::SetCovered(bool covered) {
    if (glowWidget) {
        glowWidget->SetVisible(!covered);
    }
}

void cLoadScreen::SetVisible(bool flag) {
    shown = flag;
    if (layer) {
        layer->SetVisible(flag);
    }
}
