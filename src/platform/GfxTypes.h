// GfxTypes: the values of the graphics device seam. The engine was designed against a fixed-function
// device; these enums keep that device's numbering, so that states read from scripts and material
// files ("srcblend 5") mean what they meant, and results that tests and logs show stay stable.
#pragma once

#include <cstdint>

namespace plat {

// Results: 0 is success, every failure is negative (callers log unknown results as numbers).
enum GfxResult : int32_t {
    GFX_OK = 0,
    GFX_ERR_INVALID_CALL = -1,
    GFX_ERR_DEVICE_LOST = -2,
    GFX_ERR_DEVICE_NOT_RESET = -3,
    GFX_ERR_OUT_OF_VIDEO_MEMORY = -4,
    GFX_ERR_DRIVER_INTERNAL_ERROR = -5,
    GFX_ERR_NOT_AVAILABLE = -6,
};

enum GfxFormat : uint32_t {
    GFX_FMT_UNKNOWN = 0,
    GFX_FMT_A8R8G8B8 = 21,  // bytes B, G, R, A
    GFX_FMT_X8R8G8B8 = 22,  // bytes B, G, R, unused; reads alpha 1
    GFX_FMT_A8 = 28,        // one byte, alpha; reads (0, 0, 0, a)
    GFX_FMT_D24X8 = 77,
    GFX_FMT_D16 = 80,
    GFX_FMT_INDEX16 = 101,
    GFX_FMT_INDEX32 = 102,
};

enum GfxPool : uint32_t {
    GFX_POOL_DEFAULT = 0,  // lost with the device; must be released before Reset
    GFX_POOL_MANAGED = 1,
    GFX_POOL_SYSTEMMEM = 2,  // CPU only: never bound, only a GetRenderTargetData destination
};

enum GfxUsage : uint32_t {
    GFX_USAGE_RENDERTARGET = 0x1,
    GFX_USAGE_DYNAMIC = 0x200,
    GFX_USAGE_AUTOGENMIPMAP = 0x400,
};

enum GfxLockFlags : uint32_t {
    GFX_LOCK_READONLY = 0x10,
    GFX_LOCK_DISCARD = 0x2000,
};

enum GfxCreateFlags : uint32_t {
    GFX_CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    GFX_CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    GFX_CREATE_MULTITHREADED = 0x4,
};

enum GfxClearFlags : uint32_t {
    GFX_CLEAR_TARGET = 0x1,
    GFX_CLEAR_ZBUFFER = 0x2,
    GFX_CLEAR_STENCIL = 0x4,
};

enum GfxPrimitiveType : uint32_t {
    GFX_PT_POINTLIST = 1,
    GFX_PT_LINELIST = 2,
    GFX_PT_LINESTRIP = 3,
    GFX_PT_TRIANGLELIST = 4,
    GFX_PT_TRIANGLESTRIP = 5,
    GFX_PT_TRIANGLEFAN = 6,
};

// Vertex format bits; components are laid out in this order: position (3 floats), normal (3 floats),
// diffuse colour (4 bytes B, G, R, A), texture coordinates (2 floats per set).
enum GfxFvf : uint32_t {
    GFX_FVF_XYZ = 0x2,
    GFX_FVF_NORMAL = 0x10,
    GFX_FVF_DIFFUSE = 0x40,
    GFX_FVF_SPECULAR = 0x80,
    GFX_FVF_TEX1 = 0x100,
};

enum GfxTransform : uint32_t {
    GFX_TS_VIEW = 2,
    GFX_TS_PROJECTION = 3,
    GFX_TS_TEXTURE0 = 16,  // + stage, up to GFX_TS_TEXTURE0 + 7
    GFX_TS_WORLD = 256,
};

enum GfxRenderState : uint32_t {
    GFX_RS_ZENABLE = 7,
    GFX_RS_FILLMODE = 8,
    GFX_RS_SHADEMODE = 9,
    GFX_RS_ZWRITEENABLE = 14,
    GFX_RS_ALPHATESTENABLE = 15,
    GFX_RS_SRCBLEND = 19,
    GFX_RS_DESTBLEND = 20,
    GFX_RS_CULLMODE = 22,
    GFX_RS_ZFUNC = 23,
    GFX_RS_ALPHAREF = 24,
    GFX_RS_ALPHAFUNC = 25,
    GFX_RS_DITHERENABLE = 26,
    GFX_RS_ALPHABLENDENABLE = 27,
    GFX_RS_FOGENABLE = 28,
    GFX_RS_SPECULARENABLE = 29,
    GFX_RS_FOGCOLOR = 34,
    GFX_RS_FOGTABLEMODE = 35,
    GFX_RS_FOGSTART = 36,    // float bits
    GFX_RS_FOGEND = 37,      // float bits
    GFX_RS_FOGDENSITY = 38,  // float bits
    GFX_RS_STENCILENABLE = 52,
    GFX_RS_TEXTUREFACTOR = 60,
    GFX_RS_LIGHTING = 137,
    GFX_RS_AMBIENT = 139,
    GFX_RS_FOGVERTEXMODE = 140,
    GFX_RS_COLORVERTEX = 141,
    GFX_RS_LOCALVIEWER = 142,
    GFX_RS_NORMALIZENORMALS = 143,
    GFX_RS_DIFFUSEMATERIALSOURCE = 145,
    GFX_RS_SPECULARMATERIALSOURCE = 146,
    GFX_RS_AMBIENTMATERIALSOURCE = 147,
    GFX_RS_EMISSIVEMATERIALSOURCE = 148,
    GFX_RS_MULTISAMPLEANTIALIAS = 161,
    GFX_RS_COLORWRITEENABLE = 168,
    GFX_RS_BLENDOP = 171,
    GFX_RS_SCISSORTESTENABLE = 174,
};

enum GfxSamplerState : uint32_t {
    GFX_SAMP_ADDRESSU = 1,
    GFX_SAMP_ADDRESSV = 2,
    GFX_SAMP_ADDRESSW = 3,
    GFX_SAMP_BORDERCOLOR = 4,
    GFX_SAMP_MAGFILTER = 5,
    GFX_SAMP_MINFILTER = 6,
    GFX_SAMP_MIPFILTER = 7,
};

enum GfxStageState : uint32_t {
    GFX_TSS_COLOROP = 1,
    GFX_TSS_COLORARG1 = 2,
    GFX_TSS_COLORARG2 = 3,
    GFX_TSS_ALPHAOP = 4,
    GFX_TSS_ALPHAARG1 = 5,
    GFX_TSS_ALPHAARG2 = 6,
    GFX_TSS_TEXCOORDINDEX = 11,
    GFX_TSS_TEXTURETRANSFORMFLAGS = 24,
    GFX_TSS_COLORARG0 = 26,
    GFX_TSS_ALPHAARG0 = 27,
    GFX_TSS_RESULTARG = 28,
    GFX_TSS_CONSTANT = 32,
};

// Values of the states above.
enum GfxBlend : uint32_t {
    GFX_BLEND_ZERO = 1,
    GFX_BLEND_ONE = 2,
    GFX_BLEND_SRCCOLOR = 3,
    GFX_BLEND_INVSRCCOLOR = 4,
    GFX_BLEND_SRCALPHA = 5,
    GFX_BLEND_INVSRCALPHA = 6,
    GFX_BLEND_DESTALPHA = 7,
    GFX_BLEND_INVDESTALPHA = 8,
    GFX_BLEND_DESTCOLOR = 9,
    GFX_BLEND_INVDESTCOLOR = 10,
    GFX_BLEND_SRCALPHASAT = 11,
};

enum GfxBlendOp : uint32_t {
    GFX_BLENDOP_ADD = 1,
    GFX_BLENDOP_SUBTRACT = 2,
    GFX_BLENDOP_REVSUBTRACT = 3,
    GFX_BLENDOP_MIN = 4,
    GFX_BLENDOP_MAX = 5,
};

enum GfxCmpFunc : uint32_t {
    GFX_CMP_NEVER = 1,
    GFX_CMP_LESS = 2,
    GFX_CMP_EQUAL = 3,
    GFX_CMP_LESSEQUAL = 4,
    GFX_CMP_GREATER = 5,
    GFX_CMP_NOTEQUAL = 6,
    GFX_CMP_GREATEREQUAL = 7,
    GFX_CMP_ALWAYS = 8,
};

enum GfxCull : uint32_t {
    GFX_CULL_NONE = 1,
    GFX_CULL_CW = 2,
    GFX_CULL_CCW = 3,  // counter-clockwise triangles (on screen) are culled
};

enum GfxFill : uint32_t {
    GFX_FILL_POINT = 1,
    GFX_FILL_WIREFRAME = 2,
    GFX_FILL_SOLID = 3,
};

enum GfxFogMode : uint32_t {
    GFX_FOG_NONE = 0,
    GFX_FOG_EXP = 1,
    GFX_FOG_EXP2 = 2,
    GFX_FOG_LINEAR = 3,
};

enum GfxMaterialSource : uint32_t {
    GFX_MCS_MATERIAL = 0,
    GFX_MCS_COLOR1 = 1,
    GFX_MCS_COLOR2 = 2,
};

enum GfxTextureFilter : uint32_t {
    GFX_TEXF_NONE = 0,
    GFX_TEXF_POINT = 1,
    GFX_TEXF_LINEAR = 2,
    GFX_TEXF_ANISOTROPIC = 3,
};

enum GfxTextureAddress : uint32_t {
    GFX_TADDRESS_WRAP = 1,
    GFX_TADDRESS_MIRROR = 2,
    GFX_TADDRESS_CLAMP = 3,
    GFX_TADDRESS_BORDER = 4,
};

enum GfxTextureOp : uint32_t {
    GFX_TOP_DISABLE = 1,
    GFX_TOP_SELECTARG1 = 2,
    GFX_TOP_SELECTARG2 = 3,
    GFX_TOP_MODULATE = 4,
    GFX_TOP_MODULATE2X = 5,
    GFX_TOP_MODULATE4X = 6,
    GFX_TOP_ADD = 7,
    GFX_TOP_ADDSIGNED = 8,
    GFX_TOP_ADDSIGNED2X = 9,
    GFX_TOP_SUBTRACT = 10,
    GFX_TOP_ADDSMOOTH = 11,
    GFX_TOP_BLENDDIFFUSEALPHA = 12,
    GFX_TOP_BLENDTEXTUREALPHA = 13,
    GFX_TOP_BLENDFACTORALPHA = 14,
    GFX_TOP_BLENDTEXTUREALPHAPM = 15,
    GFX_TOP_BLENDCURRENTALPHA = 16,
    GFX_TOP_PREMODULATE = 17,
    GFX_TOP_MODULATEALPHA_ADDCOLOR = 18,
    GFX_TOP_MODULATECOLOR_ADDALPHA = 19,
    GFX_TOP_MODULATEINVALPHA_ADDCOLOR = 20,
    GFX_TOP_MODULATEINVCOLOR_ADDALPHA = 21,
    GFX_TOP_BUMPENVMAP = 22,
    GFX_TOP_BUMPENVMAPLUMINANCE = 23,
    GFX_TOP_DOTPRODUCT3 = 24,
    GFX_TOP_MULTIPLYADD = 25,
    GFX_TOP_LERP = 26,
};

enum GfxTextureArg : uint32_t {
    GFX_TA_DIFFUSE = 0,
    GFX_TA_CURRENT = 1,
    GFX_TA_TEXTURE = 2,
    GFX_TA_TFACTOR = 3,
    GFX_TA_SPECULAR = 4,
    GFX_TA_TEMP = 5,
    GFX_TA_CONSTANT = 6,
    GFX_TA_SELECTMASK = 0xF,
    GFX_TA_COMPLEMENT = 0x10,
    GFX_TA_ALPHAREPLICATE = 0x20,
};

// Texture-coordinate index: the set in the low bits, the generation mode in the high ones.
enum GfxTexCoordIndex : uint32_t {
    GFX_TCI_PASSTHRU = 0,
    GFX_TCI_CAMERASPACENORMAL = 0x10000,
    GFX_TCI_CAMERASPACEPOSITION = 0x20000,
    GFX_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000,
    GFX_TCI_SPHEREMAP = 0x40000,
};

enum GfxTextureTransformFlags : uint32_t {
    GFX_TTFF_DISABLE = 0,
    GFX_TTFF_COUNT1 = 1,
    GFX_TTFF_COUNT2 = 2,
    GFX_TTFF_COUNT3 = 3,
    GFX_TTFF_COUNT4 = 4,
    GFX_TTFF_PROJECTED = 256,
};

enum GfxLightType : uint32_t {
    GFX_LIGHT_POINT = 1,
    GFX_LIGHT_SPOT = 2,
    GFX_LIGHT_DIRECTIONAL = 3,
};

enum GfxCapsBits : uint32_t {
    GFX_DEVCAPS_HWTRANSFORMANDLIGHT = 0x10000,  // GfxCaps::devCaps
    GFX_VTXPCAPS_TEXGEN_SPHEREMAP = 0x100,      // GfxCaps::vertexProcessingCaps
};

constexpr uint32_t GFX_MAX_STAGES = 8;  // texture stages and samplers the device keeps
constexpr uint32_t GFX_MAX_LIGHTS = 8;

struct GfxColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

struct GfxMaterial {
    GfxColorValue diffuse, ambient, specular, emissive;
    float power = 0;
};

struct GfxVector3 {
    float x = 0, y = 0, z = 0;
};

struct GfxLight {
    GfxLightType type = GFX_LIGHT_POINT;
    GfxColorValue diffuse, specular, ambient;
    GfxVector3 position, direction;
    float range = 0, falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
};

struct GfxRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct GfxDisplayMode {
    uint32_t width = 0, height = 0;
    uint32_t refreshRate = 0;  // Hz, 0 unknown
    GfxFormat format = GFX_FMT_UNKNOWN;
};

struct GfxCaps {
    uint32_t devCaps = 0;               // GFX_DEVCAPS_*
    uint32_t vertexProcessingCaps = 0;  // GFX_VTXPCAPS_*
    uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
    uint32_t maxSimultaneousTextures = 0;
    uint32_t maxTextureBlendStages = 0;
};

enum GfxSwapEffect : uint32_t {
    GFX_SWAPEFFECT_DISCARD = 1,
};

enum GfxPresentInterval : uint32_t {
    GFX_PRESENT_INTERVAL_DEFAULT = 0,  // as ONE: Present waits for the display's next refresh
    GFX_PRESENT_INTERVAL_ONE = 1,
    GFX_PRESENT_INTERVAL_IMMEDIATE = 0x80000000,  // Present shows the frame at once
};

struct GfxPresentParameters {
    uint32_t backBufferWidth = 0, backBufferHeight = 0;  // 0 in a window: the client size
    GfxFormat backBufferFormat = GFX_FMT_UNKNOWN;
    uint32_t backBufferCount = 0;
    uint32_t multiSampleType = 0, multiSampleQuality = 0;
    GfxSwapEffect swapEffect = GFX_SWAPEFFECT_DISCARD;
    void* deviceWindow = nullptr;  // the window handle of the adapter's window calls
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    GfxFormat autoDepthStencilFormat = GFX_FMT_UNKNOWN;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = GFX_PRESENT_INTERVAL_DEFAULT;
};

struct GfxSurfaceDesc {
    GfxFormat format = GFX_FMT_UNKNOWN;
    uint32_t usage = 0;
    GfxPool pool = GFX_POOL_DEFAULT;
    uint32_t width = 0, height = 0;
};

struct GfxLockedRect {
    int32_t pitch = 0;     // bytes from one row to the next
    void* bits = nullptr;  // the first texel of the locked rectangle
};

// Bytes per texel of a texture format, 0 for formats textures cannot have.
uint32_t GfxBytesPerTexel(GfxFormat format);
// Bytes per vertex of a vertex format, 0 when it has no position.
uint32_t GfxVertexStride(uint32_t fvf);

}  // namespace plat
