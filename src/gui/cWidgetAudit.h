// cWidgetAudit: the interface's layout as the last frame drew it. Every widget that draws something
// is listed in drawing order with the rectangle it covers in window pixels (an image's opaque texels,
// a text's inked glyphs), the highest opacity it draws with and whether it draws letters. The
// "widgets" command prints the list; layout tests read it.
#pragma once

#include <vector>

#include "base/cString.h"

class cBody;
class cInterface;
class cInterfaceObject;

class cWidgetAudit {
public:
    enum Kind {
        KIND_WIDGET = 0,
        KIND_IMAGE = 1,
        KIND_TEXT = 2,
        KIND_BUTTON = 3,
        KIND_PANEL = 4,
        KIND_FADER = 5,
        KIND_POINTER = 6,
        KIND_CONSOLE = 7,
    };
    enum Letters { LETTERS_NONE = 0, LETTERS_TEXT = 1, LETTERS_SHADOW = 2 };
    static constexpr int INK_ALPHA = 32;  // texels at or above this alpha count as drawn

    struct cEntry {
        int order = 0;  // 1 is drawn first
        int kind = KIND_WIDGET;
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;  // window pixels
        float opacity = 0.0f;                              // 0 to 1
        int letters = LETTERS_NONE;                        // a shadow draws black letters only
        cString path;                                      // names from the top-level widget down
        cString shown;                                     // the letters, for a text
    };

    // The widgets of the layer that draw, as in a window of width x height pixels; a text once per
    // block of its lines (a blank line parts two blocks), each with the text's order.
    static std::vector<cEntry> Collect(cInterface& layer, int windowWidth, int windowHeight);
    // One entry as the command prints it:
    // "widget <order> <kind> <x0> <y0> <x1> <y1> <opacity> <text|shadow|-> <path> ["<letters>"]"
    static cString Format(const cEntry& entry);
    static const char* KindName(int kind);
    // Prints the listing through the console: a head line, one line per entry, an end line.
    static void Log(cInterface& layer, int windowWidth, int windowHeight);
};
