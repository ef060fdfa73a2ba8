// cCharacteristic: a float over a parameter, given by keys at ascending x and interpolated linearly
// between them. A module, so that scripts fill it with "clear" and "addvalue".
#pragma once

#include "base/cArray.h"
#include "engine/cModule.h"

class cCharacteristic : public cModule {
public:
    enum Command { CMD_CLEAR = 1, CMD_ADDVALUE = 2 };

    struct cKey {
        float x;
        float value;
    };

    cCharacteristic();
    ~cCharacteristic() override;

    void ExecuteCommand(cCommand* command) override;

    // Index of the key at exactly x, else where x would be inserted; -1 without keys.
    int FindKey(float x) const;
    // The first key's value up to it, the last key's beyond it, interpolated in between; 0 without
    // keys.
    float GetValue(float x) const;
    void AddValue(float x, float value);  // replaces the value of a key at exactly x
    void Clear() { keys.SetCount(0); }    // storage kept
    int GetKeyCount() const { return keys.GetCount(); }
    const cKey& GetKey(int index) const { return keys[index]; }

private:
    cArray<cKey> keys;  // ascending x, no two at the same x
};
