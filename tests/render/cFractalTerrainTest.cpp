// The terrain generator through its commands on a resource manager: the random sequence, the
// height map's fixed results, the mesh window, light, colour and final maps, the warnings and the
// degenerate sizes that must change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "PictureWriter.h"
#include "base/cRandom.h"
#include "render/ManagerFixture.h"
#include "render/cFractalTerrain.h"

namespace {

class cFractalTerrainTest : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        manager->AddGeneratorClass(NEW cFractalTerrain());
        Command("Spawn t FractalTerrain");
        terrain = static_cast<cFractalTerrain*>(manager->FindGenerator("t"));
        ASSERT_NE(terrain, nullptr);
        log.Clear();
    }

    void Terrain(const std::string& line) { Command("t/" + line); }

    cTexture* Map(const char* name) { return manager->FindTexture(name, false); }
    float At(const char* name, int plane, int index) { return Map(name)->GetPlane(plane)[index]; }

    // The CRC of a map's plane as texel bytes.
    uint32_t PlaneCrc(const char* name, int plane) {
        cTexture* map = Map(name);
        std::vector<uint8_t> bytes(size_t(map->GetWidth()) * size_t(map->GetHeight()));
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = cTexture::ToByte(map->GetPlane(plane)[i]);
        }
        return Crc32(bytes.data(), bytes.size());
    }

    // Every listed texture's size, format and plane values.
    std::map<std::string, std::vector<float>> Snapshot() {
        std::map<std::string, std::vector<float>> all;
        for (int i = 0; i < manager->GetTextureCount(); ++i) {
            cTexture* texture = manager->GetTexture(i);
            std::vector<float>& values = all[texture->GetName().GetText()];
            values = {float(texture->GetWidth()), float(texture->GetHeight()), float(texture->GetFormat()),
                      float(texture->GetType())};
            for (int p = 0; p < cTexture::PLANE_COUNT && texture->HasChannelData(); ++p) {
                if (const float* plane = texture->GetPlane(p)) {
                    values.insert(values.end(), plane, plane + texture->GetWidth() * texture->GetHeight());
                }
            }
        }
        return all;
    }

    // A full chain of small maps to run the warnings against.
    void SmallChain() {
        Terrain("GenerateHeightMap heightmap 16 3 0 1 0.5 1");
        Terrain("ComputeMeshHeightMap meshheightmap heightmap 4");
        Terrain("ComputeNormalMap normalmap heightmap meshheightmap");
        Terrain("ComputeLightMap lightmap normalmap 0 0 1 FFFFFFFF 1 0");
        terrain->GetGradient().AddColor(0xFF000000, 0.0f);
        terrain->GetGradient().AddColor(0xFFFFFFFF, 1.0f);
        Terrain("ComputeHeightColorMap colormap heightmap");
        Terrain("ComputeFinalMap finalmap colormap lightmap");
    }

    cFractalTerrain* terrain = nullptr;
};

TEST(cFractalTerrainRandom, SequenceFromSeedZero) {
    cRandom random(0);
    EXPECT_EQ(random.Step(), 1u);
    EXPECT_EQ(random.Step(), 69070u);
    EXPECT_EQ(random.Step(), 475628535u);
    cRandom again(0);
    EXPECT_FLOAT_EQ(again.FloatRange(-0.5f, 0.5f), float(-0.5 + 1.0 / 4294967296.0));
}

TEST_F(cFractalTerrainTest, CurvesAndCommands) {
    EXPECT_EQ(terrain->GetParent(), manager);
    EXPECT_EQ(terrain->GetClassName(), "FractalTerrain");
    EXPECT_EQ(terrain->GetType(), "FRACTALTERRAIN");
    EXPECT_EQ(terrain->FindChild("Modulation"), &terrain->GetModulation());
    EXPECT_EQ(terrain->FindChild("Burn"), &terrain->GetBurn());
    EXPECT_EQ(terrain->FindChild("Gradient"), &terrain->GetGradient());
    EXPECT_FLOAT_EQ(terrain->GetModulation().GetValue(2.5f), 2.5f);
    EXPECT_EQ(terrain->GetBurn().GetKeyCount(), 0);
    EXPECT_EQ(terrain->GetGradient().GetKeyCount(), 0);
    // The defaults of the template: a flat 256 map of 0.5 (base = top).
    Terrain("GenerateHeightMap");
    cTexture* map = Map("heightmap");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetWidth(), 256);
    EXPECT_EQ(map->GetFormat(), cTexture::FORMAT_A8);
    EXPECT_EQ(map->GetType(), cTexture::TYPE_MIPMAPPED);
    EXPECT_TRUE(map->IsDirty());
    for (int i = 0; i < 256 * 256; ++i) {
        ASSERT_EQ(map->GetPlane(0)[i], 0.5f) << i;
    }
    // Spawned generators only are deleted; the prototype stays for the next spawn.
    Command("Despawn t");
    EXPECT_EQ(manager->FindGenerator("t"), nullptr);
    EXPECT_EQ(manager->GetChildCount(), 0);
    Command("Spawn u FractalTerrain");
    Command("Spawn v FractalTerrain");
    EXPECT_NE(manager->FindGenerator("u"), nullptr);
    Command("DespawnAll");
    EXPECT_EQ(manager->GetChildCount(), 0);
    Command("Spawn x Other");
    EXPECT_TRUE(Logged("ResourceManager: Cannot spawn generator. Generator class 'Other' not found."));
}

TEST_F(cFractalTerrainTest, HeightMapRepeatsBySeed) {
    Terrain("GenerateHeightMap a 64 7 0 1 0.5 2");
    Terrain("GenerateHeightMap b 64 7 0 1 0.5 2");
    Terrain("GenerateHeightMap c 64 8 0 1 0.5 2");
    const uint32_t seven = PlaneCrc("a", 0);
    EXPECT_EQ(PlaneCrc("b", 0), seven);
    EXPECT_NE(PlaneCrc("c", 0), seven);
    // Pinned: the draws are taken in one fixed order.
    EXPECT_EQ(seven, 0x4d34ba1du) << std::hex << seven;
    EXPECT_EQ(PlaneCrc("c", 0), 0x45519c88u) << std::hex << PlaneCrc("c", 0);
    // The normalisation maps the range onto base .. (top - base) x span / span.
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 64 * 64; ++i) {
        low = std::fmin(low, At("a", 0, i));
        high = std::fmax(high, At("a", 0, i));
    }
    EXPECT_NEAR(low, 0.0f, 1e-6f);
    EXPECT_NEAR(high, 1.0f, 1e-5f);
}

TEST_F(cFractalTerrainTest, MeshHeightsAverageAWrappedWindow) {
    // Heights that tell every cell apart: h = row x 256 + column, small enough to sum exactly.
    Terrain("GenerateHeightMap heightmap 256 0 0 0 0.5 1");
    float* h = Map("heightmap")->GetPlane(0);
    for (int i = 0; i < 256 * 256; ++i) {
        h[i] = float((i / 256) % 7 + 3 * (i % 256 % 5)) + float(i % 3) * 0.25f;
    }
    Terrain("ComputeMeshHeightMap meshheightmap heightmap 64");
    cTexture* mesh = Map("meshheightmap");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetWidth(), 64);
    EXPECT_EQ(mesh->GetFormat(), cTexture::FORMAT_ARGB32);
    for (int j : {0, 1, 31, 63}) {
        for (int i : {0, 2, 40, 63}) {
            double sum = 0.0;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    const int row = (j * 4 + dy + 256) % 256;
                    const int column = (i * 4 + dx + 256) % 256;
                    sum += h[row * 256 + column];
                }
            }
            EXPECT_NEAR(mesh->GetPlane(0)[j * 64 + i], sum / 25.0, 1e-4) << j << "," << i;
        }
    }
}

TEST_F(cFractalTerrainTest, LightColourAndFinalMaps) {
    SmallChain();
    cTexture* normals = Map("normalmap");
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->GetType(), cTexture::TYPE_NORMAL);
    for (int i = 0; i < 16 * 16; ++i) {
        const float x = normals->GetPlane(1)[i], y = normals->GetPlane(2)[i], z = normals->GetPlane(3)[i];
        ASSERT_NEAR(x * x + y * y + z * z, 1.0f, 1e-5f) << i;
        ASSERT_GT(z, 0.0f);
        ASSERT_EQ(normals->GetPlane(0)[i], 1.0f);
    }
    // Light straight down the z axis: I = z x 255 / 256 in every channel.
    for (int i = 0; i < 16 * 16; ++i) {
        ASSERT_NEAR(At("lightmap", 1, i), normals->GetPlane(3)[i] * 255.0f / 256.0f, 1e-6f);
    }
    // The final map is colour times light with the initial curves.
    for (int i = 0; i < 16 * 16; ++i) {
        for (int p = 1; p <= 3; ++p) {
            ASSERT_NEAR(At("finalmap", p, i), At("colormap", p, i) * At("lightmap", p, i), 1e-6f) << i;
        }
        ASSERT_EQ(At("finalmap", 0, i), At("colormap", 0, i));
    }
    // A zero direction: no light at all, alpha 1.
    Terrain("ComputeLightMap dark normalmap 0 0 0 FFFFFFFF 1 0");
    for (int i = 0; i < 16 * 16; ++i) {
        for (int p = 1; p <= 3; ++p) {
            ASSERT_EQ(At("dark", p, i), 0.0f);
        }
        ASSERT_EQ(At("dark", 0, i), 1.0f);
    }
    // Added light goes onto what is there; a red light leaves green and blue alone.
    Terrain("ComputeLightMap dark normalmap 0 0 1 FFFF0000 2 1");
    EXPECT_NEAR(At("dark", 1, 5), 2.0f * normals->GetPlane(3)[5] * 255.0f / 256.0f, 1e-5f);
    EXPECT_EQ(At("dark", 2, 5), 0.0f);
    // The gradient runs black to white over the heights.
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 16 * 16; ++i) {
        lowest = std::fmin(lowest, At("colormap", 1, i));
        highest = std::fmax(highest, At("colormap", 1, i));
    }
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_EQ(highest, 255.0f / 256.0f);
}

struct MissingCase {
    const char* line;
    const char* warning;
};

TEST_F(cFractalTerrainTest, MissingMapsWarnAndChangeNothing) {
    SmallChain();
    const auto before = Snapshot();
    const MissingCase cases[] = {
        {"NormalizeHeightMap nope 0 1 1", "Warning: HeightMap 'nope' not found! "},
        {"ComputeMeshHeightMap meshheightmap nope 4", "Warning: HeightMap 'nope' not found! "},
        {"ComputeHeightColorMap colormap nope", "Warning: HeightMap 'nope' not found! "},
        {"ComputeNormalMap normalmap nope meshheightmap", "Warning: HeightMap 'nope' not found! "},
        {"ComputeNormalMap normalmap heightmap nope", "Warning: MeshHeightMap 'nope' not found! "},
        {"ComputeLightMap lightmap nope", "Warning: NormalMap 'nope' not found! "},
        {"ComputeFinalMap finalmap nope lightmap", "Warning: ColorMap 'nope' not found! "},
        {"ComputeFinalMap finalmap colormap nope", "Warning: LightMap 'nope' not found! "},
        {"ComputeLightMap fresh nope", "Warning: NormalMap 'nope' not found! "},
    };
    for (const MissingCase& c : cases) {
        log.Clear();
        Terrain(c.line);
        EXPECT_EQ(CountLogged(c.warning), 1) << c.line;
        EXPECT_EQ(Snapshot(), before) << c.line;
    }
    EXPECT_EQ(Map("fresh"), nullptr);
}

TEST_F(cFractalTerrainTest, DegenerateArgumentsChangeNothing) {
    SmallChain();
    Terrain("GenerateHeightMap flat 8 1 0.5 0.5 0.5 1");
    manager->CreateTexture("wide", 32, 32, cTexture::FORMAT_ARGB32, cTexture::TYPE_MIPMAPPED, true);
    manager->CreateTexture("letter", 16, 16, cTexture::FORMAT_A8, cTexture::TYPE_MIPMAPPED, true);
    const auto before = Snapshot();
    const char* lines[] = {
        "GenerateHeightMap heightmap 0 1 0 1 0.5 1",        // size 0
        "GenerateHeightMap heightmap -4 1 0 1 0.5 1",       // N <= 0
        "GenerateHeightMap heightmap 4097 1 0 1 0.5 1",     // beyond the heap's reach
        "ComputeMeshHeightMap meshheightmap heightmap 0",   // mesh size 0
        "ComputeMeshHeightMap meshheightmap heightmap 32",  // wider than its height map
        "ComputeNormalMap normalmap heightmap wide",        // s = 0
        "NormalizeHeightMap flat 0 1 2",                    // max = min
        "ComputeHeightColorMap colormap flat",              // max = min
        "ComputeFinalMap finalmap colormap wide",           // two sizes
        "ComputeLightMap lightmap letter",                  // no normal channels
        "ComputeMeshHeightMap heightmap heightmap 4",       // would rebuild its own source
    };
    for (const char* line : lines) {
        log.Clear();
        Terrain(line);
        EXPECT_EQ(Snapshot(), before) << line;
        if (std::string(line).find("NormalizeHeightMap") == std::string::npos) {
            EXPECT_EQ(CountLogged("Warning: "), 1) << line;
        }
        if (std::string(line).find("ComputeFinalMap") == 0) {
            EXPECT_TRUE(Logged("ColorMap 'colormap' (16) and LightMap 'wide' (32) differ in size! "));
        }
    }
}

TEST_F(cFractalTerrainTest, ReusedTextureWithoutPlanesIsReadFirst) {
    manager->CreateTexture("heightmap", 8, 8, cTexture::FORMAT_A8, cTexture::TYPE_MIPMAPPED, false);
    Terrain("GenerateHeightMap heightmap 8 5 0 1 0.5 1");
    cTexture* map = Map("heightmap");
    ASSERT_TRUE(map->HasChannelData());
    EXPECT_NE(map->GetPlane(0)[0], map->GetPlane(0)[9]);
    // A size that is not a power of two reads only defined cells and repeats.
    Terrain("GenerateHeightMap odd 12 5 0 1 0.5 2");
    Terrain("GenerateHeightMap odd2 12 5 0 1 0.5 2");
    for (int i = 0; i < 144; ++i) {
        ASSERT_TRUE(std::isfinite(At("odd", 0, i)));
        ASSERT_EQ(At("odd", 0, i), At("odd2", 0, i));
    }
}

}  // namespace
