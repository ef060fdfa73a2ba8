// cConsoleLine: one entry of the console ring: the message without prefix, the module's name and
// type, and the level.
#pragma once

#include "base/cString.h"
#include "base/cTracked.h"

class cConsoleLine : public cTracked {
public:
    cString text;
    cString moduleName;
    cString moduleType;
    int level = 0;  // < 2 plain, 2 and 3 warning, 4 error, others plain
};
