// MenuTerms: what every page of the menus shares: the game's services as the menus reach them,
// language texts and numbers, the show and hide slides, colour helpers, and the menus' fonts and
// button colours.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/cString.h"

class cGame;
class cGameInterface;
class cInterfaceObject;
class cLevel;
class ciImagePanel;

namespace menu {

constexpr int EASE_OUT = 1;
constexpr uint32_t BUTTON_HOVER = 0xFF404040u;
constexpr const char* MAIN_FONT = "menufont_01";
constexpr const char* BODY_FONT = "menufont_02";
constexpr float INFO_GLYPH = 64.0f;  // the info area's body letters (interface units)
// The extra distance per line of the pages' bodies of body-font text (the map's info, the question
// box, the results), in glyph heights: the body font's letters reach 0.75 of theirs from a capital's
// top to a descender's foot, so at 0.7 apart one line's descenders ran into the next's capitals.
constexpr float BODY_LINE_SPACING = -0.1f;
// The welcome's shadow lies this far right and down of its outlined letters (interface units).
constexpr float WELCOME_SHADOW_DX = 4.0f;
constexpr float WELCOME_SHADOW_DY = 4.0f;
constexpr const char* BRAND_LOGOS[3] = {"brandlogo3", "brandlogo2", "brandlogo1"};

cGame* Game();
cString Text(const char* id);
cString Text(const cString& id);
cString Number(int32_t n, int width = 1);
cGameInterface* Hud();
bool IsLoading();
cLevel* FindLevel(const cString& name);
// The current profile's state of the level; locked without a profile.
int LevelState(const cString& name);
bool TextureExists(const char* name);
void PlaySound(const char* name, float volume);
// Fades a panel, resuming it first when the colour is to show: a suspended panel runs no fade.
void FadeTo(ciImagePanel* panel, uint32_t color, float seconds);
// "Show": the timed ease-out move to the shown place, resumed; "hide": to the away place, suspended
// on arrival. Pages move in a second unless stated.
void Show(cInterfaceObject* widget, float x, float y, float seconds = 1.0f, float delay = 0.0f);
void Hide(cInterfaceObject* widget, float x, float y, float seconds = 1.0f);
// The colour's RGB with alpha a, clamped to 0 .. 255.
uint32_t Alpha(float a, uint32_t rgb);
int32_t Whole(float value);
float Clamp01(float v);
// The language text filled in with whole numbers by the bounded formatter.
cString Format(const char* id, std::initializer_list<int32_t> values);

}  // namespace menu
