// cColorGradient: keyed colour curve with per-channel blending and its two script commands.
#include "engine/cColorGradient.h"

#include "engine/CurveKeys.h"

#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cInterpreter.h"

namespace {

// One blended channel, truncated; a NaN (from a NaN parameter) gives 0.
uint32_t ToChannel(float value) {
    // Negated so that a NaN, which fails every comparison, also lands here; converting it to an
    // integer would be undefined.
    if (!(value > 0.0f)) {
        return 0;
    }
    // The cap keeps a channel within its 8 bits, so the shift in GetColor cannot spill it into the
    // next channel.
    return value >= 255.0f ? 255u : static_cast<uint32_t>(value);
}

}  // namespace

cColorGradient::cColorGradient() {
    type = "COLORGRADIENT";
    SetName(cString("ColorGradient"));
    if (gInterpreter != nullptr && !gInterpreter->HasModuleCommands(type)) {
        gInterpreter->AddCommand(this, CMD_CLEAR, cString("clear"));
        gInterpreter->AddCommand(this, CMD_ADDCOLOR, cString("addcolor 0.0f FFFFFFFF"));
    }
}

cColorGradient::~cColorGradient() {
    keys.Free();
}

void cColorGradient::ExecuteCommand(cCommand* command) {
    switch (command->GetId()) {
        case CMD_CLEAR:
            Clear();
            break;
        case CMD_ADDCOLOR:
            if (command->GetArgumentCount() >= 2) {
                // The script gives x first and the colour second, the reverse of AddColor. The
                // colour takes the hexadecimal reading: FFFFFFFF is held as -1 and the cast
                // restores 0xFFFFFFFF.
                AddColor(static_cast<uint32_t>(command->GetArgument(1)->GetInt()),
                         command->GetArgument(0)->GetFloat());
            }
            break;
        default:
            cModule::ExecuteCommand(command);
            break;
    }
}

int cColorGradient::FindKey(float x) const {
    return FindCurveKey(keys, x);
}

uint32_t cColorGradient::GetColor(float x) const {
    const cKey* from;
    const cKey* to;
    float h;
    if (!FindCurveSegment(keys, x, from, to, h)) {
        return 0;
    }
    if (from == to) {
        return from->color;
    }
    uint32_t result = 0;
    // Blends blue, green, red and alpha in turn, each on its own so that none carries into
    // another. Halfway from 0xFF000000 to 0xFFFF0000, red is 127.5, cut to 0x7F, and the result is
    // 0xFF7F0000.
    for (int shift = 0; shift < 32; shift += 8) {
        const float c0 = static_cast<float>((from->color >> shift) & 0xFFu);
        const float c1 = static_cast<float>((to->color >> shift) & 0xFFu);
        result |= ToChannel(h * c1 + (1.0f - h) * c0) << shift;
    }
    return result;
}

void cColorGradient::AddColor(uint32_t color, float x) {
    SetCurveKey(keys, cKey{x, color});
}
