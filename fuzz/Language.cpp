// Fuzz target: the bytes as a language file (NUL-separated id/text pairs) read straight from the
// buffer, a few lookups, and the first lines of the input run as character-table lines.
#include <cstdint>
#include <cstring>

#include "engine/cConsole.h"
#include "engine/cInterpreter.h"

namespace {

struct Setup {
    Setup() {
        console = NEW cConsole();
        console->Init();
        cConsole::SetConsole(console);
        interpreter = NEW cInterpreter();
    }
    cConsole* console;
    cInterpreter* interpreter;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup();
    cInterpreter* interpreter = setup->interpreter;

    const int length = size > 1 << 20 ? 1 << 20 : static_cast<int>(size);
    interpreter->SetLanguageTexts(data, length);

    // Look up the first id of the input, its numbered twin and a few fixed ones.
    int start = 0;
    while (start < length && data[start] == 0) {
        ++start;
    }
    const void* nul =
        start < length ? std::memchr(data + start, 0, static_cast<size_t>(length - start)) : nullptr;
    const int end = nul ? static_cast<int>(static_cast<const uint8_t*>(nul) - data) : length;
    const cString firstId(reinterpret_cast<const char*>(data + start), end - start);
    volatile unsigned total = 0;
    for (const cString& id : {firstId, firstId + "1", cString("GUI_OK"), cString(""), cString("A")}) {
        total = total + static_cast<unsigned>(interpreter->GetText(id).GetLength());
    }

    // The same bytes as character-table lines run with the interpreter as module.
    const char* text = reinterpret_cast<const char*>(data);
    int lineStart = 0;
    for (int line = 0; line < 16 && lineStart < length; ++line) {
        int lineEnd = lineStart;
        while (lineEnd < length && text[lineEnd] != '\n') {
            ++lineEnd;
        }
        interpreter->ExecuteLine(cString(text + lineStart, lineEnd - lineStart), interpreter);
        lineStart = lineEnd + 1;
    }
    for (int code : {0, 0x20, 0x41, 0x4A, 0xFFFF, -1}) {
        total = total + static_cast<unsigned>(interpreter->MapChar(code));
    }

    setup->interpreter = NEW cInterpreter();  // fresh tables for the next input
    delete interpreter;
    // The log lines go too: a ring that keeps them from input to input looks like memory kept in
    // global state, and libFuzzer would turn its leak check off.
    setup->console->Clear();
    return 0;
}
