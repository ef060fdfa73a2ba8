// cWorldScript: the world script form of a running world. Write turns the world into the script
// that the world build reads back (the world's own lines, one SpawnEntity line per spawnable
// entity, one property block per saved entity); Run runs such a script on the world, where a block
// whose entity is not there is passed over whole instead of running on the world.
#pragma once

#include "base/cString.h"

class cFS_File;
class cGameWorld;
class cModule;

class cWorldScript {
public:
    // What a world child gets in the saved script.
    enum eKeep {
        KEEP_NOTHING = 0,  // made by the world itself, passing, or not saveable
        KEEP_BLOCK = 1,    // made by the world build before the script runs: properties only
        KEEP_ALL = 2,      // a SpawnEntity line and its properties
    };

    static eKeep Classify(const cGameWorld* world, cModule* entity);
    // Appends the world's script to out.
    static void Write(cGameWorld* world, cString& out);
    // Runs the loaded file's lines with the world as the current module (restored afterwards).
    static void Run(cGameWorld* world, cFS_File* file);
};
