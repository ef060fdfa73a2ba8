// HudTerms: the widget terms every part of the in-game interface shares (slide, slide and suspend,
// fade, set), the trophy thresholds, and the bounded formatter for language texts that carry
// whole-number placeholders.
#pragma once

#include <cstdint>

#include "base/cString.h"

class cInterfaceObject;
class ciImagePanel;
class cText;

namespace hud {

constexpr int TROPHIES = 8;
constexpr int TROPHY_LEVELS = 3;  // bronze, silver, gold

// The HUD asks for many of these every frame. A move, size or colour that would leave the widget
// exactly as it is (already there, nothing running) is skipped, so a settled HUD rebuilds nothing.

// Slides the widget to (x, y) with quadratic ease-out, resuming it at once.
void Slide(cInterfaceObject* widget, float x, float y, float seconds, float delay = 0.0f);
// The same, leaving the suspended flag as it is until the widget arrives, then suspending it.
void SlideAndSuspend(cInterfaceObject* widget, float x, float y, float seconds, float delay = 0.0f);
// Places the widget at once, ending any move.
void Place(cInterfaceObject* widget, float x, float y);
void Size(cInterfaceObject* widget, float width, float height);
// A panel fade is skipped when the panel has or is heading for that colour already (a finished
// fade counts as having it).
void Fade(ciImagePanel* panel, uint32_t color, float seconds);
// A text fade always starts anew from the current colours; one asked for every frame settles where
// a step no longer changes them.
void Fade(cText* text, uint32_t color, uint32_t color2, float seconds);
void Set(ciImagePanel* panel, uint32_t color);
void Set(cText* text, uint32_t color, uint32_t color2);

// The value of trophy 0-7 that earns level 0-2; 0 outside the table.
int32_t TrophyThreshold(int trophy, int level);

// Each "%d" takes the next argument (0 when none is left), "%%" gives "%", every other byte is
// copied as it stands. Nothing is handed to printf, so a text of any content is safe.
cString FormatInts(const cString& format, const int32_t* args, int count);

}  // namespace hud
