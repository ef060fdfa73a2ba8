// Fuzz target: the test-input reader. Every line that is neither skipped nor an event is listed as
// an error, in order, and every event is one the pump can push as it stands.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/InputScript.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Lines as the reader counts them: each ends at CR LF, LF or a lone CR.
int CountLines(std::string_view bytes) {
    int lines = 0;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", at);
        at = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end != std::string_view::npos && bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') {
            ++at;
        }
        lines++;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    plat::InputScript script = plat::ParseInputScript(bytes);
    const int lines = CountLines(bytes);
    Check(script.events.size() + script.errors.size() <= static_cast<size_t>(lines));
    int last = 0;
    for (const plat::InputScriptError& error : script.errors) {
        Check(error.line > last && error.line <= lines);
        Check(error.text.find_first_of("\r\n") == std::string::npos);
        last = error.line;
    }
    for (const plat::InputEvent& event : script.events) {
        switch (event.kind) {
            case plat::InputEvent::Kind::KEYDOWN:
            case plat::InputEvent::Kind::KEYUP:
                Check(event.scancode > 0 && event.scancode < 512);
                break;
            case plat::InputEvent::Kind::TEXT:
                Check(!event.text.empty());
                Check(event.text.find('\0') == std::string::npos);
                Check(event.text.find_first_of("\r\n") == std::string::npos);
                break;
            case plat::InputEvent::Kind::BUTTONDOWN:
            case plat::InputEvent::Kind::BUTTONUP:
                Check(event.button >= 0 && event.button <= 2);
                break;
            case plat::InputEvent::Kind::CLICK:
                Check(event.button == 0 || event.button == 2);
                Check(!event.text.empty());
                Check(event.text.find_first_of(" \t\r\n") == std::string::npos);
                for (float component : event.offset) {
                    Check(std::isfinite(component));
                    Check(event.hasOffset || component == 0.0f);
                }
                break;
            default:
                break;
        }
    }
    return 0;
}
