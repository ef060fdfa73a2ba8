// cCharacteristic: keyed float curve with linear interpolation and its two script commands.
#include "engine/cCharacteristic.h"

#include "engine/CurveKeys.h"

#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cInterpreter.h"

// Script lines reach ExecuteCommand, which turns them into Clear or AddValue, and GetValue reads
// the curve back from the same key list. Storing and searching go through the CurveKeys templates,
// which put each key in its sorted place, so keys may be added in any order.
cCharacteristic::cCharacteristic() {
    type = "CHARACTERISTIC";
    SetName(cString("Characteristic"));
    if (gInterpreter != nullptr && !gInterpreter->HasModuleCommands(type)) {
        gInterpreter->AddCommand(this, CMD_CLEAR, cString("clear"));
        gInterpreter->AddCommand(this, CMD_ADDVALUE, cString("addvalue 0.0f 0.0f"));
    }
}

cCharacteristic::~cCharacteristic() {
    keys.Free();
}

void cCharacteristic::ExecuteCommand(cCommand* command) {
    switch (command->GetId()) {
        case CMD_CLEAR:
            Clear();
            break;
        case CMD_ADDVALUE:
            if (command->GetArgumentCount() >= 2) {
                AddValue(command->GetArgument(0)->GetFloat(), command->GetArgument(1)->GetFloat());
            }
            break;
        default:
            cModule::ExecuteCommand(command);
            break;
    }
}

int cCharacteristic::FindKey(float x) const {
    return FindCurveKey(keys, x);
}

float cCharacteristic::GetValue(float x) const {
    const cKey* from;
    const cKey* to;
    float h;
    if (!FindCurveSegment(keys, x, from, to, h)) {
        return 0.0f;
    }
    // Both ends are one key outside the keyed range, so no blend is needed.
    if (from == to) {
        return from->value;
    }
    // Keys (0, 10) and (4, 30) read at x = 1 give h = 0.25 and 0.75 * 10 + 0.25 * 30 = 15.
    return (1.0f - h) * from->value + h * to->value;
}

void cCharacteristic::AddValue(float x, float value) {
    SetCurveKey(keys, cKey{x, value});
}
