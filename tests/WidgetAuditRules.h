// WidgetAuditRules: reading the "widgets" listing back from a log, and the layout rules a player's
// screen keeps: nothing drawn is cut by the window's edge (a backdrop across the whole window may
// run past it), and no text is covered by a widget drawn after it at an opacity above one half.
// Shared by the tests that walk the game's pages.
#pragma once

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace audit {

struct Entry {
    int order = 0;
    std::string kind;  // image, text, button, panel, fader, pointer, console, widget
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float opacity = 0.0f;
    std::string letters;  // text, shadow or -
    std::string path;
    std::string shown;
};

struct Listing {
    int width = 0, height = 0;
    std::vector<Entry> entries;
};

constexpr float SEEN = 0.1f;    // below this opacity a widget counts as not there
constexpr float COVERS = 0.5f;  // above this opacity a widget hides the text under it
constexpr int TOLERANCE = 1;    // pixels of rounding at the window's edge and in an overlap

// Every complete listing of the log, in order.
inline std::vector<Listing> Parse(const std::string& log) {
    std::vector<Listing> listings;
    Listing current;
    bool open = false;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        size_t at = line.find("widgets: a ");
        if (at != std::string::npos) {
            current = Listing();
            open = std::sscanf(line.c_str() + at, "widgets: a %dx%d window", &current.width,
                               &current.height) == 2;
            continue;
        }
        if (!open) {
            continue;
        }
        if (line.find("widgets: ") != std::string::npos && line.find(" listed") != std::string::npos) {
            listings.push_back(current);
            open = false;
            continue;
        }
        at = line.find(": widget ");
        if (at == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(at + 9));
        Entry entry;
        if (!(fields >> entry.order >> entry.kind >> entry.x0 >> entry.y0 >> entry.x1 >> entry.y1 >>
              entry.opacity >> entry.letters >> entry.path)) {
            continue;
        }
        const size_t quote = line.find(" \"", at);
        if (quote != std::string::npos && line.size() > quote + 2) {
            entry.shown = line.substr(quote + 2, line.size() - quote - 3);
        }
        current.entries.push_back(entry);
    }
    return listings;
}

inline std::string Describe(const Entry& e) {
    std::string out = std::to_string(e.order) + " " + e.kind + " " + e.path + " at " + std::to_string(e.x0) +
                      "," + std::to_string(e.y0) + "-" + std::to_string(e.x1) + "," + std::to_string(e.y1);
    if (!e.shown.empty()) {
        out += " \"" + e.shown + "\"";
    }
    return out;
}

// The faults of one listing, each a line starting "outside:" or "covered:".
inline std::vector<std::string> Faults(const Listing& listing) {
    const int w = listing.width;
    const int h = listing.height;
    std::vector<const Entry*> seen;
    for (const Entry& e : listing.entries) {
        const bool onScreen = e.x1 > 0 && e.y1 > 0 && e.x0 < w && e.y0 < h;
        if (e.kind != "pointer" && e.kind != "console" && e.opacity >= SEEN && onScreen) {
            seen.push_back(&e);
        }
    }
    std::vector<std::string> faults;
    for (const Entry* e : seen) {
        const bool inside =
            e->x0 >= -TOLERANCE && e->y0 >= -TOLERANCE && e->x1 <= w + TOLERANCE && e->y1 <= h + TOLERANCE;
        const bool across = e->x0 <= TOLERANCE && e->x1 >= w - TOLERANCE;
        const bool down = e->y0 <= TOLERANCE && e->y1 >= h - TOLERANCE;
        if (!inside && !(e->letters == "-" && (across || down))) {
            faults.push_back("outside: " + Describe(*e));
        }
    }
    for (const Entry* text : seen) {
        if (text->letters != "text") {
            continue;
        }
        for (const Entry* other : seen) {
            if (other->order <= text->order || other->opacity <= COVERS) {
                continue;
            }
            const int across = std::min({text->x1, other->x1, w}) - std::max({text->x0, other->x0, 0});
            const int down = std::min({text->y1, other->y1, h}) - std::max({text->y0, other->y0, 0});
            if (across > TOLERANCE && down > TOLERANCE) {
                faults.push_back("covered: " + Describe(*text) + " by " + Describe(*other));
            }
        }
    }
    return faults;
}

}  // namespace audit
