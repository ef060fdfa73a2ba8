// GlProgramCache: the linked programs of the fixed-function stages, one per state key, made on first
// use and kept for the life of the device (the GL context must be current for every call). Each
// program remembers the uniform versions it last received, so that switching between programs
// uploads only what changed since that program last drew.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/GlFixedFunctionState.h"
#include "platform/GlStateKey.h"

namespace plat {

class GlProgramCache {
public:
    // Uniform locations of a program, -1 for those its code does not read.
    enum Uniform {
        U_WORLDVIEW,
        U_PROJECTION,
        U_NORMALMATRIX,
        U_PIXELOFFSET,
        U_MATERIALDIFFUSE,
        U_MATERIALAMBIENT,
        U_MATERIALSPECULAR,
        U_MATERIALEMISSIVE,
        U_MATERIALPOWER,
        U_AMBIENT,
        U_TEXTUREFACTOR,
        U_FOGCOLOR,
        U_FOG,
        U_ALPHAREF,
        U_LIGHTVECTOR,  // arrays of 8: the location of element 0
        U_LIGHTDIFFUSE,
        U_LIGHTSPECULAR,
        U_LIGHTAMBIENT,
        U_LIGHTRANGEATTENUATION,
        U_TEXTUREU,
        U_TEXTUREV,
        U_COUNT
    };

    struct Program {
        uint32_t id = 0;  // the GL program name
        int32_t locations[U_COUNT] = {};
        GlFixedFunctionState::Versions seen{0, 0, 0, 0, 0, 0};  // what it last received
        uint32_t seenWidth = 0, seenHeight = 0;                 // the target of its pixel offset
    };

    GlProgramCache() = default;
    ~GlProgramCache();  // deletes the programs
    GlProgramCache(const GlProgramCache&) = delete;
    GlProgramCache& operator=(const GlProgramCache&) = delete;

    // The program of a key, generated, compiled and linked on a miss; null when that failed (the
    // log goes to stderr and GetLastError, and the key is not tried again).
    Program* Get(const GlStateKey& key);

    int GetCompileCount() const { return compileCount; }  // programs built so far
    size_t GetSize() const { return programs.size(); }
    const std::string& GetLastError() const { return lastError; }
    void Clear();  // deletes every program; the count stays

private:
    Program* Build(const GlStateKey& key);

    std::unordered_map<GlStateKey, std::unique_ptr<Program>, GlStateKeyHash> programs;  // null: failed
    int compileCount = 0;
    std::string lastError;
};

}  // namespace plat
