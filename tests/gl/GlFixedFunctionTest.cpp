// The fixed-function stages on GL, drawn through the offscreen driver on llvmpipe: the refused
// state values, the key, a table of expected pixels per family of built-in materials (worked out by
// hand from the lighting, stage and fog formulas), the texture transform, per-vertex lighting,
// the sphere map against a golden image, and the program cache.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_set>

#include "gl/BuiltInStates.h"
#include "gl/GlTestDevice.h"
#include "platform/GlStateKey.h"

using namespace plat;

namespace {

uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Position, normal, colour, coordinates: the models' lit format.
struct LitVertex {
    float x, y, z, nx, ny, nz;
    uint32_t color;
    float u, v;
};
const uint32_t LIT_FVF = GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;
const std::vector<uint16_t> QUAD = {0, 1, 2, 0, 2, 3};

// Perspective that puts the camera-space depth in w (near 1, far 1000), x and y scaled by k.
void Perspective(float k, float out[16]) {
    const float a = 1000.0f / 999.0f;
    const float matrix[16] = {k, 0, 0, 0, 0, k, 0, 0, 0, 0, a, 1, 0, 0, -a, 0};
    std::memcpy(out, matrix, sizeof matrix);
}

const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

template <typename Target>
void SetCamera(Target& state, float k) {
    float projection[16];
    Perspective(k, projection);
    state.SetTransform(GFX_TS_WORLD, IDENTITY);
    state.SetTransform(GFX_TS_VIEW, IDENTITY);
    state.SetTransform(GFX_TS_PROJECTION, projection);
}

GfxLight Directional(float dx, float dy, float dz, float diffuse, float specular) {
    GfxLight light;
    light.type = GFX_LIGHT_DIRECTIONAL;
    light.direction = {dx, dy, dz};
    light.diffuse = {diffuse, diffuse, diffuse, 1};
    light.specular = {specular, specular, specular, 1};
    light.range = 1000;
    return light;
}

// As the renderer makes them: range 300, attenuation (1, 0, 0.1 / reach).
GfxLight Point(float x, float y, float z, float diffuse, float specular, float reach) {
    GfxLight light;
    light.type = GFX_LIGHT_POINT;
    light.position = {x, y, z};
    light.diffuse = {diffuse, diffuse, diffuse, 1};
    light.specular = {specular, specular, specular, 1};
    light.range = 300;
    light.attenuation0 = 1;
    light.attenuation2 = 0.1f / reach;
    return light;
}

std::string Rgba(const std::vector<uint8_t>& p) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", p[0], p[1], p[2], p[3]);
    return text;
}

bool Near(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int tolerance) {
    for (int c = 0; c < 4; ++c) {
        if (std::abs(int(got[c]) - int(want[c])) > tolerance) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- The state setters and the key ----

TEST(GlFixedFunctionStateTest, RefusesValuesTheEngineNeverSends) {
    struct Case {
        const char* what;
        GfxResult (*call)(GlFixedFunctionState&);
    };
    const Case cases[] = {
        {"exp2 fog",
         [](GlFixedFunctionState& s) { return s.SetRenderState(GFX_RS_FOGTABLEMODE, GFX_FOG_EXP2); }},
        {"vertex fog",
         [](GlFixedFunctionState& s) { return s.SetRenderState(GFX_RS_FOGVERTEXMODE, GFX_FOG_LINEAR); }},
        {"diffuse from colour 2",
         [](GlFixedFunctionState& s) {
             return s.SetRenderState(GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_COLOR2);
         }},
        {"specular from the vertex",
         [](GlFixedFunctionState& s) {
             return s.SetRenderState(GFX_RS_SPECULARMATERIALSOURCE, GFX_MCS_COLOR1);
         }},
        {"no local viewer", [](GlFixedFunctionState& s) { return s.SetRenderState(GFX_RS_LOCALVIEWER, 0); }},
        {"renormalised normals",
         [](GlFixedFunctionState& s) { return s.SetRenderState(GFX_RS_NORMALIZENORMALS, 1); }},
        {"lighting 2", [](GlFixedFunctionState& s) { return s.SetRenderState(GFX_RS_LIGHTING, 2); }},
        {"alpha reference 256",
         [](GlFixedFunctionState& s) { return s.SetRenderState(GFX_RS_ALPHAREF, 256); }},
        {"a state of the device",
         [](GlFixedFunctionState& s) { return s.SetRenderState(GFX_RS_ZENABLE, 1); }},
        {"subtract",
         [](GlFixedFunctionState& s) {
             return s.SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SUBTRACT);
         }},
        {"select arg 2",
         [](GlFixedFunctionState& s) {
             return s.SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG2);
         }},
        {"specular argument",
         [](GlFixedFunctionState& s) {
             return s.SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_SPECULAR);
         }},
        {"complemented argument",
         [](GlFixedFunctionState& s) {
             return s.SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE | GFX_TA_COMPLEMENT);
         }},
        {"coordinate set 1",
         [](GlFixedFunctionState& s) { return s.SetTextureStageState(1, GFX_TSS_TEXCOORDINDEX, 1); }},
        {"reflection vector",
         [](GlFixedFunctionState& s) {
             return s.SetTextureStageState(0, GFX_TSS_TEXCOORDINDEX, GFX_TCI_CAMERASPACEREFLECTIONVECTOR);
         }},
        {"count 3",
         [](GlFixedFunctionState& s) {
             return s.SetTextureStageState(0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT3);
         }},
        {"projected",
         [](GlFixedFunctionState& s) {
             return s.SetTextureStageState(0, GFX_TSS_TEXTURETRANSFORMFLAGS,
                                           GFX_TTFF_COUNT2 | GFX_TTFF_PROJECTED);
         }},
        {"stage 8",
         [](GlFixedFunctionState& s) {
             return s.SetTextureStageState(8, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
         }},
        {"result argument",
         [](GlFixedFunctionState& s) { return s.SetTextureStageState(0, GFX_TSS_RESULTARG, GFX_TA_TEMP); }},
        {"spot light",
         [](GlFixedFunctionState& s) {
             GfxLight light;
             light.type = GFX_LIGHT_SPOT;
             return s.SetLight(0, light);
         }},
        {"light 8", [](GlFixedFunctionState& s) { return s.LightEnable(8, true); }},
        {"vertex specular", [](GlFixedFunctionState& s) { return s.SetFVF(GFX_FVF_XYZ | GFX_FVF_SPECULAR); }},
        {"no position", [](GlFixedFunctionState& s) { return s.SetFVF(GFX_FVF_DIFFUSE); }},
        {"view transform 1",
         [](GlFixedFunctionState& s) { return s.SetTransform(GfxTransform(1), IDENTITY); }},
    };
    for (const Case& c : cases) {
        GlFixedFunctionState state;
        GlStateKey before = GlStateKey::FromState(state);
        uint32_t version = state.GetVersions().key;
        EXPECT_EQ(c.call(state), GFX_ERR_INVALID_CALL) << c.what;
        EXPECT_EQ(state.GetVersions().key, version) << c.what;
        EXPECT_TRUE(GlStateKey::FromState(state) == before) << c.what;
    }
}

TEST(GlStateKeyTest, OnlyWhatChangesTheCodeIsInTheKey) {
    GlFixedFunctionState base;
    base.SetFVF(LIT_FVF);
    ApplyDeviceDefaults(base);
    ApplyBuiltIn(base, 1, 0x20202020);  // unlit
    base.SetStageTextured(0, true);
    base.SetStageTextured(1, true);

    // A stage that reads a texture it does not have ends the cascade, as DISABLE does.
    GlFixedFunctionState bare = base;
    bare.SetStageTextured(0, false);
    EXPECT_EQ(GlStateKey::FromState(bare).stageCount, 0);
    EXPECT_EQ(GlStateKey::FromState(base).stageCount, 1);

    // Unlit: lights, specular and the material sources change nothing.
    GlFixedFunctionState unlit = base;
    unlit.SetLight(0, Directional(0, 0, 1, 1, 1));
    unlit.LightEnable(0, true);
    unlit.SetRenderState(GFX_RS_SPECULARENABLE, 1);
    unlit.SetRenderState(GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_COLOR1);
    EXPECT_TRUE(GlStateKey::FromState(unlit) == GlStateKey::FromState(base));
    // Neither does a stage after the first disabled one, nor the second argument of SELECTARG1.
    GlFixedFunctionState later = base;
    later.SetTextureStageState(2, GFX_TSS_COLOROP, GFX_TOP_ADD);
    later.SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    GlFixedFunctionState other = later;
    other.SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_TFACTOR);
    EXPECT_TRUE(GlStateKey::FromState(later) == GlStateKey::FromState(other));
    EXPECT_EQ(GlStateKey::FromState(later).stageCount, 1);
    // CURRENT on stage 0 is the diffuse colour.
    GlFixedFunctionState current = base;
    current.SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_CURRENT);
    EXPECT_TRUE(GlStateKey::FromState(current) == GlStateKey::FromState(base));
    // Uniform values never change the key; the fog mode does once fog is on.
    GlFixedFunctionState values = base;
    values.SetRenderState(GFX_RS_TEXTUREFACTOR, 0x12345678);
    values.SetRenderState(GFX_RS_ALPHAREF, 0x80);
    values.SetRenderState(GFX_RS_FOGSTART, Bits(5));
    EXPECT_TRUE(GlStateKey::FromState(values) == GlStateKey::FromState(base));
    GlFixedFunctionState fog = base;
    fog.SetRenderState(GFX_RS_FOGENABLE, 1);
    EXPECT_FALSE(GlStateKey::FromState(fog) == GlStateKey::FromState(base));
    // Lit: the type of an enabled light changes the code, its colours do not.
    GlFixedFunctionState lit = base;
    lit.SetRenderState(GFX_RS_LIGHTING, 1);
    lit.SetLight(3, Point(0, 0, 0, 1, 1, 10));
    lit.LightEnable(3, true);
    GlFixedFunctionState brighter = lit;
    brighter.SetLight(3, Point(5, 0, 0, 0.5f, 1, 10));
    EXPECT_TRUE(GlStateKey::FromState(lit) == GlStateKey::FromState(brighter));
    GlFixedFunctionState directional = lit;
    directional.SetLight(3, Directional(0, 0, 1, 1, 1));
    EXPECT_FALSE(GlStateKey::FromState(lit) == GlStateKey::FromState(directional));
}

// ---- Drawing ----

class GlFixedFunctionDrawTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.IsReady()) << "no OpenGL 3.3 core context"; }

    // A texture of one texel on a stage.
    void Texel(uint32_t stage, uint32_t argb) { gl->SetTexture(stage, gl.MakeTexture(1, 1, {argb})); }

    GlTestDevice gl{8, 8};
};

enum Lights { NO_LIGHT, DIRECTIONAL, POINT_INSIDE, POINT_BEYOND };
enum FogKind { NO_FOG, LINEAR_FOG, EXP_FOG };

// Every row draws a quad with corners (+-1, +-1, 100) facing the camera (normal (0, 0, -1)) that
// fills the target, under renderer ambient 0x20202020 (D3DRS_AMBIENT = 0x20 x material ambient /
// 64), and reads its centre. Its four corners are lit alike, so the centre shows their colour.
//   DIRECTIONAL: direction (0, 0, 1), diffuse 0.5, specular 0.5: L = (0, 0, -1), N.L = 1;
//     H = normalize(normalize(-V) + L) with V = (1, 1, 100): N.H = 0.999975, ^100 = 0.99750.
//   POINT_INSIDE: at (0, 0, -50), diffuse 1, specular 0.25, range 300, attenuation (1, 0, 1/22500):
//     d = sqrt(22502) = 150.0067, N.L = 150 / d = 0.999956, att = 1 / (1 + d^2 / 22500) = 0.499978,
//     N.H = 0.999931, ^50 = 0.996534.
//   POINT_BEYOND: at (0, 0, -210): d = 310.003 > 300, no contribution.
//   LINEAR_FOG: start 50, end 150, colour 0xFF0000CC: f = (150 - 100) / 100 = 0.5.
//   EXP_FOG: density 0.01, colour 0xFF0000CC: f = e^-1 = 0.367879.
// Colours are byte / 255; material colours byte x 0.05. The target is cleared to 0x11223344.
struct Row {
    const char* what;
    int material;  // 1 to 32
    Lights lights;
    uint32_t vertex;      // ARGB
    uint32_t texel;       // stage 0
    uint32_t reflection;  // stage 1 (sphere map) when the material has one
    FogKind fog;
    std::vector<uint8_t> expected;  // R, G, B, A
};

const Row ROWS[] = {
    // Unlit MODULATE (1 to 6, 9 to 11, 13, 14; a script material keeps the same defaults):
    // vertex x texel.
    {"default",
     1,
     DIRECTIONAL,
     0x80FF8040,
     0xFF808080,
     0,
     NO_FOG,
     // r 1 x 128/255 = 128; g 128 x 128 / 255 = 64.25; b 64 x 128 / 255 = 32.1; a 128 x 1.
     {128, 64, 32, 128}},
    {"default, script colours",
     1,
     NO_LIGHT,
     0xFF102030,
     0xFF808080,
     0,
     NO_FOG,
     // 16, 32, 48 x 128 / 255 = 8.03, 16.06, 24.09.
     {8, 16, 24, 255}},
    {"default, linear fog",
     1,
     NO_LIGHT,
     0xFFFFFFFF,
     0xFF808080,
     0,
     LINEAR_FOG,
     // rgb 0.50196 x 0.5 + fog x 0.5: r g 64.0; b 64.0 + 0.8 x 0.5 x 255 = 166.0.
     {64, 64, 166, 255}},
    {"yblended, alpha at the reference passes",
     9,
     NO_LIGHT,
     0x40FFFFFF,
     0xFFFFFFFF,
     0,
     NO_FOG,
     // alpha 64 x 1 = 64 >= 0x40.
     {255, 255, 255, 64}},
    {"yblended, alpha below the reference is discarded",
     9,
     NO_LIGHT,
     0x3FFFFFFF,
     0xFFFFFFFF,
     0,
     NO_FOG,
     // 63 < 64: the cleared colour stays.
     {0x22, 0x33, 0x44, 0x11}},
    {"default, alpha 0 is discarded at reference 1",
     1,
     NO_LIGHT,
     0x00FFFFFF,
     0xFFFFFFFF,
     0,
     NO_FOG,
     {0x22, 0x33, 0x44, 0x11}},

    // Lit from the vertex colour, MODULATE2X (7, 8, 15 to 20): ambient and diffuse from COLOR1.
    {"lighted, no light",
     15,
     NO_LIGHT,
     0xFFFFFFFF,
     0xFFFFFFFF,
     0,
     NO_FOG,
     // ambient 0x20 x 0x30 / 64 = 24; 24/255 x 1 x 2 = 48.
     {48, 48, 48, 255}},
    {"lighted, directional, specular off",
     15,
     DIRECTIONAL,
     0xFF4080C0,
     0xFF808080,
     0,
     NO_FOG,
     // vertex x (24/255 + 0.5 x 1) = vertex x 0.594118: 0.149112, 0.298224, 0.447336;
     // x 2 x 0.50196: 38.17, 76.35, 114.52; the light's specular is not added.
     {38, 76, 115, 255}},
    {"lightedbright, point light inside range",
     18,
     POINT_INSIDE,
     0xFFFFFFFF,
     0xFF404040,
     0,
     NO_FOG,
     // ambient 32/255 = 0.12549 + 0.499978 x 0.999956 = 0.625446; x 2 x 0.25098 = 80.06.
     {80, 80, 80, 255}},
    {"lightedbright, point light beyond range",
     18,
     POINT_BEYOND,
     0xFFFFFFFF,
     0xFF404040,
     0,
     NO_FOG,
     // 0.12549 x 2 x 0.25098 = 16.06.
     {16, 16, 16, 255}},
    {"lightedbright_red, emissive",
     19,
     NO_LIGHT,
     0xFFFFFFFF,
     0xFF808080,
     0,
     NO_FOG,
     // emissive (4, 1, 0) x 0.05 = (0.2, 0.05, 0) + 0.12549; x 2 x 0.50196: 83.33, 44.93, 32.13.
     {83, 45, 32, 255}},

    // Lit with the diffuse from the material (32): diffuse 2 x 0.05 = 0.1, alpha 12.75 clamped to 1.
    {"blendedlightedambient, directional",
     32,
     DIRECTIONAL,
     0xFF808080,
     0xFFFFFFFF,
     0,
     NO_FOG,
     // ambient 0x20 x 0x90 / 64 = 72: 0.50196 x 72/255 + 0.1 x 0.5 = 0.191730; x 2 = 97.78.
     {98, 98, 98, 255}},

    // MODULATE4X with the texture factor's alpha (12): alpha = vertex alpha x TF alpha.
    {"yblendednotexture",
     12,
     NO_LIGHT,
     0xC0FFFFFF,
     0xFFFFFFFF,
     0,
     NO_FOG,
     // ambient 0x20 x 0x10 / 64 = 8: 8/255 x 4 = 32; alpha 192/255 x 128/255 = 96.38.
     {32, 32, 32, 96}},

    // MODULATE4X (21).
    {"blendedlightedbright, directional",
     21,
     DIRECTIONAL,
     0xFFFFFFFF,
     0xFF404040,
     0,
     NO_FOG,
     // ambient 16/255 + 0.5 = 0.562745; x 4 x 0.25098 = 144.06.
     {144, 144, 144, 255}},

    // The reflection stage on stage 1, sphere-mapped (a one-texel texture: any coordinates).
    {"a_metal_01: ADD, SELECTARG1",
     22,
     NO_LIGHT,
     0xFFFFFFFF,
     0xFF808080,
     0xFF204060,
     NO_FOG,
     // stage 0: 0.12549 x 0.50196 = 0.062991 (16.06); + (32, 64, 96): 48.06, 80.06, 112.06.
     {48, 80, 112, 255}},
    {"a_metal_02: BLENDFACTORALPHA, specular on",
     23,
     DIRECTIONAL,
     0xFFFFFFFF,
     0xFF808080,
     0xFF0000FF,
     NO_FOG,
     // (0.12549 + 0.5) x 2 x 0.50196 = 0.627943; TF a 176/255 = 0.690196: current x 0.690196 +
     // texel x 0.309804 = r g 0.433404, b 0.743208; + specular 0.8 x 0.5 x 0.99750 = 0.399:
     // r g 0.832404 = 212.26, b 1.14 saturated; alpha 1 x 0.69 + 1 x 0.31 = 1.
     {212, 212, 255, 255}},
    {"a_plastic_01: BLENDFACTORALPHA",
     24,
     DIRECTIONAL,
     0xFFFFFFFF,
     0xFF808080,
     0xFFFF0000,
     NO_FOG,
     // 0.627943 as above; TF a 208/255 = 0.815686: r 0.512205 + 0.184314 = 177.61; g b 130.61.
     {178, 131, 131, 255}},
    {"a_metal_03: MODULATE4X, point light with specular",
     25,
     POINT_INSIDE,
     0xFFFFFFFF,
     0xFF404040,
     0xFF404040,
     NO_FOG,
     // ambient 0x20 x 0x60 / 64 = 48: 0.188235 + 0.499956 = 0.688191; x 2 x 0.25098 = 0.345445;
     // x 4 x 0.25098 = 0.346800; + specular 1.6 x 0.25 x 0.499978 x 0.996534 = 0.199298:
     // 0.546098 = 139.26.
     {139, 139, 139, 255}},
    {"b_metal_03: alpha SELECTARG1",
     26,
     NO_LIGHT,
     0x80FFFFFF,
     0xFF808080,
     0xFF808080,
     NO_FOG,
     // 48/255 x 2 x 0.50196 = 0.188974; x 4 x 0.50196 = 96.75; alpha 128/255 x 1, then CURRENT.
     {97, 97, 97, 128}},
    {"a_glass_01: MODULATE2X, exponential fog",
     28,
     NO_LIGHT,
     0xFFFFFFFF,
     0xFF808080,
     0xFF808080,
     EXP_FOG,
     // 0.12549 x 2 x 0.50196 = 0.125982; x 2 x 0.50196 = 0.126476; fog f = 0.367879:
     // r g 0.046528 = 11.86; b 0.046528 + 0.632121 x 0.8 = 140.82.
     {12, 12, 141, 255}},
    {"x_glass_01: alpha MODULATE of DIFFUSE and TEXTURE",
     30,
     NO_LIGHT,
     0x80FFFFFF,
     0x80FFFFFF,
     0x80808080,
     NO_FOG,
     // rgb 0.12549 x 2 x 1 = 0.25098; x 2 x 0.50196 = 64.25; alpha: stage 0 128/255 x 128/255, then
     // stage 1 diffuse 128/255 x texel 128/255 = 64.25 (CURRENT would give 32).
     {64, 64, 64, 64}},
};

TEST_F(GlFixedFunctionDrawTest, BuiltInFamiliesGiveTheWorkedOutPixels) {
    GfxDevice& device = gl.Get();  // one device for all rows: each row's states replace the last row's
    ASSERT_EQ(device.SetFVF(LIT_FVF), GFX_OK);
    ApplyDeviceDefaults(device);
    SetCamera(device, 150);
    for (const Row& row : ROWS) {
        SCOPED_TRACE(row.what);
        ApplyBuiltIn(device, row.material, 0x20202020);
        for (uint32_t i = 0; i < GFX_MAX_LIGHTS; ++i) {
            device.LightEnable(i, false);
        }
        if (row.lights == DIRECTIONAL) {
            device.SetLight(0, Directional(0, 0, 1, 0.5f, 0.5f));
        } else if (row.lights != NO_LIGHT) {
            device.SetLight(0, Point(0, 0, row.lights == POINT_INSIDE ? -50.0f : -210.0f, 1, 0.25f, 2250));
        }
        device.LightEnable(0, row.lights != NO_LIGHT);
        device.SetRenderState(GFX_RS_FOGENABLE, row.fog != NO_FOG);
        device.SetRenderState(GFX_RS_FOGTABLEMODE, row.fog == EXP_FOG ? GFX_FOG_EXP : GFX_FOG_LINEAR);
        device.SetRenderState(GFX_RS_FOGSTART, Bits(50));
        device.SetRenderState(GFX_RS_FOGEND, Bits(150));
        device.SetRenderState(GFX_RS_FOGDENSITY, Bits(0.01f));
        device.SetRenderState(GFX_RS_FOGCOLOR, 0xFF0000CC);
        Texel(0, row.texel);
        Texel(1, row.reflection);

        const uint32_t c = row.vertex;
        LitVertex quad[4] = {{-1, 1, 100, 0, 0, -1, c, 0, 0},
                             {1, 1, 100, 0, 0, -1, c, 1, 0},
                             {1, -1, 100, 0, 0, -1, c, 1, 1},
                             {-1, -1, 100, 0, 0, -1, c, 0, 1}};
        device.Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0x11223344, 1.0f, 0);
        ASSERT_EQ(gl.Draw(quad, 4, sizeof(LitVertex), QUAD), GFX_OK);
        std::vector<uint8_t> pixel = gl.Pixel(4, 4);
        EXPECT_TRUE(Near(pixel, row.expected, 1)) << Rgba(pixel) << " expected " << Rgba(row.expected);
    }
}

TEST_F(GlFixedFunctionDrawTest, Count2TransformMovesTheCoordinatesByTheThirdRow) {
    GfxDevice& state = gl.Get();
    ASSERT_EQ(state.SetFVF(GFX_FVF_XYZ | GFX_FVF_TEX1), GFX_OK);
    state.SetRenderState(GFX_RS_LIGHTING, 0);
    state.SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    state.SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    // Two texels, red and blue, point-sampled and wrapped.
    state.SetTexture(0, gl.MakeTexture(2, 1, {0xFFFF0000, 0xFF0000FF}));
    state.SetSamplerState(0, GFX_SAMP_MAGFILTER, GFX_TEXF_POINT);
    state.SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_TEXF_POINT);
    state.SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_TADDRESS_WRAP);
    struct Vertex {
        float x, y, z, u, v;
    } quad[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {1, -1, 0.5f, 1, 1}, {-1, -1, 0.5f, 0, 1}};
    const std::vector<uint8_t> red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};

    // Pixel x samples u = (x + 0.5) / 8; with 0.5 added, the left half reads u in [0.5, 1) and the
    // right half wraps around into [0, 0.5).
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1};
    state.SetTransform(GFX_TS_TEXTURE0, matrix);
    state.SetTextureStageState(0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    state.Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
    ASSERT_EQ(gl.Draw(quad, 4, sizeof quad[0], QUAD), GFX_OK);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(gl.Pixel(x, 4), x < 4 ? blue : red) << "pixel " << x;
    }
    // DISABLE leaves the coordinates alone, whatever the matrix holds.
    state.SetTextureStageState(0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
    state.Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
    ASSERT_EQ(gl.Draw(quad, 4, sizeof quad[0], QUAD), GFX_OK);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(gl.Pixel(x, 4), x < 4 ? red : blue) << "pixel " << x;
    }
}

TEST_F(GlFixedFunctionDrawTest, LightingIsPerVertexNotPerPixel) {
    GfxDevice& state = gl.Get();
    ASSERT_EQ(state.SetFVF(GFX_FVF_XYZ | GFX_FVF_NORMAL), GFX_OK);
    SetCamera(state, 10);  // corners (+-10, +-10, 100) fill the target
    state.SetRenderState(GFX_RS_LIGHTING, 1);
    state.SetRenderState(GFX_RS_SPECULARENABLE, 1);
    state.SetRenderState(GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    state.SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    state.SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
    state.SetTextureStageState(0, GFX_TSS_ALPHAARG1, GFX_TA_DIFFUSE);
    GfxMaterial material;
    material.diffuse = {0.5f, 0.5f, 0.5f, 1};
    material.specular = {1, 1, 1, 1};
    material.power = 50;
    state.SetMaterial(material);
    // A point light 10 in front of the quad's centre: at the centre N.L = N.H = 1 and a per-pixel
    // highlight would be white. At every corner L = normalize(-10, -10, -10), N.L = 0.57735 and
    // N.H = 0.8536, ^50 = 0.0004: diffuse 0.5 x 0.57735 = 73.6, the same at all four.
    GfxLight light = Point(0, 0, 90, 1, 1, 1);
    light.attenuation2 = 0;
    state.SetLight(0, light);
    state.LightEnable(0, true);
    struct Vertex {
        float x, y, z, nx, ny, nz;
    } quad[4] = {{-10, 10, 100, 0, 0, -1},
                 {10, 10, 100, 0, 0, -1},
                 {10, -10, 100, 0, 0, -1},
                 {-10, -10, 100, 0, 0, -1}};
    state.Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
    ASSERT_EQ(gl.Draw(quad, 4, sizeof quad[0], QUAD), GFX_OK);
    const std::vector<uint8_t> corners = {74, 74, 74, 255};
    EXPECT_TRUE(Near(gl.Pixel(4, 4), corners, 1)) << Rgba(gl.Pixel(4, 4));
    EXPECT_TRUE(Near(gl.Pixel(0, 0), corners, 1)) << Rgba(gl.Pixel(0, 0));
    EXPECT_TRUE(Near(gl.Pixel(7, 7), corners, 1)) << Rgba(gl.Pixel(7, 7));
}

TEST_F(GlFixedFunctionDrawTest, TheBuiltInsBuildEachProgramOnceAndAnEqualFrameBuildsNone) {
    GfxDevice& device = gl.Get();
    // The same states on a state of its own give the keys the device should meet.
    GlFixedFunctionState mirror;
    mirror.SetStageTextured(0, true);
    mirror.SetStageTextured(1, true);
    auto both = [&](auto set) {
        set(device);
        set(mirror);
    };
    both([](auto& target) {
        target.SetFVF(LIT_FVF);
        ApplyDeviceDefaults(target);
        SetCamera(target, 150);
        // A world's lights: one directional and three point lights.
        target.SetLight(0, Directional(0, 0, 1, 0.5f, 0.5f));
        for (uint32_t i = 1; i < 4; ++i) {
            target.SetLight(i, Point(float(i), 0, 0, 1, 1, 100));
        }
        for (uint32_t i = 0; i < 4; ++i) {
            target.LightEnable(i, true);
        }
    });
    Texel(0, 0xFFFFFFFF);
    Texel(1, 0xFFFFFFFF);
    LitVertex quad[4] = {{-1, 1, 100, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                         {1, 1, 100, 0, 0, -1, 0xFFFFFFFF, 1, 0},
                         {1, -1, 100, 0, 0, -1, 0xFFFFFFFF, 1, 1},
                         {-1, -1, 100, 0, 0, -1, 0xFFFFFFFF, 0, 1}};
    std::unordered_set<GlStateKey, GlStateKeyHash> keys;
    const int before = gl.GetGl()->GetProgramCompileCount();
    for (int frame = 0; frame < 2; ++frame) {
        for (int number = 1; number <= 32; ++number) {
            both([number](auto& target) { ApplyBuiltIn(target, number, 0x20202020); });
            ASSERT_EQ(gl.Draw(quad, 4, sizeof quad[0], QUAD), GFX_OK);
            keys.insert(GlStateKey::FromState(mirror));
        }
        EXPECT_EQ(gl.GetGl()->GetProgramCompileCount() - before, int(keys.size())) << "frame " << frame;
    }
    // Unlit MODULATE; lit MODULATE2X from the vertex colour and from the material's diffuse;
    // MODULATE4X with the factor's alpha and without; and the reflection stages (all with
    // specular but two): ADD, BLENDFACTORALPHA with and without specular, MODULATE4X with
    // BLENDFACTORALPHA and with SELECTARG1 alpha, MODULATE2X with BLENDFACTORALPHA and with
    // MODULATE alpha.
    EXPECT_EQ(keys.size(), 12u);
    std::set<std::string> described;
    for (const GlStateKey& key : keys) {
        described.insert(key.Describe());
    }
    for (const std::string& text : described) {
        std::printf("program: %s\n", text.c_str());
    }
}
