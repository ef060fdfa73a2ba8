// InputScript: reads a test-input file, one event per line, for headless runs of the program:
//   <frame> keydown <name>      <frame> keyup <name>
//   <frame> text <text>
// (the name and the text: the rest of the line after the one blank that follows the word; the name
// as SDL_GetScancodeFromName reads it, so "Left Shift", "`", "Return")
//   <frame> move <x> <y>        (window pixels)
//   <frame> buttondown left|middle|right      <frame> buttonup left|middle|right
//   <frame> wheel <notches>     (positive turned away from the user)
//   <frame> leave               (the pointer left the window)
//   <frame> console             (open the console)
//   <frame> click <entity> [<dx> <dy> <dz>]        <frame> rightclick <entity> [<dx> <dy> <dz>]
// (a click on a world entity by its name, the offset added to its point; the game drives it)
//   <frame> press <widget>      (a left click on an interface widget by its name; the game drives it)
// Lines end with LF or CR LF; empty lines, lines of blanks and lines starting with "#" are skipped.
// Other fields are separated by runs of blanks (spaces or tabs); frames are 32-bit whole numbers.
// A line that cannot be read is listed with its number and left out; the rest still count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct InputEvent {
    enum class Kind { KEYDOWN, KEYUP, TEXT, MOVE, BUTTONDOWN, BUTTONUP, WHEEL, LEAVE, CONSOLE, CLICK, PRESS };

    uint32_t frame = 0;  // released once the pump has reported this many frames
    int line = 0;        // the file's line (1 the first); 0 for an event made in code
    Kind kind = Kind::LEAVE;
    int scancode = 0;  // KEYDOWN, KEYUP: an SDL scancode, never unknown
    std::string text;  // TEXT: at least one byte, no NUL; CLICK: the entity's name; PRESS: the widget's
    int x = 0;         // MOVE
    int y = 0;
    int button = 0;          // BUTTONDOWN, BUTTONUP, CLICK: 0 left, 1 middle, 2 right
    int notches = 0;         // WHEEL
    bool hasOffset = false;  // CLICK: the three finite numbers that follow the name
    float offset[3] = {0.0f, 0.0f, 0.0f};
};

struct InputScriptError {
    int line = 0;      // 1 for the first line of the file
    std::string text;  // the line as it stands, without its line end
};

struct InputScript {
    std::vector<InputEvent> events;  // in file order
    std::vector<InputScriptError> errors;
};

InputScript ParseInputScript(std::string_view bytes);

}  // namespace plat
