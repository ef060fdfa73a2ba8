// HudTerms: the shared widget terms, the trophy table and the bounded formatter.
#include "game/HudTerms.h"

#include <cstdio>

#include "base/Color.h"

#include "base/cString.h"
#include "gui/cInterfaceObject.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"

namespace hud {

namespace {

constexpr int MOVE_EASE_OUT = 1;

bool IsAt(const cInterfaceObject* widget, float x, float y) {
    return !widget->IsMoving() && widget->GetX() == x && widget->GetY() == y;
}

constexpr int32_t THRESHOLDS[TROPHIES][TROPHY_LEVELS] = {
    {2, 3, 4}, {10, 20, 40},     {100, 500, 1000}, {10000, 50000, 100000},
    {3, 4, 5}, {100, 500, 1000}, {100, 500, 1000}, {100, 500, 1000},
};

}  // namespace

void Slide(cInterfaceObject* widget, float x, float y, float seconds, float delay) {
    if (widget->GetX() == x && widget->GetY() == y) {
        // Already there: a slide from here to here keeps it here, so it ends at once (resumed),
        // and a widget that rests there needs nothing.
        if (widget->IsMoving() || widget->IsBusy()) {
            widget->MoveTo(false, MOVE_EASE_OUT, x, y, 0.0f, 0.0f);
        }
        return;
    }
    widget->MoveTo(false, MOVE_EASE_OUT, x, y, seconds, delay);
}

void SlideAndSuspend(cInterfaceObject* widget, float x, float y, float seconds, float delay) {
    if (IsAt(widget, x, y) && widget->IsBusy()) {
        return;
    }
    widget->MoveTo(true, MOVE_EASE_OUT, x, y, seconds, delay);
}

void Place(cInterfaceObject* widget, float x, float y) {
    if (IsAt(widget, x, y)) {
        return;
    }
    const bool suspended = widget->IsBusy();
    widget->MoveTo(true, 0, x, y, 0.0f, 0.0f);  // ends at once, keeping the flag as it was
    widget->SetBusy(suspended);
}

void Fade(ciImagePanel* panel, uint32_t color, float seconds) {
    // A finished fade ends a step short of its colour: that counts as having it.
    if (!panel->IsFading() && panel->GetColor() == LerpColor(0, color, 1.0f)) {
        return;
    }
    panel->FadeColor(color, seconds);
}

void Size(cInterfaceObject* widget, float width, float height) {
    if (widget->GetWidth() != width || widget->GetHeight() != height) {
        widget->SetSize(width, height);
    }
}

void Fade(cText* text, uint32_t color, uint32_t color2, float seconds) {
    text->FadeColors(color, color2, seconds);
}

void Set(ciImagePanel* panel, uint32_t color) {
    panel->SetColor(color);
}

void Set(cText* text, uint32_t color, uint32_t color2) {
    if (text->IsFading()) {
        text->FadeColors(color, color2, 0.0f);  // a set colour wins over a running fade
    }
    if (text->GetColor() != color || text->GetColor2() != color2) {
        text->SetColors(color, color2);
    }
}

int32_t TrophyThreshold(int trophy, int level) {
    if (trophy < 0 || trophy >= TROPHIES || level < 0 || level >= TROPHY_LEVELS) {
        return 0;
    }
    return THRESHOLDS[trophy][level];
}

cString FormatInts(const cString& format, const int32_t* args, int count) {
    cString out;
    const char* text = format.GetText();
    const int length = format.GetLength();
    int next = 0;
    int copyFrom = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] != '%' || i + 1 >= length) {
            continue;
        }
        const char kind = text[i + 1];
        if (kind != 'd' && kind != '%') {
            continue;
        }
        out = out + cString(text + copyFrom, i - copyFrom);
        if (kind == '%') {
            out += "%";
        } else {
            char number[16];
            std::snprintf(number, sizeof number, "%d", static_cast<int>(next < count ? args[next] : 0));
            ++next;
            out += number;
        }
        ++i;
        copyFrom = i + 1;
    }
    out = out + cString(text + copyFrom, length - copyFrom);
    return out;
}

}  // namespace hud
