// InputScript: the test-input line reader.
#include "platform/InputScript.h"

#include <SDL.h>
#include <charconv>
#include <cmath>
#include <optional>

namespace plat {

namespace {

// Turns the bytes of a test script into a list of events and a list of errors. ParseInputScript
// cuts the bytes into numbered lines and hands each one that is neither blank nor a comment to
// ReadLine, which peels fields off the front of a shrinking view. The field readers judge a whole
// field, so "12x" fails its line instead of being read as 12. A failed line becomes an error entry
// and parsing goes on with the next. Nothing is kept between calls.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Cuts the next blank-separated field off the front of rest.
std::string_view NextField(std::string_view& rest) {
    // When rest is used up the field comes back empty, so a missing argument is refused by whoever
    // reads the field.
    size_t start = 0;
    while (start < rest.size() && IsBlank(rest[start])) {
        start++;
    }
    size_t end = start;
    while (end < rest.size() && !IsBlank(rest[end])) {
        end++;
    }
    std::string_view field = rest.substr(start, end - start);
    // The blank that ended the field stays in rest: "5 text hi" gives "5" and leaves " text hi".
    // The keydown, keyup and text branch of ReadLine counts on that blank.
    rest.remove_prefix(end);
    return field;
}

bool OnlyBlanks(std::string_view text) {
    for (char c : text) {
        if (!IsBlank(c)) {
            return false;
        }
    }
    return true;
}

// A whole field of decimal digits, an optional '-' in front when negative values are allowed.
template <typename Number>
std::optional<Number> ReadNumber(std::string_view field) {
    if (field.empty() || field[0] == '+') {
        return std::nullopt;
    }
    Number value{};
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The end test refuses trailing characters, and error covers overflow: as a uint32_t,
    // 4294967295 passes and 4294967296 fails. An unsigned Number also refuses a leading '-'.
    if (error != std::errc() || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

// A decimal number with an optional sign, point and exponent; finite only.
std::optional<float> ReadFloat(std::string_view field) {
    if (field.empty() || field[0] == '+') {
        return std::nullopt;
    }
    float value = 0.0f;
    auto [end, error] =
        std::from_chars(field.data(), field.data() + field.size(), value, std::chars_format::general);
    // from_chars accepts "inf" and "nan" as numbers, so the finite test is needed besides the
    // error test.
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> ReadButton(std::string_view field) {
    if (field == "left") {
        return 0;
    }
    if (field == "middle") {
        return 1;
    }
    if (field == "right") {
        return 2;
    }
    return std::nullopt;
}

// The event of one line that is neither blank nor a comment.
std::optional<InputEvent> ReadLine(std::string_view line) {
    // Tested before any field is cut, since the key name later goes to SDL as a C string, which
    // would end at the NUL.
    if (line.find('\0') != std::string_view::npos) {
        return std::nullopt;  // no event can carry it
    }
    std::string_view rest = line;
    std::optional<uint32_t> frame = ReadNumber<uint32_t>(NextField(rest));
    if (!frame) {
        return std::nullopt;
    }
    InputEvent event;
    event.frame = *frame;
    std::string_view word = NextField(rest);
    if (word == "keydown" || word == "keyup" || word == "text") {
        // The argument is everything after the one blank that ends the word.
        if (rest.empty()) {
            return std::nullopt;
        }
        // Only the one separating blank is cut. Further blanks, leading or trailing, belong to the
        // argument, so "5 text  hi" with two blanks yields " hi".
        std::string argument(rest.substr(1));
        if (word == "text") {
            if (argument.empty()) {
                return std::nullopt;
            }
            event.kind = InputEvent::Kind::TEXT;
            event.text = std::move(argument);
            // The argument took the whole rest of the line, so this return and the key one skip
            // the check for leftovers at the end.
            return event;
        }
        SDL_Scancode scancode = SDL_GetScancodeFromName(argument.c_str());
        if (scancode == SDL_SCANCODE_UNKNOWN) {
            return std::nullopt;
        }
        event.kind = word == "keydown" ? InputEvent::Kind::KEYDOWN : InputEvent::Kind::KEYUP;
        event.scancode = scancode;
        return event;
    }
    if (word == "move") {
        std::optional<int> x = ReadNumber<int>(NextField(rest));
        std::optional<int> y = ReadNumber<int>(NextField(rest));
        if (!x || !y) {
            return std::nullopt;
        }
        event.kind = InputEvent::Kind::MOVE;
        event.x = *x;
        event.y = *y;
    } else if (word == "buttondown" || word == "buttonup") {
        std::optional<int> button = ReadButton(NextField(rest));
        if (!button) {
            return std::nullopt;
        }
        event.kind = word == "buttondown" ? InputEvent::Kind::BUTTONDOWN : InputEvent::Kind::BUTTONUP;
        event.button = *button;
    } else if (word == "wheel") {
        std::optional<int> notches = ReadNumber<int>(NextField(rest));
        if (!notches) {
            return std::nullopt;
        }
        event.kind = InputEvent::Kind::WHEEL;
        event.notches = *notches;
    } else if (word == "click" || word == "rightclick") {
        const std::string_view name = NextField(rest);
        if (name.empty()) {
            return std::nullopt;
        }
        event.kind = InputEvent::Kind::CLICK;
        event.text = std::string(name);
        event.button = word == "click" ? 0 : 2;
        // The offset is all or nothing: with "click door 1 2" the third read gets an empty field
        // and fails the line, while a fourth number is caught by the check at the end.
        if (!OnlyBlanks(rest)) {
            for (float& component : event.offset) {
                std::optional<float> value = ReadFloat(NextField(rest));
                if (!value) {
                    return std::nullopt;
                }
                component = *value;
            }
            event.hasOffset = true;
        }
    } else if (word == "press") {
        const std::string_view name = NextField(rest);
        if (name.empty()) {
            return std::nullopt;
        }
        event.kind = InputEvent::Kind::PRESS;
        event.text = std::string(name);
    } else if (word == "leave") {
        event.kind = InputEvent::Kind::LEAVE;
    } else if (word == "console") {
        event.kind = InputEvent::Kind::CONSOLE;
    } else {
        return std::nullopt;
    }
    if (!OnlyBlanks(rest)) {
        return std::nullopt;  // something after the last argument
    }
    return event;
}

}  // namespace

// Events keep the order of the file and are not sorted by frame. A last line without a line end
// still counts.
InputScript ParseInputScript(std::string_view bytes) {
    InputScript script;
    int number = 0;
    while (!bytes.empty()) {
        // A line ends at CR LF, LF or a CR alone, so no CR ever stays inside a line's text.
        const size_t end = bytes.find_first_of("\r\n");
        std::string_view line = bytes.substr(0, end);
        size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end != std::string_view::npos && bytes[end] == '\r' && next < bytes.size() &&
            bytes[next] == '\n') {
            // Taking CR LF as one end keeps the numbers right; otherwise the LF would count as an
            // extra empty line.
            ++next;
        }
        bytes.remove_prefix(next);
        number++;
        // OnlyBlanks is true for an empty line, so it must come first to keep line[0] in range.
        // The '#' counts only in the first column: " # note" goes to ReadLine and ends up as an
        // error.
        if (OnlyBlanks(line) || line[0] == '#') {
            continue;
        }
        if (std::optional<InputEvent> event = ReadLine(line)) {
            event->line = number;
            script.events.push_back(std::move(*event));
        } else {
            script.errors.push_back({number, std::string(line)});
        }
    }
    return script;
}

}  // namespace plat
