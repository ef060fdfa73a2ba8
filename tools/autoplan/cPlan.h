// cPlan: an autoplay plan turned into the headless run's input lines and capture list. A plan is
// a list of steps timed in seconds of game time:
//
//   dt 0.05                      seconds a frame lasts (the run's QUILLIMET_FIXED_DT)
//   screen 800 600               the window, for interface points
//   budget 600                   seconds the run may last (its QUILLIMET_QUIT_AFTER)
//   12.5 point 800 600           a left click at an interface point (units of a 1200-high screen)
//   20 click bed_1 0 0 -1        a click on a world entity plus an offset, carried out by the game
//   20 rightclick bed_1          the same with the right button
//   21 press startButton         a left click on an interface widget by its name, carried out by
//                                the game; the steps after it wait until it is done
//   30 text LoadLevel level_1_01 typed text (the rest of the line)
//   30 key Return                a key pressed and released (names as SDL names keys)
//   31 console                   the console opened
//   40 capture planting.png      that frame written as a picture
//
// Blank lines and lines starting with '#' are skipped. Interface points become window pixels and
// the pointer rests on them 2.5 s before the press, so that hovers and tooltips settle. Steps
// must not go back in time.
#pragma once

#include <string>
#include <vector>

class cPlan {
public:
    // Reads a plan; false with the reason (line number first) when a line cannot be read.
    bool Read(const std::string& text, std::string& error);

    // The QUILLIMET_INPUT file, one event a line.
    const std::string& GetInput() const { return input; }
    // The QUILLIMET_CAPTURE list: "<frame>:<file>" pairs, comma-separated, files under folder.
    std::string GetCaptures(const std::string& folder) const;
    // The QUILLIMET_QUIT_AFTER frame count.
    int GetFrameBudget() const;
    float GetFrameTime() const { return frameTime; }

private:
    int Frame(float seconds) const;

    float frameTime = 0.05f;
    int screenWidth = 800;
    int screenHeight = 600;
    float budget = 60.0f;
    std::string input;
    std::vector<std::pair<int, std::string>> captures;
};
