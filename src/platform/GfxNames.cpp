// GfxNames: value names for logs.
#include "platform/GfxNames.h"

namespace plat {

namespace {

// Turns the numeric values of results, formats, states, transforms, primitive types and pools into
// short text. Most functions hold a static table of Named rows and hand it to Lookup, which
// returns the matching name or, failing that, the number itself. Results go through a switch
// instead, and texture transforms are named by arithmetic before their table is tried. Nothing
// here fails on an unknown value, and no state changes between calls.
struct Named {
    uint32_t value;
    const char* name;
};

// N is deduced from the array, so a table needs no end marker or separate count, and a new row is
// picked up by itself. The scan is linear and the rows may stand in any order.
template <size_t N>
std::string Lookup(const Named (&table)[N], uint32_t value) {
    for (const Named& entry : table) {
        // The first match wins, so if two rows ever shared a value the later name would never be
        // returned.
        if (entry.value == value) {
            return entry.name;
        }
    }
    // The number is printed unsigned and in decimal, so a value with all 32 bits set reads
    // 4294967295.
    return std::to_string(value);
}

}  // namespace

std::string GfxResultName(GfxResult result) {
    // There is no default case: a result without a name leaves the switch and is printed as a
    // number below.
    switch (result) {
        case GFX_OK:
            return "OK";
        case GFX_ERR_INVALID_CALL:
            return "INVALID_CALL";
        case GFX_ERR_DEVICE_LOST:
            return "DEVICE_LOST";
        case GFX_ERR_DEVICE_NOT_RESET:
            return "DEVICE_NOT_RESET";
        case GFX_ERR_OUT_OF_VIDEO_MEMORY:
            return "OUT_OF_VIDEO_MEMORY";
        case GFX_ERR_DRIVER_INTERNAL_ERROR:
            return "DRIVER_INTERNAL_ERROR";
        case GFX_ERR_NOT_AVAILABLE:
            return "NOT_AVAILABLE";
    }
    // Printed signed, unlike the fallback in Lookup: a result with all 32 bits set reads -1.
    return std::to_string(int32_t(result));
}

std::string GfxFormatName(GfxFormat format) {
    // GFX_FMT_UNKNOWN has a row of its own, so the text UNKNOWN means that very value; a format
    // without a row shows as a number.
    static const Named table[] = {{GFX_FMT_UNKNOWN, "UNKNOWN"},   {GFX_FMT_A8R8G8B8, "A8R8G8B8"},
                                  {GFX_FMT_X8R8G8B8, "X8R8G8B8"}, {GFX_FMT_A8, "A8"},
                                  {GFX_FMT_D24X8, "D24X8"},       {GFX_FMT_D16, "D16"},
                                  {GFX_FMT_INDEX16, "INDEX16"},   {GFX_FMT_INDEX32, "INDEX32"}};
    return Lookup(table, format);
}

std::string GfxRenderStateName(GfxRenderState state) {
    // The table is static, so it is set up once and not on every call. Each name is its constant
    // without the GFX_RS_ prefix, and a state added to the enum shows as a number until it gets a
    // row here.
    static const Named table[] = {{GFX_RS_ZENABLE, "ZENABLE"},
                                  {GFX_RS_FILLMODE, "FILLMODE"},
                                  {GFX_RS_SHADEMODE, "SHADEMODE"},
                                  {GFX_RS_ZWRITEENABLE, "ZWRITEENABLE"},
                                  {GFX_RS_ALPHATESTENABLE, "ALPHATESTENABLE"},
                                  {GFX_RS_SRCBLEND, "SRCBLEND"},
                                  {GFX_RS_DESTBLEND, "DESTBLEND"},
                                  {GFX_RS_CULLMODE, "CULLMODE"},
                                  {GFX_RS_ZFUNC, "ZFUNC"},
                                  {GFX_RS_ALPHAREF, "ALPHAREF"},
                                  {GFX_RS_ALPHAFUNC, "ALPHAFUNC"},
                                  {GFX_RS_DITHERENABLE, "DITHERENABLE"},
                                  {GFX_RS_ALPHABLENDENABLE, "ALPHABLENDENABLE"},
                                  {GFX_RS_FOGENABLE, "FOGENABLE"},
                                  {GFX_RS_SPECULARENABLE, "SPECULARENABLE"},
                                  {GFX_RS_FOGCOLOR, "FOGCOLOR"},
                                  {GFX_RS_FOGTABLEMODE, "FOGTABLEMODE"},
                                  {GFX_RS_FOGSTART, "FOGSTART"},
                                  {GFX_RS_FOGEND, "FOGEND"},
                                  {GFX_RS_FOGDENSITY, "FOGDENSITY"},
                                  {GFX_RS_STENCILENABLE, "STENCILENABLE"},
                                  {GFX_RS_TEXTUREFACTOR, "TEXTUREFACTOR"},
                                  {GFX_RS_LIGHTING, "LIGHTING"},
                                  {GFX_RS_AMBIENT, "AMBIENT"},
                                  {GFX_RS_FOGVERTEXMODE, "FOGVERTEXMODE"},
                                  {GFX_RS_COLORVERTEX, "COLORVERTEX"},
                                  {GFX_RS_LOCALVIEWER, "LOCALVIEWER"},
                                  {GFX_RS_NORMALIZENORMALS, "NORMALIZENORMALS"},
                                  {GFX_RS_DIFFUSEMATERIALSOURCE, "DIFFUSEMATERIALSOURCE"},
                                  {GFX_RS_SPECULARMATERIALSOURCE, "SPECULARMATERIALSOURCE"},
                                  {GFX_RS_AMBIENTMATERIALSOURCE, "AMBIENTMATERIALSOURCE"},
                                  {GFX_RS_EMISSIVEMATERIALSOURCE, "EMISSIVEMATERIALSOURCE"},
                                  {GFX_RS_MULTISAMPLEANTIALIAS, "MULTISAMPLEANTIALIAS"},
                                  {GFX_RS_COLORWRITEENABLE, "COLORWRITEENABLE"},
                                  {GFX_RS_BLENDOP, "BLENDOP"},
                                  {GFX_RS_SCISSORTESTENABLE, "SCISSORTESTENABLE"}};
    return Lookup(table, state);
}

std::string GfxSamplerStateName(GfxSamplerState state) {
    // Only the state is named; the value set for it is not passed in, so a caller that logs both
    // has to format the value itself.
    static const Named table[] = {{GFX_SAMP_ADDRESSU, "ADDRESSU"},   {GFX_SAMP_ADDRESSV, "ADDRESSV"},
                                  {GFX_SAMP_ADDRESSW, "ADDRESSW"},   {GFX_SAMP_BORDERCOLOR, "BORDERCOLOR"},
                                  {GFX_SAMP_MAGFILTER, "MAGFILTER"}, {GFX_SAMP_MINFILTER, "MINFILTER"},
                                  {GFX_SAMP_MIPFILTER, "MIPFILTER"}};
    return Lookup(table, state);
}

std::string GfxStageStateName(GfxStageState state) {
    // The third arguments, COLORARG0 and ALPHAARG0, stand apart from the other arguments; Lookup
    // compares values, so their place in the table has no effect.
    static const Named table[] = {{GFX_TSS_COLOROP, "COLOROP"},
                                  {GFX_TSS_COLORARG1, "COLORARG1"},
                                  {GFX_TSS_COLORARG2, "COLORARG2"},
                                  {GFX_TSS_ALPHAOP, "ALPHAOP"},
                                  {GFX_TSS_ALPHAARG1, "ALPHAARG1"},
                                  {GFX_TSS_ALPHAARG2, "ALPHAARG2"},
                                  {GFX_TSS_TEXCOORDINDEX, "TEXCOORDINDEX"},
                                  {GFX_TSS_TEXTURETRANSFORMFLAGS, "TEXTURETRANSFORMFLAGS"},
                                  {GFX_TSS_COLORARG0, "COLORARG0"},
                                  {GFX_TSS_ALPHAARG0, "ALPHAARG0"},
                                  {GFX_TSS_RESULTARG, "RESULTARG"},
                                  {GFX_TSS_CONSTANT, "CONSTANT"}};
    return Lookup(table, state);
}

std::string GfxTransformName(GfxTransform transform) {
    // The texture transforms are one run of GFX_MAX_STAGES consecutive values, so the stage is the
    // distance from the first: GFX_TS_TEXTURE0 + 3 gives TEXTURE3. The upper bound is exclusive,
    // and a value just past the run goes on to the table.
    if (transform >= GFX_TS_TEXTURE0 && transform < GFX_TS_TEXTURE0 + GFX_MAX_STAGES) {
        return "TEXTURE" + std::to_string(transform - GFX_TS_TEXTURE0);
    }
    static const Named table[] = {
        {GFX_TS_VIEW, "VIEW"}, {GFX_TS_PROJECTION, "PROJECTION"}, {GFX_TS_WORLD, "WORLD"}};
    return Lookup(table, transform);
}

std::string GfxPrimitiveName(GfxPrimitiveType type) {
    // These are the six types GfxDevice::IndexCount knows, so a type printed as a number here is
    // also one for which it returns 0. A new type needs a change in both places.
    static const Named table[] = {
        {GFX_PT_POINTLIST, "POINTLIST"},         {GFX_PT_LINELIST, "LINELIST"},
        {GFX_PT_LINESTRIP, "LINESTRIP"},         {GFX_PT_TRIANGLELIST, "TRIANGLELIST"},
        {GFX_PT_TRIANGLESTRIP, "TRIANGLESTRIP"}, {GFX_PT_TRIANGLEFAN, "TRIANGLEFAN"}};
    return Lookup(table, type);
}

std::string GfxPoolName(GfxPool pool) {
    // DEFAULT marks the textures that make GfxDevice::CheckReset refuse, SYSTEMMEM those that
    // CheckSetTexture will not bind.
    static const Named table[] = {
        {GFX_POOL_DEFAULT, "DEFAULT"}, {GFX_POOL_MANAGED, "MANAGED"}, {GFX_POOL_SYSTEMMEM, "SYSTEMMEM"}};
    return Lookup(table, pool);
}

}  // namespace plat
