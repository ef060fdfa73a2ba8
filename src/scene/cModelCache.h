// cModelCache: the model cache (".o3d"), the binary form a text model is converted into on its first
// load. Fixed-width little-endian records in node-list order: each node's name, neutral pose,
// parent index and mesh (vertices, index groups with their names and textures, source vertices),
// then each node's deformer indices. The reader takes the bytes in memory and trusts none of them.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "base/cString.h"

class cAnimatedObject;

class cModelCache {
public:
    static constexpr int NAME_FIELD = 128;  // group and texture names: text, zero terminator, zeros

    // The cache bytes of the object's nodes as loaded (before the finish scales and tints them).
    static void Write(cAnimatedObject& object, cArray<uint8_t>& bytes);
    // Builds the nodes of the cache held in data into the object's node list and tree, the same
    // tree a text load builds. Any count, length or index that does not fit logs "Cannot read model
    // cache '<name>'.", clears the object and returns false.
    static bool Read(cAnimatedObject& object, const uint8_t* data, int size, const cString& name);
};
