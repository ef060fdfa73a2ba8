// cPlan: the plan's steps as input lines and captures.
#include "cPlan.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr float REST_SECONDS = 2.5f;  // the pointer's rest on an interface point before a press

// Takes one blank-separated word and accepts it only as a whole: "12.5" passes, "12s" does not.
// False also means that no word was left, and a refused word is already consumed from the stream.
bool ReadFloat(std::istringstream& in, float& value) {
    std::string word;
    if (!(in >> word)) {
        return false;
    }
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    // A word too large for a float, such as 1e99, comes back from strtof as infinity, and "nan"
    // parses too; isfinite turns both away before they reach the frame arithmetic.
    return end && *end == '\0' && std::isfinite(value);
}

// Blanks inside and at the end of the rest are kept, so typed text and file names go on as
// written; only the spaces after the verb are dropped.
std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    const size_t start = rest.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : rest.substr(start);
}

}  // namespace

// Rounds to the nearest frame with the frame time in force at the call: 12.5 s at 0.05 s a frame
// is frame 250. A dt line therefore belongs before the steps it is to time.
int cPlan::Frame(float seconds) const {
    return static_cast<int>(std::lround(seconds / frameTime));
}

// Only the events and captures start afresh; frame time, window and budget keep their values until
// a line sets them. The first bad line ends the reading, with its number in error.
bool cPlan::Read(const std::string& text, std::string& error) {
    input.clear();
    captures.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    float last = 0.0f;
    while (std::getline(lines, line)) {
        ++number;
        // A plan with CR LF line ends would otherwise carry the CR into typed text and file names,
        // and a press line would seem to have a second word.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream in(line);
        std::string first;
        if (!(in >> first) || first[0] == '#') {
            continue;
        }
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        float a = 0.0f;
        float b = 0.0f;
        if (first == "dt") {
            if (!ReadFloat(in, a) || !(a > 0.0f)) {
                return fail("dt needs seconds above 0");
            }
            frameTime = a;
            continue;
        }
        if (first == "screen") {
            if (!ReadFloat(in, a) || !ReadFloat(in, b) || a < 1.0f || b < 1.0f) {
                return fail("screen needs a width and a height");
            }
            screenWidth = static_cast<int>(a);
            screenHeight = static_cast<int>(b);
            continue;
        }
        if (first == "budget") {
            if (!ReadFloat(in, a) || !(a > 0.0f)) {
                return fail("budget needs seconds above 0");
            }
            budget = a;
            continue;
        }
        // The first word is no setting, so it must be a time; a stream of its own lets ReadFloat
        // apply the same strict rules to it.
        std::istringstream time(first);
        float seconds = 0.0f;
        if (!ReadFloat(time, seconds) || seconds < 0.0f) {
            return fail("a step starts with its time in seconds");
        }
        // Equal times pass, so several steps can share a frame.
        if (seconds < last) {
            return fail("the step goes back in time");
        }
        last = seconds;
        const int frame = Frame(seconds);
        std::string verb;
        in >> verb;
        const std::string f = std::to_string(frame);
        if (verb == "point") {
            if (!ReadFloat(in, a) || !ReadFloat(in, b)) {
                return fail("point needs x and y in interface units");
            }
            // The interface is 1200 units high; a unit is screen height / 1200 pixels either way.
            const int px = static_cast<int>(std::lround(a * screenHeight / 1200.0f));
            // In an 800 x 600 window, interface point 800 600 is pixel 400 300. An x of 1600 gives
            // pixel 800, one past the last column, and is refused below.
            const int py = static_cast<int>(std::lround(b * screenHeight / 1200.0f));
            if (px < 0 || py < 0 || px >= screenWidth || py >= screenHeight) {
                return fail("the point lies outside the screen");
            }
            // With 0.05 s a frame, a point at 12.5 s moves at frame 250, presses at 300 and
            // releases at 301. The time of the press becomes the last one, so a following step at
            // 14 s is refused and cannot fall between move and press.
            const int press = Frame(seconds + REST_SECONDS);
            input += f + " move " + std::to_string(px) + " " + std::to_string(py) + "\n";
            input += std::to_string(press) + " buttondown left\n";
            input += std::to_string(press + 1) + " buttonup left\n";
            last = seconds + REST_SECONDS;
        } else if (verb == "click" || verb == "rightclick") {
            std::string entity;
            if (!(in >> entity)) {
                return fail(verb + " needs an entity");
            }
            std::string offset;
            float d[3] = {0.0f, 0.0f, 0.0f};
            int given = 0;
            while (given < 3 && ReadFloat(in, d[given])) {
                ++given;
            }
            // One or two numbers are refused; with none the event goes out without an offset.
            if (given != 0 && given != 3) {
                return fail("an offset has three numbers");
            }
            input += f + " " + verb + " " + entity;
            if (given == 3) {
                // The stream writes 0 as "0" and -1.5 as "-1.5", where std::to_string would pad
                // both to six decimals.
                std::ostringstream numbers;
                numbers << " " << d[0] << " " << d[1] << " " << d[2];
                input += numbers.str();
            }
            input += "\n";
        } else if (verb == "press") {
            std::string widget;
            if (!(in >> widget) || !Rest(in).empty()) {
                return fail("press needs one widget name");
            }
            input += f + " press " + widget + "\n";
        } else if (verb == "text") {
            const std::string typed = Rest(in);
            if (typed.empty()) {
                return fail("text needs something to type");
            }
            input += f + " text " + typed + "\n";
        } else if (verb == "key") {
            // The whole rest is the key, since SDL names some keys with a blank in them, such as
            // "Left Shift".
            const std::string key = Rest(in);
            if (key.empty()) {
                return fail("key needs a key name");
            }
            input += f + " keydown " + key + "\n";
            input += std::to_string(frame + 1) + " keyup " + key + "\n";
        } else if (verb == "console") {
            input += f + " console\n";
        } else if (verb == "capture") {
            const std::string file = Rest(in);
            // Both characters are separators in the list GetCaptures builds, so a name holding one
            // would split its entry.
            if (file.empty() || file.find(',') != std::string::npos || file.find(':') != std::string::npos) {
                return fail("capture needs a file name without ',' or ':'");
            }
            captures.emplace_back(frame, file);
        } else {
            return fail("unknown step '" + verb + "'");
        }
    }
    return true;
}

// At 0.05 s a frame, "40 capture planting.png" with the folder out becomes "800:out/planting.png".
// A plan without captures gives an empty string.
std::string cPlan::GetCaptures(const std::string& folder) const {
    std::string list;
    for (const auto& [frame, file] : captures) {
        if (!list.empty()) {
            list += ',';
        }
        list += std::to_string(frame) + ":" + folder + "/" + file;
    }
    return list;
}

// Uses the frame time left by the last dt line: 600 s at 0.05 s a frame is 12000 frames.
int cPlan::GetFrameBudget() const {
    return Frame(budget);
}
