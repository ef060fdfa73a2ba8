// cFractalTerrain: the terrain generator. Script commands build, on textures of the resource manager,
// a fractal height map, a coarser mesh height map, a normal map, a light map from a directional
// light, a colour map from a gradient by height and a final map of colour and light. Three child
// curves shape the last steps: "Modulation" (light to colour factor), "Burn" (mean light to an
// amount added) and "Gradient" (normalised height to colour). All grids wrap at their edges.
#pragma once

#include <cstdint>

#include "engine/cCharacteristic.h"
#include "engine/cColorGradient.h"
#include "render/cTextureGenerator.h"

class cFractalTerrain : public cTextureGenerator {
public:
    enum {
        CMD_GENERATE_HEIGHT_MAP = 0,
        CMD_COMPUTE_MESH_HEIGHT_MAP,
        CMD_NORMALIZE_HEIGHT_MAP,
        CMD_COMPUTE_NORMAL_MAP,
        CMD_COMPUTE_LIGHT_MAP,
        CMD_COMPUTE_HEIGHT_COLOR_MAP,
        CMD_COMPUTE_FINAL_MAP,
    };

    cFractalTerrain();
    ~cFractalTerrain() override;  // detaches the curves first

    cTextureGenerator* CreateInstance(const cString& instanceName) override;
    void RegisterCommands();
    void ExecuteCommand(cCommand* command) override;

    void GenerateHeightMap(const cString& mapName, int size, uint32_t seed, float base, float top,
                           float roughness, float exponent);
    void ComputeMeshHeightMap(const cString& destName, const cString& heightMapName, int size);
    void NormalizeHeightMap(const cString& mapName, float base, float top, float exponent);
    void ComputeNormalMap(const cString& destName, const cString& heightMapName,
                          const cString& meshHeightMapName);
    // The direction as given; the command normalises it first.
    void ComputeLightMap(const cString& destName, const cString& normalMapName, const float direction[3],
                         uint32_t color, float intensity, bool add);
    void ComputeHeightColorMap(const cString& destName, const cString& heightMapName);
    void ComputeFinalMap(const cString& destName, const cString& colorMapName, const cString& lightMapName);

    cCharacteristic& GetModulation() { return modulation; }
    cCharacteristic& GetBurn() { return burn; }
    cColorGradient& GetGradient() { return gradient; }

private:
    // The named map with planes of width x width values, or null with the warning
    // "<label> '<name>' not found! "; colour maps also need their R, G and B planes.
    cTexture* FindMap(const cString& mapName, const char* label, bool needsColor);
    // A size taken from a script: 1 to MAX_SIZE, else a warning and false.
    bool CheckSize(const cString& mapName, int size);
    // A mesh map no wider than its height map (so that s = N / M is at least 1), else a warning.
    bool CheckMeshWidth(const cString& meshName, int meshSize, const cString& mapName, int size);
    // A destination that names one of its sources may only be reused as it is, never rebuilt.
    bool CheckDestination(const cString& destName, int size, int format, int textureType,
                          const cTexture* source);

    cCharacteristic modulation;
    cCharacteristic burn;
    cColorGradient gradient;
};
