// ceFoliageControl: an invisible entity that describes one patch of the world's grass; the world's
// foliage rebuild reads its properties.
#pragma once

#include "render/cBody.h"

class ceFoliageControl : public cBody {
public:
    static constexpr const char* TYPE = "FOLIAGECONTROL";  // the module type
    enum PropertyId {
        PROP_SHAPE = 23,
        PROP_COUNT = 24,
        PROP_SHAPEPARAM0 = 25,
        PROP_SHAPEPARAM1 = 26,
        PROP_MINSIZE = 27,
        PROP_MAXSIZE = 28,
        PROP_COLOR = 29,
        PROP_FUNCTION = 30,
        PROP_FUNCTIONPARAM0 = 31,
        PROP_FUNCTIONPARAM1 = 32,
        PROP_FUNCTIONPARAM2 = 33,
        PROP_SLOT = 34,
    };

    ceFoliageControl();
    ~ceFoliageControl() override;  // leaves "FoliageControls"

    cBody* Spawn(const cString& spawnName) override;  // the new control joins "FoliageControls"
    // Its own values stay in the properties: reads and writes do nothing more.
    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;

private:
    static bool IsOwn(const cProperty* property);
};
