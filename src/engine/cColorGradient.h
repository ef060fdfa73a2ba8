// cColorGradient: a colour over a parameter, given by keys at ascending x and blended per channel
// between them. A module, so that scripts fill it with "clear" and "addcolor".
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "engine/cModule.h"

class cColorGradient : public cModule {
public:
    enum Command { CMD_CLEAR = 1, CMD_ADDCOLOR = 2 };

    struct cKey {
        float x;
        uint32_t color;  // 0xAARRGGBB
    };

    cColorGradient();
    ~cColorGradient() override;

    void ExecuteCommand(cCommand* command) override;

    // Index of the key at exactly x, else where x would be inserted; -1 without keys.
    int FindKey(float x) const;
    // The first key's colour up to it, the last key's beyond it, blended in between; 0 without keys.
    uint32_t GetColor(float x) const;
    void AddColor(uint32_t color, float x);  // replaces the colour of a key at exactly x
    void Clear() { keys.SetCount(0); }       // storage kept
    int GetKeyCount() const { return keys.GetCount(); }
    const cKey& GetKey(int index) const { return keys[index]; }

private:
    cArray<cKey> keys;  // ascending x, no two at the same x
};
