// MenuTerms: the helpers the menus' pages share.
#include "game/MenuTerms.h"

#include "engine/cInterpreter.h"
#include "game/HudTerms.h"
#include "game/cGame.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "game/cProfile.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"
#include "sound/cSoundManager.h"

namespace menu {

// Null when the engine is not a cGame, which is why the helpers below test the result.
cGame* Game() {
    return cGame::GetGame();
}

cString Text(const char* id) {
    return gInterpreter ? gInterpreter->GetText(cString(id)) : cString();
}

cString Text(const cString& id) {
    return gInterpreter ? gInterpreter->GetText(id) : cString();
}

cString Number(int32_t n, int width) {
    return cString(n, width);
}

cGameInterface* Hud() {
    cGameWorld* world = CurrentWorld();
    return world ? world->GetGameInterface() : nullptr;
}

bool IsLoading() {
    cGame* game = Game();
    return game && game->GetCurrentState() == cGame::STATE_LOADING;
}

// The cast is unchecked: it relies on the game's level list holding cLevel objects only.
cLevel* FindLevel(const cString& name) {
    cGame* game = Game();
    return game ? static_cast<cLevel*>(game->GetLevels().Find(name)) : nullptr;
}

int LevelState(const cString& name) {
    cProfile* profile = CurrentProfile();
    return profile ? profile->GetLevelState(name) : cProfile::LEVEL_LOCKED;
}

bool TextureExists(const char* name) {
    cResourceManager* resources = gRenderer ? gRenderer->GetResourceManager() : nullptr;
    cTexture* texture = resources ? resources->FindTexture(cString(name), false) : nullptr;
    // A texture that is found but has no width counts as missing.
    return texture && texture->GetWidth() > 0;
}

void PlaySound(const char* name, float volume) {
    if (gSoundManager) {
        gSoundManager->PlaySound(cString(name), volume, 0.0f, 1.0f, false);
    }
}

void FadeTo(ciImagePanel* panel, uint32_t color, float seconds) {
    // A colour with alpha 0, such as 0x00FFFFFF, leaves the flag alone, so fading out does not
    // wake a suspended panel.
    if ((color >> 24) != 0) {
        panel->SetBusy(false);
    }
    panel->FadeColor(color, seconds);
}

void Outline(cText* text) {
    text->SetOutline(0xFFu, 0.06f);
}

void Show(cInterfaceObject* widget, float x, float y, float seconds, float delay) {
    hud::Slide(widget, x, y, seconds, delay);
}

// Asking again for a widget that rests suspended at the away place does nothing, so repeated calls
// start no new move.
void Hide(cInterfaceObject* widget, float x, float y, float seconds) {
    hud::SlideAndSuspend(widget, x, y, seconds);
}

uint32_t Alpha(float a, uint32_t rgb) {
    // Clamped before the cast, since a negative float has no defined unsigned value and one above
    // 255 would lose its high bits in the shift. The fraction is dropped: 127.9 with 0xFF102030
    // gives 0x7F102030.
    const float clamped = a < 0.0f ? 0.0f : (a > 255.0f ? 255.0f : a);
    return (static_cast<uint32_t>(clamped) << 24) | (rgb & 0x00FFFFFFu);
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2; the value must fit an int32_t.
int32_t Whole(float value) {
    return static_cast<int32_t>(value);
}

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

cString Format(const char* id, std::initializer_list<int32_t> values) {
    int32_t args[4] = {};
    int count = 0;
    for (int32_t v : values) {
        // Values after the fourth are dropped, and a placeholder without a value prints 0: "%d of
        // %d" with {7} gives "7 of 0".
        if (count < 4) {
            args[count++] = v;
        }
    }
    return hud::FormatInts(Text(id), args, count);
}

}  // namespace menu
