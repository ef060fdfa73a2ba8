// The terrain generator: diamond-square height maps, mesh heights, normals, light, colour and the
// final map, each on the channel planes of named textures.
#include "render/cFractalTerrain.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/MathUtil.h"
#include "base/cRandom.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cInterpreter.h"
#include "render/cTexture.h"

namespace {

// Turns a colour byte into a plane value: 128 gives 0.5 and 255 gives 0.99609375, so a full byte
// stays just below 1.
constexpr float BYTE_SCALE = 1.0f / 256.0f;

const cString& TextOf(const cCommand* command, int index) {
    // Commands may be short: a missing argument yields this text here and 0 in FloatOf. It is
    // static because a reference is returned and must outlive the call.
    static const cString empty;
    return index < command->GetArgumentCount() ? command->GetArgument(index)->GetText() : empty;
}

float FloatOf(const cCommand* command, int index) {
    return index < command->GetArgumentCount() ? command->GetArgument(index)->GetFloat() : 0.0f;
}

// Index of a cell in a wrapping grid of size n.
inline size_t Cell(int row, int column, int n) {
    // C++ keeps the sign of the dividend in %, so a negative remainder is lifted by n. With n =
    // 64, row -1 becomes 63 and row 64 becomes 0, which makes the maps tile at their edges.
    row %= n;
    column %= n;
    row += row < 0 ? n : 0;
    column += column < 0 ? n : 0;
    return size_t(row) * size_t(n) + size_t(column);
}

// The normal of a grid of spacing d from the height differences across a cell, scaled to length 1.
void GridNormal(float gx, float gy, float d, float out[3]) {
    // The cross product of the grid tangents (2d, 0, gx) and (0, 2d, gy), where gx and gy span two
    // cells. A flat spot gives (0, 0, 1); d = 0.25, gx = 0.5, gy = 0 gives (-0.25, 0, 0.25),
    // scaled to about (-0.707, 0, 0.707).
    const float x = -2.0f * d * gx;
    const float y = -2.0f * d * gy;
    const float z = 4.0f * d * d;
    const float length = std::sqrt(x * x + y * y + z * z);
    const float scale = length > 0.0f ? 1.0f / length : 0.0f;
    out[0] = x * scale;
    out[1] = y * scale;
    out[2] = z * scale;
}

void Normalize3(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

// Needs a count of at least 1, as values[0] is read first; callers take the count from a FindMap
// width, which is 1 or more.
void MinMax(const float* values, size_t count, float& low, float& high) {
    low = values[0];
    high = values[0];
    for (size_t i = 1; i < count; ++i) {
        low = values[i] < low ? values[i] : low;
        high = values[i] > high ? values[i] : high;
    }
}

}  // namespace

cFractalTerrain::cFractalTerrain() {
    // type is set before RegisterCommands, which asks the interpreter about this very type.
    type = "FRACTALTERRAIN";
    className = "FractalTerrain";
    SetName("FractalTerrain");
    modulation.AddValue(0.0f, 0.0f);
    modulation.AddValue(5.0f, 5.0f);
    // The three are members of this object yet also hang in its child list, so the destructor has
    // to take them out again.
    modulation.AttachToParent("Modulation", this);
    burn.AttachToParent("Burn", this);
    gradient.AttachToParent("Gradient", this);
    RegisterCommands();
}

// Member destructors run after this body, and the base destructor after them. Taking the three out
// of the child list keeps the base from meeting destroyed members, and clearing their parent keeps
// their own destructors from reaching back into this object.
cFractalTerrain::~cFractalTerrain() {
    RemoveChild(&modulation);
    RemoveChild(&burn);
    RemoveChild(&gradient);
    modulation.SetParent(nullptr);
    burn.SetParent(nullptr);
    gradient.SetParent(nullptr);
}

cTextureGenerator* cFractalTerrain::CreateInstance(const cString& instanceName) {
    cFractalTerrain* generator = NEW cFractalTerrain();
    // Replaces the default name from the constructor. No pointer is kept here; the caller receives
    // the new object.
    generator->SetName(instanceName);
    return generator;
}

void cFractalTerrain::RegisterCommands() {
    // Commands belong to the type, not the instance: the first generator registers them and later
    // ones find them present. Without an interpreter nothing is registered.
    if (!gInterpreter || gInterpreter->HasModuleCommands(type)) {
        return;
    }
    // The values in each text stand in the order in which ExecuteCommand reads them by index, so a
    // change of arguments has to be made in both places.
    gInterpreter->AddCommand(this, CMD_GENERATE_HEIGHT_MAP,
                             "GenerateHeightMap heightmap 256 0 0.5 0.5 0.5 2.0");
    gInterpreter->AddCommand(this, CMD_COMPUTE_MESH_HEIGHT_MAP,
                             "ComputeMeshHeightMap meshheightmap heightmap 64");
    gInterpreter->AddCommand(this, CMD_NORMALIZE_HEIGHT_MAP, "NormalizeHeightMap heightmap 0.5 0.5 1.0");
    gInterpreter->AddCommand(this, CMD_COMPUTE_NORMAL_MAP,
                             "ComputeNormalMap normalmap heightmap meshheightmap");
    gInterpreter->AddCommand(this, CMD_COMPUTE_LIGHT_MAP,
                             "ComputeLightMap lightmap normalmap 1.0 1.0 1.0 FFFFFFFF 1.0 0");
    gInterpreter->AddCommand(this, CMD_COMPUTE_HEIGHT_COLOR_MAP, "ComputeHeightColorMap colormap heightmap");
    gInterpreter->AddCommand(this, CMD_COMPUTE_FINAL_MAP, "ComputeFinalMap finalmap colormap lightmap");
}

// Decodes the arguments by position. Missing numbers read as 0, so GenerateHeightMap without a
// size is refused by CheckSize, and NormalizeHeightMap without an exponent uses exponent 0, which
// leaves the map unchanged.
void cFractalTerrain::ExecuteCommand(cCommand* command) {
    const cString& a0 = TextOf(command, 0);
    switch (command->GetId()) {
        case CMD_GENERATE_HEIGHT_MAP:
            GenerateHeightMap(a0, TruncateToInt(FloatOf(command, 1)),
                              uint32_t(TruncateToInt(FloatOf(command, 2))), FloatOf(command, 3),
                              FloatOf(command, 4), FloatOf(command, 5), FloatOf(command, 6));
            break;
        case CMD_COMPUTE_MESH_HEIGHT_MAP:
            ComputeMeshHeightMap(a0, TextOf(command, 1), TruncateToInt(FloatOf(command, 2)));
            break;
        case CMD_NORMALIZE_HEIGHT_MAP:
            NormalizeHeightMap(a0, FloatOf(command, 1), FloatOf(command, 2), FloatOf(command, 3));
            break;
        case CMD_COMPUTE_NORMAL_MAP:
            ComputeNormalMap(a0, TextOf(command, 1), TextOf(command, 2));
            break;
        case CMD_COMPUTE_LIGHT_MAP: {
            float direction[3] = {FloatOf(command, 2), FloatOf(command, 3), FloatOf(command, 4)};
            Normalize3(direction);  // the zero vector stays zero
            // Read as an integer, since a float has 24 significant bits and cannot hold every
            // 32-bit colour. A missing colour is 0, which makes the light term 0.
            const uint32_t color =
                command->GetArgumentCount() > 5 ? uint32_t(command->GetArgument(5)->GetInt()) : 0u;
            ComputeLightMap(a0, TextOf(command, 1), direction, color, FloatOf(command, 6),
                            FloatOf(command, 7) != 0.0f);
            break;
        }
        case CMD_COMPUTE_HEIGHT_COLOR_MAP:
            ComputeHeightColorMap(a0, TextOf(command, 1));
            break;
        case CMD_COMPUTE_FINAL_MAP:
            ComputeFinalMap(a0, TextOf(command, 1), TextOf(command, 2));
            break;
        default:
            break;
    }
}

// ---- Checks ----------------------------------------------------------------------------------

cTexture* cFractalTerrain::FindMap(const cString& mapName, const char* label, bool needsColor) {
    // The maps to be read are fetched through here: on failure the reason is logged and null
    // returned, and the callers stop before they prepare a destination.
    cTexture* map = FindTexture(mapName);
    if (!map) {
        Log(cString(label) + " '" + mapName + "' not found! ", LOG_MISSING);
        return nullptr;
    }
    const int width = map->GetWidth();
    // Only the first width x width texels are used, so a map taller than wide passes, while a
    // wider one lacks the rows.
    if (width <= 0 || width > MAX_SIZE || map->GetHeight() < width) {
        Log(cString(label) + " '" + mapName + "' is not a square map of 1 to " + cString(MAX_SIZE, 0) +
                " texels! ",
            LOG_MISSING);
        return nullptr;
    }
    if (needsColor && map->GetFormat() == cTexture::FORMAT_A8) {
        Log(cString(label) + " '" + mapName + "' has no colour channels! ", LOG_MISSING);
        return nullptr;
    }
    // Planes are created before they are filled. A map that has them already is not read again, so
    // float values left by an earlier step are used as they are.
    if (!map->HasChannelData()) {
        map->CreateChannelData();
        map->ReadChannels();
    }
    return map;
}

// The lower bound matters as much as the upper: a size of 0 would reach the divisions by m in
// ComputeMeshHeightMap.
bool cFractalTerrain::CheckSize(const cString& mapName, int size) {
    if (size >= 1 && size <= MAX_SIZE) {
        return true;
    }
    Log("Size " + cString(size, 0) + " of '" + mapName + "' is outside 1 to " + cString(MAX_SIZE, 0) + "! ",
        LOG_MISSING);
    return false;
}

bool cFractalTerrain::CheckMeshWidth(const cString& meshName, int meshSize, const cString& mapName,
                                     int size) {
    // Guarantees that n / m is at least 1. With a wider mesh the step s in ComputeNormalMap would
    // be 0 and then be divided by.
    if (meshSize <= size) {
        return true;
    }
    Log("MeshHeightMap '" + meshName + "' (" + cString(meshSize, 0) + ") is wider than HeightMap '" +
            mapName + "' (" + cString(size, 0) + ")! ",
        LOG_MISSING);
    return false;
}

bool cFractalTerrain::CheckDestination(const cString& destName, int size, int format, int textureType,
                                       const cTexture* source) {
    // A destination that is also a source passes only if its size, format and type already match,
    // because a rebuild would disturb the planes the caller is about to read. Different names pass
    // at once.
    if (source->GetName() != destName ||
        (source->GetWidth() == size && source->GetHeight() == size && source->GetFormat() == format &&
         source->GetType() == textureType)) {
        return true;
    }
    Log("'" + destName + "' cannot be rebuilt while it is read! ", LOG_MISSING);
    return false;
}

// ---- Height maps -----------------------------------------------------------------------------

void cFractalTerrain::GenerateHeightMap(const cString& mapName, int n, uint32_t seed, float base, float top,
                                        float roughness, float exponent) {
    if (!CheckSize(mapName, n)) {
        return;
    }
    cTexture* map = PrepareTexture(mapName, n, cTexture::FORMAT_A8, cTexture::TYPE_MIPMAPPED);
    if (!map) {
        return;
    }
    float* h = map->GetPlane(cTexture::CHANNEL_A);
    // All noise comes from this one generator, so a seed repeats its map only while the order of
    // the loops and draws below stays the same.
    cRandom random(seed);
    // One set cell is enough to start from: in the first pass, with n a power of two, all four
    // corners of the single square wrap to cell 0.
    h[0] = base;
    float range = top - base;
    // A neighbour moves halfway toward the new point, plus noise.
    auto pull = [&](size_t at, float point) {
        // range is captured by reference, so the noise follows the current pass. Without noise a
        // height of 0.2 pulled by a point of 0.6 becomes 0.4.
        h[at] += (point - h[at]) * 0.5f + random.FloatRange(-range / 4.0f, range / 4.0f);
    };
    // Each pass halves the grid: n = 256 takes 8 passes, with steps 256, 128 and so on down to 2.
    // The square step must come first, as its centres are neighbours that the diamond step reads.
    for (int step = n; step > 1; step /= 2) {
        const int half = step / 2;
        // Square step: the centre of every square of corners.
        for (int c = half; c < n; c += step) {
            for (int r = half; r < n; r += step) {
                const size_t corners[4] = {Cell(r - half, c - half, n), Cell(r + half, c - half, n),
                                           Cell(r - half, c + half, n), Cell(r + half, c + half, n)};
                const float centre = (h[corners[0]] + h[corners[1]] + h[corners[2]] + h[corners[3]]) / 4.0f +
                                     random.FloatRange(-range / 2.0f, range / 2.0f);
                h[Cell(r, c, n)] = centre;
                for (size_t corner : corners) {
                    pull(corner, centre);
                }
            }
        }
        // Diamond step: the points between the corners.
        for (int a = 0; a < n; a += half) {
            // Alternate columns start half a step apart: with step 4 and half 2, column 0 takes
            // rows 2, 6 and column 2 takes rows 0, 4, so corners and centres are skipped.
            for (int b = a % step == 0 ? half : 0; b < n; b += step) {
                const size_t neighbours[4] = {Cell(b, a - half, n), Cell(b, a + half, n),
                                              Cell(b - half, a, n), Cell(b + half, a, n)};
                const float point =
                    (h[neighbours[0]] + h[neighbours[1]] + h[neighbours[2]] + h[neighbours[3]]) / 4.0f +
                    random.FloatRange(-range / 2.0f, range / 2.0f);
                h[Cell(b, a, n)] = point;
                for (size_t neighbour : neighbours) {
                    pull(neighbour, point);
                }
            }
        }
        // Roughness scales the noise per pass: from a range of 1, a roughness of 0.5 gives 0.5,
        // then 0.25; a value of 1 keeps fine detail as strong as the large shapes.
        range *= roughness;
    }
    NormalizeHeightMap(mapName, base, top, exponent);
}

void cFractalTerrain::NormalizeHeightMap(const cString& mapName, float base, float top, float exponent) {
    cTexture* map = FindMap(mapName, "HeightMap", false);
    if (!map) {
        return;
    }
    float* h = map->GetPlane(cTexture::CHANNEL_A);
    const size_t count = size_t(map->GetWidth()) * size_t(map->GetWidth());
    float low, high;
    MinMax(h, count, low, high);
    // Written as a negation so that NaN bounds return too; a flat map would otherwise make high -
    // low a zero divisor below.
    if (!(high > low)) {
        return;  // a flat map stays as it is
    }
    if (exponent != 1.0f) {
        // Measured before anything is written, so that a map the exponent would flatten stays too.
        const float oldLow = low;
        float newLow = 0.0f, newHigh = 0.0f;
        // This pass only measures. oldLow is the minimum, so pow never gets a negative base:
        // bounds 1 and 3 with exponent 2 become 1 + 0 = 1 and 1 + 4 = 5. Exponent 0 turns every
        // cell into oldLow + 1, which the test below rejects as flat.
        for (size_t i = 0; i < count; ++i) {
            const float v = oldLow + std::pow(h[i] - oldLow, exponent);
            newLow = i == 0 || v < newLow ? v : newLow;
            newHigh = i == 0 || v > newHigh ? v : newHigh;
        }
        if (!(newHigh > newLow)) {
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            h[i] = oldLow + std::pow(h[i] - oldLow, exponent);
        }
        low = newLow;
        high = newHigh;
    }
    const float shift = base - low;
    const float scale = (top - base) / (high - low);
    for (size_t i = 0; i < count; ++i) {
        h[i] = (h[i] + shift) * scale;
    }
    map->MarkDirty();
}

void cFractalTerrain::ComputeMeshHeightMap(const cString& destName, const cString& heightMapName, int m) {
    cTexture* source = FindMap(heightMapName, "HeightMap", false);
    if (!source || !CheckSize(destName, m)) {
        return;
    }
    const int n = source->GetWidth();
    if (!CheckMeshWidth(destName, m, heightMapName, n)) {
        return;
    }
    if (!CheckDestination(destName, m, cTexture::FORMAT_ARGB32, cTexture::TYPE_MIPMAPPED, source)) {
        return;
    }
    cTexture* dest = PrepareTexture(destName, m, cTexture::FORMAT_ARGB32, cTexture::TYPE_MIPMAPPED);
    if (!dest) {
        return;
    }
    const float* h = source->GetPlane(cTexture::CHANNEL_A);
    float* out = dest->GetPlane(cTexture::CHANNEL_A);
    // Half width of the averaged box. n = 256 and m = 64 give r = 2, a box of 5 x 5 = 25 cells, so
    // boxes 4 cells apart share one row or column; n = m gives r = 0 and a plain copy.
    const int r = (n / m) / 2;
    const float cells = float((2 * r + 1) * (2 * r + 1));
    for (int j = 0; j < m; ++j) {
        // Widened to 64 bits so that j * n cannot overflow. For n = 256 and m = 64, j = 63 samples
        // row 252.
        const int row = int(int64_t(j) * n / m);
        for (int i = 0; i < m; ++i) {
            const int column = int(int64_t(i) * n / m);
            float sum = 0.0f;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    // Cell wraps, so boxes at the border take heights from the opposite edge.
                    sum += h[Cell(row + dy, column + dx, n)];
                }
            }
            out[size_t(j) * size_t(m) + size_t(i)] = sum / cells;
        }
    }
}

// ---- Normals and light -----------------------------------------------------------------------

void cFractalTerrain::ComputeNormalMap(const cString& destName, const cString& heightMapName,
                                       const cString& meshHeightMapName) {
    cTexture* heights = FindMap(heightMapName, "HeightMap", false);
    if (!heights) {
        return;
    }
    cTexture* mesh = FindMap(meshHeightMapName, "MeshHeightMap", false);
    if (!mesh) {
        return;
    }
    const int n = heights->GetWidth();
    const int m = mesh->GetWidth();
    if (!CheckMeshWidth(meshHeightMapName, m, heightMapName, n)) {
        return;
    }
    if (!CheckDestination(destName, n, cTexture::FORMAT_ARGB32, cTexture::TYPE_NORMAL, heights) ||
        !CheckDestination(destName, n, cTexture::FORMAT_ARGB32, cTexture::TYPE_NORMAL, mesh)) {
        return;
    }
    cTexture* dest = PrepareTexture(destName, n, cTexture::FORMAT_ARGB32, cTexture::TYPE_NORMAL);
    if (!dest) {
        return;
    }
    // Distance in texels between two coarse samples, 4 for n = 256 and m = 64; CheckMeshWidth has
    // made sure it is at least 1.
    const int s = n / m;
    const size_t count = size_t(n) * size_t(n);
    const float* h = heights->GetPlane(cTexture::CHANNEL_A);
    const float* mh = mesh->GetPlane(cTexture::CHANNEL_A);
    float* out[3] = {dest->GetPlane(cTexture::CHANNEL_R), dest->GetPlane(cTexture::CHANNEL_G),
                     dest->GetPlane(cTexture::CHANNEL_B)};
    // Coarse normals at the sample cells.
    for (int y = 0; y < m; ++y) {
        for (int x = 0; x < m; ++x) {
            float normal[3];
            // Central differences over the wrapped mesh. The whole map counts as one unit wide, so
            // the spacing is 1 / m here and 1 / n for the full height map below.
            GridNormal(mh[Cell(y, x + 1, m)] - mh[Cell(y, x - 1, m)],
                       mh[Cell(y + 1, x, m)] - mh[Cell(y - 1, x, m)], 1.0f / float(m), normal);
            const size_t at = size_t(y * s) * size_t(n) + size_t(x * s);
            for (int k = 0; k < 3; ++k) {
                out[k][at] = normal[k];
            }
        }
    }
    // Spread bilinearly from copies of the sample cells, so that every cell reads the samples as written.
    std::vector<float> samples(count * 3);
    // Whole planes are copied, one behind another, so a sample keeps its texel index and plane k
    // starts at count * k.
    for (int k = 0; k < 3; ++k) {
        std::memcpy(samples.data() + count * size_t(k), out[k], count * sizeof(float));
    }
    // The four weights of a cell add up to s * s, since wx0 + wx1 and wy0 + wy1 are both s;
    // dividing by it gives a weighted mean.
    const float area = float(s) * float(s);
    for (int y = 0; y < n; ++y) {
        const int y0 = (y / s) * s;
        const int y1 = (y0 + s) % n;
        const float wy0 = float(y - y0);
        const float wy1 = float(y0 + s - y);
        for (int x = 0; x < n; ++x) {
            const int x0 = (x / s) * s;
            const int x1 = (x0 + s) % n;
            // The distance from x0 weighs the sample at x1, and the reverse. With s = 4 and x = 5,
            // x0 is 4, x1 is 8, wx0 = 1 and wx1 = 3, so the nearer sample at x0 counts three
            // quarters.
            const float wx0 = float(x - x0);
            const float wx1 = float(x0 + s - x);
            const size_t at = size_t(y) * size_t(n) + size_t(x);
            for (int k = 0; k < 3; ++k) {
                const float* p = samples.data() + count * size_t(k);
                const float value = wx0 * wy0 * p[size_t(y1) * n + x1] + wx1 * wy0 * p[size_t(y1) * n + x0] +
                                    wx1 * wy1 * p[size_t(y0) * n + x0] + wx0 * wy1 * p[size_t(y0) * n + x1];
                out[k][at] = value / area;
            }
        }
    }
    // Fine detail from the full height map.
    float* alpha = dest->GetPlane(cTexture::CHANNEL_A);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const size_t at = size_t(y) * size_t(n) + size_t(x);
            float normal[3];
            GridNormal(h[Cell(y, x + 1, n)] - h[Cell(y, x - 1, n)],
                       h[Cell(y + 1, x, n)] - h[Cell(y - 1, x, n)], 1.0f / float(n), normal);
            // Coarse and fine normal are summed and scaled to length 1: (0, 0, 1) plus (0.6, 0,
            // 0.8) is (0.6, 0, 1.8), which becomes about (0.316, 0, 0.949).
            for (int k = 0; k < 3; ++k) {
                normal[k] += out[k][at];
            }
            Normalize3(normal);
            for (int k = 0; k < 3; ++k) {
                out[k][at] = normal[k];
            }
            alpha[at] = 1.0f;
        }
    }
}

void cFractalTerrain::ComputeLightMap(const cString& destName, const cString& normalMapName,
                                      const float direction[3], uint32_t color, float intensity, bool add) {
    // Colour channels are required because the normal's x, y and z are read from the planes R, G
    // and B.
    cTexture* normals = FindMap(normalMapName, "NormalMap", true);
    if (!normals) {
        return;
    }
    const int n = normals->GetWidth();
    if (!CheckDestination(destName, n, cTexture::FORMAT_ARGB32, cTexture::TYPE_MIPMAPPED, normals)) {
        return;
    }
    cTexture* dest = PrepareTexture(destName, n, cTexture::FORMAT_ARGB32, cTexture::TYPE_MIPMAPPED);
    if (!dest) {
        return;
    }
    // The directional light's colour bytes in the order R, G, B.
    const float bytes[3] = {float((color >> 16) & 0xFF), float((color >> 8) & 0xFF), float(color & 0xFF)};
    const size_t count = size_t(n) * size_t(n);
    const float* normal[3] = {normals->GetPlane(cTexture::CHANNEL_R), normals->GetPlane(cTexture::CHANNEL_G),
                              normals->GetPlane(cTexture::CHANNEL_B)};
    float* out[3] = {dest->GetPlane(cTexture::CHANNEL_R), dest->GetPlane(cTexture::CHANNEL_G),
                     dest->GetPlane(cTexture::CHANNEL_B)};
    float* alpha = dest->GetPlane(cTexture::CHANNEL_A);
    for (size_t i = 0; i < count; ++i) {
        const float dot =
            direction[0] * normal[0][i] + direction[1] * normal[1][i] + direction[2] * normal[2][i];
        // With a positive intensity, surfaces turned away from the light have a negative dot and
        // are held at 0, so they never subtract light when add is set.
        const float light = std::fmax(0.0f, dot * intensity);
        for (int k = 0; k < 3; ++k) {
            // A dot of 0.5 with intensity 1 and a colour byte of 128 gives 0.5 * 128 / 256 = 0.25.
            const float c = light * bytes[k] * BYTE_SCALE;
            // With add the term goes on top of what the plane holds. There is no upper limit here,
            // so values may exceed 1.
            out[k][i] = add ? out[k][i] + c : c;
        }
        alpha[i] = 1.0f;
    }
}

// ---- Colour ----------------------------------------------------------------------------------

void cFractalTerrain::ComputeHeightColorMap(const cString& destName, const cString& heightMapName) {
    cTexture* heights = FindMap(heightMapName, "HeightMap", false);
    if (!heights) {
        return;
    }
    const int n = heights->GetWidth();
    const size_t count = size_t(n) * size_t(n);
    const float* h = heights->GetPlane(cTexture::CHANNEL_A);
    float low, high;
    MinMax(h, count, low, high);
    // Tested before PrepareTexture, so a flat map, which has no span to divide by, leaves the
    // destination untouched.
    if (!(high > low)) {
        Log("HeightMap '" + heightMapName + "' is flat! ", LOG_MISSING);
        return;
    }
    if (!CheckDestination(destName, n, cTexture::FORMAT_ARGB32, cTexture::TYPE_MIPMAPPED, heights)) {
        return;
    }
    cTexture* dest = PrepareTexture(destName, n, cTexture::FORMAT_ARGB32, cTexture::TYPE_MIPMAPPED);
    if (!dest) {
        return;
    }
    float* out[4] = {dest->GetPlane(0), dest->GetPlane(1), dest->GetPlane(2), dest->GetPlane(3)};
    const float span = high - low;
    for (size_t i = 0; i < count; ++i) {
        // Heights are mapped to 0..1 for the lookup: with low 0.2 and high 0.6, a height of 0.3
        // asks for 0.25. h[i] is read before plane 0 is written, as the destination may be the
        // height map itself.
        const uint32_t argb = gradient.GetColor((h[i] - low) / span);
        // The colour is packed with alpha in the top byte. Plane 0 takes alpha and planes 1 to 3
        // red, green and blue, the order ComputeFinalMap relies on.
        out[0][i] = float(argb >> 24) * BYTE_SCALE;
        out[1][i] = float((argb >> 16) & 0xFF) * BYTE_SCALE;
        out[2][i] = float((argb >> 8) & 0xFF) * BYTE_SCALE;
        out[3][i] = float(argb & 0xFF) * BYTE_SCALE;
    }
}

void cFractalTerrain::ComputeFinalMap(const cString& destName, const cString& colorMapName,
                                      const cString& lightMapName) {
    cTexture* colors = FindMap(colorMapName, "ColorMap", true);
    if (!colors) {
        return;
    }
    cTexture* lights = FindMap(lightMapName, "LightMap", true);
    if (!lights) {
        return;
    }
    const int n = lights->GetWidth();
    // Both maps are read with the same index i, so equal widths are required; nothing is
    // resampled.
    if (colors->GetWidth() != n) {
        Log("ColorMap '" + colorMapName + "' (" + cString(colors->GetWidth(), 0) + ") and LightMap '" +
                lightMapName + "' (" + cString(n, 0) + ") differ in size! ",
            LOG_MISSING);
        return;
    }
    if (!CheckDestination(destName, n, cTexture::FORMAT_ARGB32, cTexture::TYPE_MIPMAPPED, colors) ||
        !CheckDestination(destName, n, cTexture::FORMAT_ARGB32, cTexture::TYPE_MIPMAPPED, lights)) {
        return;
    }
    cTexture* dest = PrepareTexture(destName, n, cTexture::FORMAT_ARGB32, cTexture::TYPE_MIPMAPPED);
    if (!dest) {
        return;
    }
    const size_t count = size_t(n) * size_t(n);
    for (size_t i = 0; i < count; ++i) {
        // The light is copied before the writes below, since the destination may be the light map
        // or the colour map itself.
        const float l[3] = {lights->GetPlane(1)[i], lights->GetPlane(2)[i], lights->GetPlane(3)[i]};
        // burn is looked up once by the mean of the three light channels and added equally to
        // each, while modulation is looked up per channel.
        const float amount = burn.GetValue((l[0] + l[1] + l[2]) / 3.0f);
        const float alpha = colors->GetPlane(0)[i];
        for (int k = 0; k < 3; ++k) {
            // With modulation giving 0.5, a colour of 0.6 and a burn amount of 0.1, the result is
            // 0.5 * 0.6 + 0.1 = 0.4.
            dest->GetPlane(k + 1)[i] = modulation.GetValue(l[k]) * colors->GetPlane(k + 1)[i] + amount;
        }
        // Alpha comes from the colour map alone; the light map's alpha plays no part.
        dest->GetPlane(0)[i] = alpha;
    }
}
