// GlDevice: the fixed-function device's conventions on an OpenGL 3.3 core context.
#include "platform/GlDevice.h"

#include "platform/GlDrawPlan.h"
#include "platform/GlFixedFunction.h"
#include "platform/GlFrameDiff.h"
#include "platform/GlShaderGenerator.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/Environment.h"
#include "platform/FrameCapture.h"
#include "platform/MainWindow.h"
#include "platform/MipChain.h"
#include "platform/QuitSignals.h"
#include "platform/Thread.h"

namespace plat {

namespace {

uint64_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint64_t NextSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// A running 64-bit hash of words and bytes: what a frame asked of the device.
constexpr uint64_t HASH_SEED = 0x243F6A8885A308D3ull;
constexpr uint64_t NOTE_CLEAR_ID = 0x13198A2E03707344ull;  // a clear's identity among a frame's operations
inline uint64_t Mix(uint64_t hash, uint64_t value) {
    hash = (hash ^ value) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}
uint64_t MixBytes(uint64_t hash, const void* bytes, size_t size) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    // Four lanes, so that the multiplications overlap.
    uint64_t lanes[4] = {hash, hash ^ 1, hash ^ 2, hash ^ 3};
    size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t word;
            std::memcpy(&word, at + i + size_t(k) * 8, 8);
            lanes[k] = Mix(lanes[k], word);
        }
    }
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, at + i, 8);
        lanes[0] = Mix(lanes[0], word);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, at + i, size - i);
    hash = Mix(lanes[0], tail ^ (uint64_t(size) << 56));
    return Mix(Mix(Mix(hash, lanes[1]), lanes[2]), lanes[3]);
}

// What a texture holds on the GL side; made on the device's thread when first used.
class GlTextureData : public GfxTexture::BackendData {
public:
    GLuint name = 0;
    GLuint framebuffer = 0;            // render targets only
    GLuint depth = 0;                  // render targets: their own depth and stencil of their size
    uint64_t uploadedVersion = ~0ull;  // the CPU copy's version on the GPU
    uint64_t serial = NextSerial();    // unique for the process: an address may be taken again
    uint64_t alphaVersion = ~0ull;     // the CPU copy's version the alpha range below was read from
    uint8_t alphaLow = 0;              // the lowest and highest alpha of the texels
    uint8_t alphaHigh = 255;
    bool depthClean = false;  // render targets: the depth holds only the far plane
    bool whiteAlpha = false;  // 32-bit texels all white: the GL object holds their alpha alone
};

// The lowest and highest alpha of a texture's texels as a stage samples them (level 0; the chain's
// levels are means of it), from its CPU copy. The texture's mutex is held.
void NoteAlpha(const GfxTexture* texture, GlTextureData* data) {
    const GfxSurfaceDesc& desc = texture->GetDesc();
    data->alphaVersion = texture->GetVersion();
    data->alphaLow = 0;
    data->alphaHigh = 255;
    if (desc.format == GFX_FMT_X8R8G8B8) {
        data->alphaLow = 255;  // read as opaque
        return;
    }
    const uint32_t bytes = desc.format == GFX_FMT_A8 ? 1 : desc.format == GFX_FMT_A8R8G8B8 ? 4 : 0;
    const uint8_t* texels = texture->GetTexels();
    if (bytes == 0 || texels == nullptr || desc.width == 0 || desc.height == 0) {
        return;
    }
    const uint32_t offset = bytes - 1;  // the alpha byte (B, G, R, A)
    uint8_t low = 255, high = 0;
    for (uint32_t y = 0; y < desc.height; ++y) {
        const uint8_t* row = texels + size_t(y) * texture->GetPitch() + offset;
        for (uint32_t x = 0; x < desc.width; ++x) {
            const uint8_t alpha = row[size_t(x) * bytes];
            low = alpha < low ? alpha : low;
            high = alpha > high ? alpha : high;
        }
    }
    data->alphaLow = low;
    data->alphaHigh = high;
}

// A texture whose owner can give its texels again keeps no CPU copy once the GPU holds them; its
// alpha range is read first. The texture's mutex is held.
void DropUploaded(GfxTexture* texture, GlTextureData* data) {
    if (!texture->IsRefillable()) {
        return;
    }
    if (data->alphaVersion != texture->GetVersion()) {
        NoteAlpha(texture, data);
    }
    texture->DropTexels();
}

// How the CPU copy's texels go to GL. A 32-bit texel is one 0xAARRGGBB word (the bytes B, G, R, A).
// A texture that takes texels asks for the base format RGBA, so the driver may keep the texels in
// that order and upload them with a plain copy: for the sized RGBA8 a driver may store R, G, B, A
// and reorder every texel of every upload. Render targets keep the sized format.
struct TexelLayout {
    GLint internalFormat;
    GLenum format;
    GLenum type;
};

TexelLayout LayoutOf(GfxFormat format, bool withTexels) {
    if (format == GFX_FMT_A8) {
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    }
    return {withTexels ? GL_RGBA : GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
}

// Whether every texel of a 32-bit texture is white, so that its alpha alone is the picture (a
// font's or a soft shape's): such a texture is stored in a quarter of the memory, its alpha as one
// channel and the colour read as one, which samples to the same values. The mutex is held.
bool IsWhite(const GfxTexture* texture) {
    const GfxSurfaceDesc& desc = texture->GetDesc();
    const uint8_t* texels = texture->GetTexels();
    if (desc.format != GFX_FMT_A8R8G8B8 || texels == nullptr) {
        return false;
    }
    for (uint32_t y = 0; y < desc.height; ++y) {
        const uint8_t* row = texels + size_t(y) * texture->GetPitch();
        for (uint32_t x = 0; x < desc.width; ++x) {
            if ((row[x * 4] & row[x * 4 + 1] & row[x * 4 + 2]) != 0xFF) {
                return false;
            }
        }
    }
    return true;
}

// The alpha bytes of a 32-bit texture's level 0, rows tightly packed. The mutex is held.
std::vector<uint8_t> AlphaOf(const GfxTexture* texture) {
    const GfxSurfaceDesc& desc = texture->GetDesc();
    std::vector<uint8_t> alpha(size_t(desc.width) * desc.height);
    for (uint32_t y = 0; y < desc.height; ++y) {
        const uint8_t* row = texture->GetTexels() + size_t(y) * texture->GetPitch();
        uint8_t* out = alpha.data() + size_t(y) * desc.width;
        for (uint32_t x = 0; x < desc.width; ++x) {
            out[x] = row[x * 4 + 3];
        }
    }
    return alpha;
}

// Levels 1 and down of the texture bound on unit 0, made from level 0's texels on the CPU (of
// `bytes` per texel); into the storage the levels have already when `replace` is set.
void UploadMipChain(const uint8_t* texels, uint32_t bytes, const GfxSurfaceDesc& desc,
                    const TexelLayout& layout, bool replace) {
    uint32_t width = desc.width, height = desc.height;
    const uint8_t* above = texels;
    std::vector<uint8_t> levels[2];  // the level made and the one it was made from
    for (GLint level = 1; width > 1 || height > 1; ++level) {
        const uint32_t w = NextLevelSize(width), h = NextLevelSize(height);
        std::vector<uint8_t>& out = levels[level & 1];
        DownsampleLevel(above, width, height, bytes, out, w, h);
        if (replace) {
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, GLsizei(w), GLsizei(h), layout.format, layout.type,
                            out.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, level, layout.internalFormat, GLsizei(w), GLsizei(h), 0,
                         layout.format, layout.type, out.data());
        }
        above = out.data();
        width = w;
        height = h;
    }
}

// The CPU copy of a texture that is not a render target into its GL object, bound on unit 0: level
// 0 and the chain, into the storage it has when `replace` is set, else into new storage, which for
// a white texture holds its alpha alone. A white texture whose texels are no longer white gets
// 32-bit storage again. Its CPU copy may go afterwards. The texture's mutex is held.
void UploadTexels(GfxTexture* texture, GlTextureData* data, bool replace) {
    const GfxSurfaceDesc& desc = texture->GetDesc();
    const bool white = IsWhite(texture);
    const bool swizzle = replace ? data->whiteAlpha && !white : white;
    if (!replace) {
        data->whiteAlpha = white;
    } else if (data->whiteAlpha && !white) {
        data->whiteAlpha = false;
        replace = false;
    }
    TexelLayout layout = LayoutOf(desc.format, true);
    uint32_t bytes = GfxBytesPerTexel(desc.format);
    const uint8_t* texels = texture->GetTexels();
    std::vector<uint8_t> alpha;
    if (data->whiteAlpha) {
        alpha = AlphaOf(texture);
        texels = alpha.data();
        layout = {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        bytes = 1;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (replace) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(desc.width), GLsizei(desc.height), layout.format,
                        layout.type, texels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, layout.internalFormat, GLsizei(desc.width), GLsizei(desc.height), 0,
                     layout.format, layout.type, texels);
    }
    if ((desc.usage & GFX_USAGE_AUTOGENMIPMAP) != 0) {
        UploadMipChain(texels, bytes, desc, layout, replace);
    }
    if (swizzle) {
        const GLint white[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        const GLint plain[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, data->whiteAlpha ? white : plain);
    }
    data->uploadedVersion = texture->GetVersion();
    DropUploaded(texture, data);
}

GLenum CompareFunction(uint32_t value) {
    switch (value) {
        case GFX_CMP_NEVER:
            return GL_NEVER;
        case GFX_CMP_LESS:
            return GL_LESS;
        case GFX_CMP_EQUAL:
            return GL_EQUAL;
        case GFX_CMP_LESSEQUAL:
            return GL_LEQUAL;
        case GFX_CMP_GREATER:
            return GL_GREATER;
        case GFX_CMP_NOTEQUAL:
            return GL_NOTEQUAL;
        case GFX_CMP_GREATEREQUAL:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

GLenum BlendFactor(uint32_t value) {
    switch (value) {
        case GFX_BLEND_ZERO:
            return GL_ZERO;
        case GFX_BLEND_SRCCOLOR:
            return GL_SRC_COLOR;
        case GFX_BLEND_INVSRCCOLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case GFX_BLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case GFX_BLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case GFX_BLEND_DESTALPHA:
            return GL_DST_ALPHA;
        case GFX_BLEND_INVDESTALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case GFX_BLEND_DESTCOLOR:
            return GL_DST_COLOR;
        case GFX_BLEND_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
        case GFX_BLEND_SRCALPHASAT:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

GLint AddressMode(uint32_t value) {
    switch (value) {
        case GFX_TADDRESS_MIRROR:
            return GL_MIRRORED_REPEAT;
        case GFX_TADDRESS_CLAMP:
            return GL_CLAMP_TO_EDGE;
        case GFX_TADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_REPEAT;
    }
}

GLint MinFilter(uint32_t minFilter, uint32_t mipFilter) {
    bool linear = minFilter >= GFX_TEXF_LINEAR;
    if (mipFilter == GFX_TEXF_NONE) {
        return linear ? GL_LINEAR : GL_NEAREST;
    }
    if (mipFilter == GFX_TEXF_POINT) {
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    }
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

}  // namespace

class GlDevice::Impl {
public:
    // GL runs on the thread that made the device: an entry on another thread is named once on
    // stderr, the first time any entry is.
    void Entered(const char* entry) {
        if (ownerThread != 0 && GetCurrentThreadId() != ownerThread && offThreadEntries.fetch_add(1) == 0) {
            std::fprintf(stderr, "GL: %s entered off the device's thread\n", entry);
        }
    }
    uint64_t ownerThread = 0;
    std::atomic<int> offThreadEntries{0};

    // The GL values last set, so that a draw sends only what changed. -1: unknown.
    struct Cache {
        int depthTest = -1, depthMask = -1, cull = -1, blend = -1, scissorTest = -1, wireframe = -1;
        GLenum depthFunction = 0, cullFace = 0, sourceBlend = 0, destinationBlend = 0, alphaSource = 0;
        GLuint drawFramebuffer = ~0u;
        GLuint boundTexture[GFX_MAX_STAGES] = {};
        int samplerMag[GFX_MAX_STAGES], samplerMin[GFX_MAX_STAGES], samplerU[GFX_MAX_STAGES],
            samplerV[GFX_MAX_STAGES];
        GfxRect scissor{-1, -1, -1, -1};
        uint32_t fvf = ~0u, stride = 0;
        Cache() {
            std::fill(std::begin(samplerMag), std::end(samplerMag), -1);
            std::fill(std::begin(samplerMin), std::end(samplerMin), -1);
            std::fill(std::begin(samplerU), std::end(samplerU), -1);
            std::fill(std::begin(samplerV), std::end(samplerV), -1);
        }
    };

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::thread::id thread;  // the one that may call GL
    GfxPresentParameters parameters;
    GLuint backFramebuffer = 0, backColor = 0, backDepth = 0;
    // The back buffer's colour alone: draws that neither test nor write depth while its depth is
    // clean (the interface over the world, the glow) go here, where a software rasteriser can fill
    // screen-aligned rectangles on its fast path, which a bound depth buffer rules out.
    GLuint backColorFramebuffer = 0;
    uint32_t backWidth = 0, backHeight = 0;
    GfxSurface* backBuffer = nullptr;    // the device's own reference
    GfxSurface* renderTarget = nullptr;  // not counted
    uint32_t targetWidth = 0, targetHeight = 0;
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    // The draws' vertices and indices stream through one buffer each, written on from the last
    // draw's end and started afresh (new storage) when full: storage of each draw's size, made and
    // released per draw, costs the driver an allocation, and the process page faults, every draw.
    struct Stream {
        GLenum target;
        size_t capacity = 0, used = 0;
    };
    static constexpr size_t STREAM_VERTEX_BYTES = 1u << 20, STREAM_INDEX_BYTES = 256u << 10;
    Stream vertexStream{GL_ARRAY_BUFFER}, indexStream{GL_ELEMENT_ARRAY_BUFFER};
    GLuint whiteTexture = 0;  // read by a stage that reads a texture it does not have
    GlFixedFunction fixed;    // lighting, stages, fog and alpha test: the programs and their uniforms
    GLuint samplers[GFX_MAX_STAGES] = {};
    uint32_t renderStates[256];                      // by state number, the fixed-function initial values
    uint32_t samplerStates[GFX_MAX_STAGES][8];       // by sampler state number
    GfxTexture* stageTextures[GFX_MAX_STAGES] = {};  // not counted
    GfxRect scissor;
    uint32_t fvf = 0;
    bool inScene = false;
    bool headless = false;        // the window is never seen
    bool synchronized = false;    // the swap waits for the display's refresh
    GLsync lastFrame = nullptr;   // set when the previous frame was handed over; null none
    bool backDepthClean = false;  // the back buffer's depth holds only the far plane
    Cache cache;

    // Frames alike (SetFrameReuse): each frame's calls are hashed, with the versions of the texels
    // its draws read. After two drawn frames alike the next ones are only hashed, their clears,
    // draws and copies left out, and Present shows the picture again while they match; one that
    // differs is stale (its picture is the one before) and the frame after it is drawn.
    enum NoteKind : uint64_t {
        NOTE_CLEAR = 1,
        NOTE_RENDER_STATE,
        NOTE_SAMPLER_STATE,
        NOTE_STAGE_STATE,
        NOTE_TEXTURE,
        NOTE_TRANSFORM,
        NOTE_MATERIAL,
        NOTE_LIGHT,
        NOTE_LIGHT_ENABLE,
        NOTE_SCISSOR,
        NOTE_FVF,
        NOTE_DRAW,
        NOTE_TARGET,
        NOTE_STRETCH
    };
    bool reuseAllowed = false;
    bool reusing = false;    // this whole frame's clears, draws and copies are left out
    bool lastDrawn = false;  // lastHash and lastMarks are a drawn frame's
    bool stale = false;      // the frame presented last was left out and differed from the picture
    bool missed = false;     // this frame left out what came before its kept mark, and it differed there
    uint64_t frameHash = HASH_SEED;
    uint64_t lastHash = 0;
    uint64_t reusedFrames = 0;
    // Marks (GfxDevice::Mark): when the calls up to a mark were alike in the last two drawn frames,
    // the next frame keeps the back buffer there (colour, depth and stencil), and the frames after
    // it leave out what comes before that mark and put the kept picture back while they match.
    std::vector<uint64_t> marks, lastMarks;  // the hash at each mark: this frame's, the last drawn one's
    int keepMark = -1;                       // this frame starts from the picture kept at this mark
    int snapshotWanted = -1;                 // this frame keeps its picture at this mark
    int snapshotMark = -1;                   // the kept picture is of this mark
    uint64_t snapshotHash = 0;               // of frames whose calls up to it hashed to this
    bool snapshotDepthClean = false;
    GLuint snapshotFramebuffer = 0, snapshotColor = 0, snapshotDepth = 0;
    // A clipped frame's areas as the last frame left them, put back when the frame misses.
    GLuint shownFramebuffer = 0, shownColor = 0, shownDepth = 0;
    // After the kept mark, what changed from the last frame and where the next frame is drawn.
    GlFrameDiff diff;
    bool clipNext = false;  // the next frame starting from the kept mark is drawn in clipNextArea only
    std::vector<GfxRect> clipNextArea;
    size_t clipPass = 0;  // the area of the clip an operation is made in now

    // Whether the clears, draws and copies asked for now are left out.
    bool LeftOut() const { return reusing || missed || keepMark >= int(marks.size()); }
    // Whether the operations made now are compared with the last frame's (they are drawn).
    bool Noting() const { return reuseAllowed && !LeftOut() && GetFrameCapture().IsFrameDrawn(); }
    // Whether what is made on the back buffer now is cut to the clipped frame's area.
    bool Clipping() const {
        return diff.IsClipped() && keepMark >= 0 && renderTarget == backBuffer && !diff.GetClip().empty();
    }
    // Makes an operation on the back buffer once in each area of a clipped frame it reaches (with
    // the scissor cut to it), else once.
    template <typename Operation>
    void InEachArea(const GfxRect& bounds, Operation operation) {
        if (!Clipping()) {
            operation();
            return;
        }
        for (clipPass = 0; clipPass < diff.GetClip().size(); ++clipPass) {
            if (!GlFrameDiff::IsEmpty(GlFrameDiff::Intersection(bounds, diff.GetClip()[clipPass]))) {
                ApplyScissor();
                operation();
            }
        }
        clipPass = 0;
    }
    // Everything a draw or a clear does depends on: the device's states, the fixed-function stages,
    // transforms, material and lights, the scissor, the target and the textures with their texels.
    uint64_t StateDigest() {
        const GlFixedFunctionState& s = fixed.GetState();
        uint64_t h = MixBytes(HASH_SEED, renderStates, sizeof renderStates);
        h = MixBytes(h, samplerStates, sizeof samplerStates);
        h = MixBytes(h, s.stages, sizeof s.stages);
        h = MixBytes(h, s.world, sizeof s.world);
        h = MixBytes(h, s.view, sizeof s.view);
        h = MixBytes(h, s.projection, sizeof s.projection);
        h = MixBytes(h, &s.material, sizeof s.material);
        h = MixBytes(h, s.lights, sizeof s.lights);
        h = MixBytes(h, s.lightEnabled, sizeof s.lightEnabled);
        h = Mix(Mix(h, fvf), SurfaceId(renderTarget));
        h = MixBytes(h, &scissor, sizeof scissor);
        for (const GfxTexture* texture : stageTextures) {
            h = Mix(h, TextureId(texture));
            h = Mix(h, texture != nullptr ? texture->GetVersion() : 0);
        }
        return h;
    }
    // An operation of a frame compared with the last frame's; false when it is left out, being on
    // the back buffer and wholly outside the clipped frame's area.
    bool NoteOperation(uint64_t identity, GlFrameDiff::Kind kind, const GfxRect& bounds) {
        return diff.Note(int(marks.size()), Mix(StateDigest(), identity), kind, bounds);
    }
    // The scissor rectangle in force when it is on, else the whole target.
    GfxRect ScissorArea() const {
        const GfxRect whole{0, 0, int32_t(targetWidth), int32_t(targetHeight)};
        return renderStates[GFX_RS_SCISSORTESTENABLE] != 0 ? GlFrameDiff::Intersection(scissor, whole)
                                                           : whole;
    }
    void Note(uint64_t kind, uint64_t a = 0, uint64_t b = 0) {
        if (reuseAllowed) {
            frameHash = Mix(Mix(Mix(frameHash, kind), a), b);
        }
    }
    void NoteBytes(uint64_t kind, const void* bytes, size_t size) {
        if (reuseAllowed) {
            frameHash = MixBytes(Mix(frameHash, kind), bytes, size);
        }
    }
    // 0 none, 1 the back buffer, else the texture's serial.
    static uint64_t SurfaceId(const GfxSurface* surface) {
        if (surface == nullptr) {
            return 0;
        }
        if (surface->IsBackBuffer()) {
            return 1;
        }
        const auto* data = static_cast<const GlTextureData*>(surface->GetTexture()->GetBackendData());
        return data != nullptr ? data->serial : NextSerial();
    }
    // A texture a draw reads, by serial: a render target's texels come from the frames themselves,
    // which a hash cannot vouch for, so one never matches.
    static uint64_t TextureId(const GfxTexture* texture) {
        if (texture == nullptr) {
            return 0;
        }
        const auto* data = static_cast<const GlTextureData*>(texture->GetBackendData());
        const bool target = (texture->GetDesc().usage & GFX_USAGE_RENDERTARGET) != 0;
        return data == nullptr || target ? NextSerial() : data->serial;
    }
    // The textures a draw may read, by serial and version. A render target's texels come from the
    // frames themselves, which a hash cannot vouch for: a draw reading one never matches.
    void NoteTextures() {
        for (uint32_t stage = 0; stage < GFX_MAX_STAGES; ++stage) {
            const GfxTexture* texture = stageTextures[stage];
            if (texture == nullptr) {
                continue;
            }
            Note(NOTE_TEXTURE, stage, TextureId(texture));
            Note(NOTE_TEXTURE, texture->GetVersion());
        }
    }
    // At Present: whether the frame matched the picture shown, and what the next one leaves out.
    void EndFrameHash() {
        const bool clipped = diff.IsClipped() && keepMark >= 0;
        clipNext = false;
        if (!reuseAllowed) {
            reusing = lastDrawn = stale = false;
            keepMark = snapshotWanted = -1;
            lastMarks.clear();
            diff.Reset();
        } else if (reusing) {
            stale = frameHash != lastHash;
            if (stale) {
                reusing = lastDrawn = false;
                lastMarks.clear();
                diff.Reset();
            } else {
                ++reusedFrames;
            }
        } else if (missed) {
            stale = true;
            lastDrawn = false;
            keepMark = snapshotWanted = -1;
            lastMarks.clear();
            diff.Reset();
        } else {
            stale = false;
            if (keepMark >= 0) {
                ++reusedFrames;
            }
            reusing = lastDrawn && frameHash == lastHash;
            keepMark = snapshotWanted = -1;
            int k = -1;
            if (!reusing && lastDrawn) {
                // The last mark alike: the hashes run on, so the calls before it were alike too.
                k = int(std::min(marks.size(), lastMarks.size())) - 1;
                while (k >= 0 && marks[size_t(k)] != lastMarks[size_t(k)]) {
                    --k;
                }
                if (k >= 0 && snapshotMark == k && snapshotHash == marks[size_t(k)]) {
                    keepMark = k;
                } else if (k >= 0) {
                    snapshotWanted = k;
                }
            }
            if (GetFrameCapture().IsFrameDrawn()) {
                clipNext =
                    diff.EndFrame(lastDrawn ? k : -1, backWidth, backHeight, clipNextArea) && keepMark >= 0;
                // A clipped frame that differed outside its areas shows the last picture; the next
                // one starts from the kept mark unclipped.
                stale = clipped && diff.Missed();
                if (stale) {
                    for (const GfxRect& area : diff.GetClip()) {
                        CopyPicture(shownFramebuffer, backFramebuffer, &area);
                    }
                }
            } else {
                diff.Reset();  // nothing was drawn to compare with
            }
            lastHash = frameHash;
            lastDrawn = true;
            lastMarks.swap(marks);
        }
        if (clipped) {
            // Outside the area the depth is the last frame's.
            backDepthClean = false;
        }
        diff.BeginFrame(keepMark >= 0 ? keepMark + 1 : 0, clipNext, clipNextArea);
        marks.clear();
        missed = false;
        frameHash = HASH_SEED;
    }

    // The back buffer's picture, depth and stencil into the other framebuffer: the whole of it, or
    // the area given.
    void CopyPicture(GLuint from, GLuint to, const GfxRect* area = nullptr) {
        const GfxRect r = area != nullptr ? *area : GfxRect{0, 0, int32_t(backWidth), int32_t(backHeight)};
        Enable(GL_SCISSOR_TEST, false, cache.scissorTest);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        BindDrawFramebuffer(to);
        if (!GlFrameDiff::IsEmpty(r)) {
            glBlitFramebuffer(r.left, r.top, r.right, r.bottom, r.left, r.top, r.right, r.bottom,
                              GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
        }
        BindDrawFramebuffer(FramebufferOf(renderTarget));
    }
    // A colour texture and a depth-stencil buffer of the back buffer's size, bound as one target.
    void MakeColorDepthTarget(uint32_t width, uint32_t height, GLuint& framebuffer, GLuint& color,
                              GLuint& depth) {
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        // The base format, as the texels go (B, G, R, A): a driver may then store the colour in that
        // order, which a software rasteriser's fast paths and the copy to the window need.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        std::fill(std::begin(cache.boundTexture), std::end(cache.boundTexture), ~0u);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        cache.drawFramebuffer = ~0u;
    }
    void FreeColorDepthTarget(GLuint& framebuffer, GLuint& color, GLuint& depth) {
        if (framebuffer != 0) {
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteRenderbuffers(1, &depth);
            glDeleteTextures(1, &color);
            framebuffer = depth = color = 0;
            cache.drawFramebuffer = ~0u;
        }
    }
    void MakeSnapshot() {
        MakeColorDepthTarget(backWidth, backHeight, snapshotFramebuffer, snapshotColor, snapshotDepth);
    }
    void FreeSnapshot() {
        diff.Reset();
        clipNext = false;
        FreeColorDepthTarget(snapshotFramebuffer, snapshotColor, snapshotDepth);
        FreeColorDepthTarget(shownFramebuffer, shownColor, shownDepth);
        snapshotMark = keepMark = snapshotWanted = -1;
    }
    // A mark: where the picture is kept, or put back.
    void Mark() {
        if (!reuseAllowed) {
            return;
        }
        const int k = int(marks.size());
        // Only a mark on the back buffer can keep its picture.
        const uint64_t hash = renderTarget == backBuffer ? Mix(frameHash, uint64_t(k)) : NextSerial();
        marks.push_back(hash);
        if (reusing || missed) {
            return;
        }
        if (k == keepMark) {
            if (snapshotMark == k && snapshotHash == hash && snapshotFramebuffer != 0) {
                // A clipped frame keeps the last frame's picture outside its areas, and what they
                // showed for a miss.
                if (diff.IsClipped()) {
                    if (shownFramebuffer == 0) {
                        MakeColorDepthTarget(backWidth, backHeight, shownFramebuffer, shownColor, shownDepth);
                    }
                    for (const GfxRect& area : diff.GetClip()) {
                        CopyPicture(backFramebuffer, shownFramebuffer, &area);
                        CopyPicture(snapshotFramebuffer, backFramebuffer, &area);
                    }
                } else {
                    CopyPicture(snapshotFramebuffer, backFramebuffer);
                }
                backDepthClean = snapshotDepthClean;
            } else {
                missed = true;  // the frame left out what differed: it shows the picture before it
            }
        } else if (k == snapshotWanted && keepMark < 0) {
            if (snapshotFramebuffer == 0) {
                MakeSnapshot();
            }
            CopyPicture(backFramebuffer, snapshotFramebuffer);
            snapshotMark = k;
            snapshotHash = hash;
            snapshotDepthClean = backDepthClean;
        }
    }
    // A released texture's GL object with its storage, kept for the next texture of its kind: a
    // fresh object of that size costs the driver an allocation and its clearing on every load.
    struct Spare {
        GLuint name;
        uint32_t width, height, usage;
        GfxFormat format;
        size_t bytes;
    };
    static constexpr size_t SPARE_BYTES = 32u << 20;  // at most this much storage waits
    // Spares no texture took over this many frames are deleted: a load that left them is over, and
    // they would otherwise be held for the rest of the level.
    static constexpr int SPARE_FRAMES = 300;
    std::vector<Spare> spares;  // oldest first
    size_t spareBytes = 0;
    int framesSinceSpareUse = 0;  // presents since a spare was last added or taken
    std::mutex pendingMutex;      // guards the lists: released on another thread
    std::vector<GLuint> pendingTextures, pendingFramebuffers, pendingRenderbuffers;
    std::vector<Spare> pendingSpares;
    std::atomic<bool> anyPending{false};  // the lists above are not empty

    Impl() {
        std::fill(std::begin(renderStates), std::end(renderStates), 0);
        renderStates[GFX_RS_ZENABLE] = 1;
        renderStates[GFX_RS_FILLMODE] = GFX_FILL_SOLID;
        renderStates[GFX_RS_ZWRITEENABLE] = 1;
        renderStates[GFX_RS_SRCBLEND] = GFX_BLEND_ONE;
        renderStates[GFX_RS_DESTBLEND] = GFX_BLEND_ZERO;
        renderStates[GFX_RS_CULLMODE] = GFX_CULL_CCW;
        renderStates[GFX_RS_ZFUNC] = GFX_CMP_LESSEQUAL;
        renderStates[GFX_RS_ALPHAFUNC] = GFX_CMP_ALWAYS;
        renderStates[GFX_RS_LIGHTING] = 1;
        renderStates[GFX_RS_TEXTUREFACTOR] = 0xFFFFFFFF;
        renderStates[GFX_RS_COLORVERTEX] = 1;
        renderStates[GFX_RS_DIFFUSEMATERIALSOURCE] = GFX_MCS_COLOR1;
        renderStates[GFX_RS_SPECULARMATERIALSOURCE] = GFX_MCS_COLOR2;
        renderStates[GFX_RS_COLORWRITEENABLE] = 0xF;
        renderStates[GFX_RS_BLENDOP] = GFX_BLENDOP_ADD;
        for (auto& sampler : samplerStates) {
            std::fill(std::begin(sampler), std::end(sampler), 0);
            sampler[GFX_SAMP_ADDRESSU] = sampler[GFX_SAMP_ADDRESSV] = sampler[GFX_SAMP_ADDRESSW] =
                GFX_TADDRESS_WRAP;
            sampler[GFX_SAMP_MAGFILTER] = sampler[GFX_SAMP_MINFILTER] = GFX_TEXF_POINT;
            sampler[GFX_SAMP_MIPFILTER] = GFX_TEXF_NONE;
        }
    }

    bool OnDeviceThread() const { return std::this_thread::get_id() == thread; }

    // The swap waits for the refresh when asked to and the driver can; a headless run's window is
    // never shown, so its swaps never wait.
    void ApplyPresentInterval(uint32_t interval) {
        const bool wanted = interval != GFX_PRESENT_INTERVAL_IMMEDIATE && !headless;
        synchronized = wanted && SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() == 1;
        if (!synchronized) {
            SDL_GL_SetSwapInterval(0);
        }
    }

    void MakeBackBuffer(uint32_t width, uint32_t height) {
        backWidth = width;
        backHeight = height;
        backDepthClean = false;
        MakeColorDepthTarget(width, height, backFramebuffer, backColor, backDepth);
        glGenFramebuffers(1, &backColorFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, backColorFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backColor, 0);
        cache.drawFramebuffer = ~0u;
    }

    void FreeBackBuffer() {
        FreeSnapshot();
        glDeleteFramebuffers(1, &backColorFramebuffer);
        glDeleteFramebuffers(1, &backFramebuffer);
        glDeleteRenderbuffers(1, &backDepth);
        glDeleteTextures(1, &backColor);
        backFramebuffer = backDepth = backColor = backColorFramebuffer = 0;
        cache.drawFramebuffer = ~0u;
    }

    void FlushPending() {
        if (!anyPending.load(std::memory_order_acquire)) {
            return;
        }
        std::vector<GLuint> textures, framebuffers, renderbuffers;
        std::vector<Spare> released;
        {
            std::lock_guard<std::mutex> lock(pendingMutex);
            anyPending.store(false, std::memory_order_relaxed);
            textures.swap(pendingTextures);
            framebuffers.swap(pendingFramebuffers);
            renderbuffers.swap(pendingRenderbuffers);
            released.swap(pendingSpares);
        }
        for (const Spare& spare : released) {
            spares.push_back(spare);
            spareBytes += spare.bytes;
            framesSinceSpareUse = 0;
        }
        while (spareBytes > SPARE_BYTES && !spares.empty()) {
            textures.push_back(spares.front().name);
            spareBytes -= spares.front().bytes;
            spares.erase(spares.begin());
        }
        if (!renderbuffers.empty()) {
            glDeleteRenderbuffers(GLsizei(renderbuffers.size()), renderbuffers.data());
        }
        if (!framebuffers.empty()) {
            glDeleteFramebuffers(GLsizei(framebuffers.size()), framebuffers.data());
            cache.drawFramebuffer = ~0u;
        }
        if (!textures.empty()) {
            glDeleteTextures(GLsizei(textures.size()), textures.data());
            std::fill(std::begin(cache.boundTexture), std::end(cache.boundTexture), ~0u);
        }
    }

    // Whether a texture of this kind may take or leave a spare: one filled from its CPU copy.
    static bool Reusable(const GfxSurfaceDesc& desc) { return (desc.usage & GFX_USAGE_RENDERTARGET) == 0; }

    // A spare of the texture's size, format and chain becomes its GL object, filled from the CPU
    // copy into the storage it has; false when none waits (or the texture is locked).
    bool TakeSpare(GfxTexture* texture, GlTextureData* data) {
        const GfxSurfaceDesc& desc = texture->GetDesc();
        if (!Reusable(desc)) {
            return false;
        }
        for (size_t i = 0; i < spares.size(); ++i) {
            const Spare& spare = spares[i];
            if (spare.width != desc.width || spare.height != desc.height || spare.format != desc.format ||
                spare.usage != desc.usage) {
                continue;
            }
            std::lock_guard<std::mutex> lock(texture->GetMutex());
            if (texture->IsLocked() || texture->GetTexels() == nullptr) {
                return false;
            }
            data->name = spare.name;
            spareBytes -= spare.bytes;
            spares.erase(spares.begin() + std::ptrdiff_t(i));
            framesSinceSpareUse = 0;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, data->name);
            cache.boundTexture[0] = data->name;
            UploadTexels(texture, data, true);  // a spare's storage is 32-bit
            return true;
        }
        return false;
    }

    // The texture's GL object, made and filled from the CPU copy when that changed.
    GlTextureData* Prepare(GfxTexture* texture) {
        auto* data = static_cast<GlTextureData*>(texture->GetBackendData());
        if (data == nullptr) {
            return nullptr;
        }
        const GfxSurfaceDesc& desc = texture->GetDesc();
        bool alphaOnly = desc.format == GFX_FMT_A8;
        if (data->name == 0 && TakeSpare(texture, data)) {
            return data;
        }
        if (data->name == 0) {
            glGenTextures(1, &data->name);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, data->name);
            cache.boundTexture[0] = data->name;
            // A texture that is not a render target takes its texels with its storage, in one pass.
            const bool withTexels = (desc.usage & GFX_USAGE_RENDERTARGET) == 0;
            {
                std::unique_lock<std::mutex> lock(texture->GetMutex(), std::defer_lock);
                if (withTexels) {
                    lock.lock();
                }
                if (withTexels && !texture->IsLocked() && texture->GetTexels() != nullptr) {
                    UploadTexels(texture, data, false);
                } else {
                    const TexelLayout layout = LayoutOf(desc.format, withTexels);
                    glTexImage2D(GL_TEXTURE_2D, 0, layout.internalFormat, GLsizei(desc.width),
                                 GLsizei(desc.height), 0, layout.format, layout.type, nullptr);
                }
            }
            if (alphaOnly) {
                GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
                glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
            } else if (desc.format == GFX_FMT_X8R8G8B8) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
            }
            // Without a chain level 0 is sampled whatever the mip filter asks.
            if ((desc.usage & GFX_USAGE_AUTOGENMIPMAP) == 0) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            }
            if ((desc.usage & GFX_USAGE_RENDERTARGET) != 0) {
                glGenFramebuffers(1, &data->framebuffer);
                glBindFramebuffer(GL_FRAMEBUFFER, data->framebuffer);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, data->name, 0);
                glGenRenderbuffers(1, &data->depth);
                glBindRenderbuffer(GL_RENDERBUFFER, data->depth);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(desc.width),
                                      GLsizei(desc.height));
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                          data->depth);
                cache.drawFramebuffer = ~0u;
                data->uploadedVersion = texture->GetVersion();
            }
        }
        if ((desc.usage & GFX_USAGE_RENDERTARGET) == 0 && data->uploadedVersion != texture->GetVersion()) {
            std::lock_guard<std::mutex> lock(texture->GetMutex());
            if (!texture->IsLocked() && texture->GetTexels() != nullptr) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, data->name);
                cache.boundTexture[0] = data->name;
                UploadTexels(texture, data, true);
            }
        }
        return data;
    }

    GLuint FramebufferOf(GfxSurface* surface) {
        if (surface == nullptr) {
            return 0;
        }
        if (surface->IsBackBuffer()) {
            return surface == backBuffer ? backFramebuffer : 0;
        }
        GlTextureData* data = Prepare(surface->GetTexture());
        return data != nullptr ? data->framebuffer : 0;
    }

    void BindDrawFramebuffer(GLuint framebuffer) {
        if (cache.drawFramebuffer != framebuffer) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
            cache.drawFramebuffer = framebuffer;
        }
    }

    void Enable(GLenum capability, bool on, int& cached) {
        if (cached != int(on)) {
            on ? glEnable(capability) : glDisable(capability);
            cached = int(on);
        }
    }

    void ApplyScissor() {
        const bool clipping = Clipping();
        bool on = renderStates[GFX_RS_SCISSORTESTENABLE] != 0 || clipping;
        const GfxRect r =
            clipping ? GlFrameDiff::Intersection(ScissorArea(), diff.GetClip()[clipPass]) : scissor;
        Enable(GL_SCISSOR_TEST, on, cache.scissorTest);
        if (on && std::memcmp(&cache.scissor, &r, sizeof r) != 0) {
            // Targets are stored top row first, so the rectangle maps unchanged.
            glScissor(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
            cache.scissor = r;
        }
    }

    // The states of the next draw as the engine set them, and what the target's depth holds.
    GlDrawStates RequestedDrawStates() {
        GlDrawStates states;
        states.blend = renderStates[GFX_RS_ALPHABLENDENABLE] != 0;
        states.sourceBlend = renderStates[GFX_RS_SRCBLEND];
        states.destinationBlend = renderStates[GFX_RS_DESTBLEND];
        states.alphaTest = renderStates[GFX_RS_ALPHATESTENABLE] != 0;
        states.alphaFunc = renderStates[GFX_RS_ALPHAFUNC];
        states.alphaRef = renderStates[GFX_RS_ALPHAREF];
        states.depthTest = renderStates[GFX_RS_ZENABLE] != 0;
        states.depthFunc = renderStates[GFX_RS_ZFUNC];
        states.depthWrite = renderStates[GFX_RS_ZWRITEENABLE] != 0;
        states.depthClean = DepthClean(renderTarget);
        states.stencil = renderStates[GFX_RS_STENCILENABLE] != 0;
        return states;
    }

    // Whether a target's depth holds only the far plane; null for a surface without depth.
    bool* DepthCleanFlag(GfxSurface* surface) {
        if (surface == nullptr) {
            return nullptr;
        }
        if (surface->IsBackBuffer()) {
            return &backDepthClean;
        }
        auto* data = static_cast<GlTextureData*>(surface->GetTexture()->GetBackendData());
        return data != nullptr ? &data->depthClean : nullptr;
    }
    bool DepthClean(GfxSurface* surface) {
        const bool* flag = DepthCleanFlag(surface);
        return flag != nullptr && *flag;
    }

    // The alpha of what the next draw reads: its vertices (minIndex on, vertexCount of them), the
    // material, the texture factor and the textures of the stages the program reads.
    GlAlphaSources AlphaSources(const void* vertices, uint32_t minIndex, uint32_t vertexCount,
                                uint32_t stride) {
        GlAlphaSources sources;
        const GlFixedFunctionState& state = fixed.GetState();
        if ((fvf & GFX_FVF_DIFFUSE) != 0 && vertexCount > 0) {
            const size_t offset = 12 + ((fvf & GFX_FVF_NORMAL) != 0 ? 12 : 0) + 3;  // B, G, R, A
            const uint8_t* at = static_cast<const uint8_t*>(vertices) + size_t(minIndex) * stride + offset;
            uint8_t low = 255, high = 0;
            for (uint32_t i = 0; i < vertexCount; ++i, at += stride) {
                low = *at < low ? *at : low;
                high = *at > high ? *at : high;
            }
            sources.vertex = GlAlphaRange::OfBytes(low, high);
        } else {
            sources.vertex = GlAlphaRange::Exactly(1.0f);
        }
        sources.material = GlAlphaRange::Exactly(state.material.diffuse.a);
        sources.factor = GlAlphaRange::OfBytes(state.textureFactor >> 24, state.textureFactor >> 24);
        const GlStateKey& key = fixed.GetKey();
        for (uint32_t stage = 0; stage < key.stageCount; ++stage) {
            if (!GlStateKey::ReadsTexture(key.stages[stage])) {
                continue;
            }
            GfxTexture* texture = stageTextures[stage];
            auto* data =
                texture != nullptr ? static_cast<GlTextureData*>(texture->GetBackendData()) : nullptr;
            if (data == nullptr) {
                sources.textures[stage] = GlAlphaRange::Exactly(1.0f);  // the white stand-in
                continue;
            }
            // Read from the CPU copy, so that a draw found to change nothing uploads nothing.
            if (data->alphaVersion != texture->GetVersion() &&
                (texture->GetDesc().usage & GFX_USAGE_RENDERTARGET) == 0) {
                std::lock_guard<std::mutex> lock(texture->GetMutex());
                if (!texture->IsLocked()) {
                    NoteAlpha(texture, data);
                }
            }
            uint32_t low = data->alphaLow;
            const uint32_t* sampler = samplerStates[stage];
            if (sampler[GFX_SAMP_ADDRESSU] == GFX_TADDRESS_BORDER ||
                sampler[GFX_SAMP_ADDRESSV] == GFX_TADDRESS_BORDER) {
                low = 0;  // the border may be clear
            }
            sources.textures[stage] = GlAlphaRange::OfBytes(low, data->alphaHigh);
        }
        return sources;
    }

    void ApplyDrawStates(const GlDrawStates& states) {
        const bool colorOnly = renderTarget == backBuffer && backColorFramebuffer != 0 && backDepthClean &&
                               !states.depthTest && !states.depthWrite && !states.stencil;
        BindDrawFramebuffer(colorOnly ? backColorFramebuffer : FramebufferOf(renderTarget));
        Enable(GL_DEPTH_TEST, states.depthTest, cache.depthTest);
        GLenum function = CompareFunction(states.depthFunc);
        if (states.depthTest && cache.depthFunction != function) {
            glDepthFunc(function);
            cache.depthFunction = function;
        }
        int mask = states.depthWrite ? 1 : 0;
        if (cache.depthMask != mask) {
            glDepthMask(mask ? GL_TRUE : GL_FALSE);
            cache.depthMask = mask;
        }
        uint32_t cull = renderStates[GFX_RS_CULLMODE];
        Enable(GL_CULL_FACE, cull == GFX_CULL_CW || cull == GFX_CULL_CCW, cache.cull);
        // Drawn y-flipped, on-screen clockwise faces arrive counter-clockwise: those are the front.
        GLenum face = cull == GFX_CULL_CW ? GL_FRONT : GL_BACK;
        if (cache.cull == 1 && cache.cullFace != face) {
            glCullFace(face);
            cache.cullFace = face;
        }
        Enable(GL_BLEND, states.blend, cache.blend);
        GLenum source = BlendFactor(states.sourceBlend);
        GLenum destination = BlendFactor(states.destinationBlend);
        // Adding by source alpha into the back buffer, whose alpha is never shown, adds the alpha
        // whole: the colour is the same, and the software rasteriser's fast path for screen-aligned
        // rectangles adds a wrong colour for the plain form on some processor counts.
        const GLenum alphaSource =
            renderTarget == backBuffer && source == GL_SRC_ALPHA && destination == GL_ONE ? GL_ONE : source;
        if (states.blend && (cache.sourceBlend != source || cache.destinationBlend != destination ||
                             cache.alphaSource != alphaSource)) {
            if (alphaSource == source) {
                glBlendFunc(source, destination);
            } else {
                glBlendFuncSeparate(source, destination, alphaSource, destination);
            }
            cache.sourceBlend = source;
            cache.destinationBlend = destination;
            cache.alphaSource = alphaSource;
        }
        int wireframe = renderStates[GFX_RS_FILLMODE] == GFX_FILL_WIREFRAME ? 1 : 0;
        if (cache.wireframe != wireframe) {
            glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
            cache.wireframe = wireframe;
        }
        ApplyScissor();
    }

    // The textures and samplers of the stages the current program reads, stage s on unit s.
    void ApplyStages() {
        const GlStateKey& key = fixed.GetKey();
        GLuint names[GFX_MAX_STAGES] = {};
        // Prepared first: an upload binds on unit 0.
        for (uint32_t stage = 0; stage < key.stageCount; ++stage) {
            if (!GlStateKey::ReadsTexture(key.stages[stage])) {
                continue;
            }
            GlTextureData* data = stageTextures[stage] != nullptr ? Prepare(stageTextures[stage]) : nullptr;
            names[stage] = data != nullptr && data->name != 0 ? data->name : whiteTexture;
        }
        for (uint32_t stage = 0; stage < key.stageCount; ++stage) {
            if (names[stage] == 0) {
                continue;
            }
            if (cache.boundTexture[stage] != names[stage]) {
                glActiveTexture(GL_TEXTURE0 + stage);
                glBindTexture(GL_TEXTURE_2D, names[stage]);
                cache.boundTexture[stage] = names[stage];
            }
            const uint32_t* s = samplerStates[stage];
            int mag = s[GFX_SAMP_MAGFILTER] >= GFX_TEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
            // A texture without a chain samples its level 0 whatever the mip filter asks; asking for
            // none spares a software rasteriser the level of detail of every fragment.
            const GfxTexture* bound = stageTextures[stage];
            const bool chain = bound != nullptr && (bound->GetDesc().usage & GFX_USAGE_AUTOGENMIPMAP) != 0;
            int min =
                MinFilter(s[GFX_SAMP_MINFILTER], chain ? s[GFX_SAMP_MIPFILTER] : uint32_t(GFX_TEXF_NONE));
            int u = AddressMode(s[GFX_SAMP_ADDRESSU]), v = AddressMode(s[GFX_SAMP_ADDRESSV]);
            if (cache.samplerMag[stage] != mag) {
                glSamplerParameteri(samplers[stage], GL_TEXTURE_MAG_FILTER, mag);
                cache.samplerMag[stage] = mag;
            }
            if (cache.samplerMin[stage] != min) {
                glSamplerParameteri(samplers[stage], GL_TEXTURE_MIN_FILTER, min);
                cache.samplerMin[stage] = min;
            }
            if (cache.samplerU[stage] != u) {
                glSamplerParameteri(samplers[stage], GL_TEXTURE_WRAP_S, u);
                cache.samplerU[stage] = u;
            }
            if (cache.samplerV[stage] != v) {
                glSamplerParameteri(samplers[stage], GL_TEXTURE_WRAP_T, v);
                cache.samplerV[stage] = v;
            }
        }
        glActiveTexture(GL_TEXTURE0);
    }

    void ApplyVertexFormat(uint32_t format, uint32_t stride) {
        if (cache.fvf == format && cache.stride == stride) {
            return;
        }
        cache.fvf = format;
        cache.stride = stride;
        using G = GlShaderGenerator;
        uintptr_t offset = 12;
        glEnableVertexAttribArray(G::ATTRIB_POSITION);
        glVertexAttribPointer(G::ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, GLsizei(stride), nullptr);
        if (format & GFX_FVF_NORMAL) {
            glEnableVertexAttribArray(G::ATTRIB_NORMAL);
            glVertexAttribPointer(G::ATTRIB_NORMAL, 3, GL_FLOAT, GL_FALSE, GLsizei(stride),
                                  reinterpret_cast<const void*>(offset));
            offset += 12;
        } else {
            glDisableVertexAttribArray(G::ATTRIB_NORMAL);
        }
        if (format & GFX_FVF_DIFFUSE) {
            glEnableVertexAttribArray(G::ATTRIB_DIFFUSE);
            glVertexAttribPointer(G::ATTRIB_DIFFUSE, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride),
                                  reinterpret_cast<const void*>(offset));
            offset += 4;
        } else {
            glDisableVertexAttribArray(G::ATTRIB_DIFFUSE);
            glVertexAttrib4f(G::ATTRIB_DIFFUSE, 1, 1, 1, 1);  // white without vertex colours
        }
        if (format & GFX_FVF_SPECULAR) {
            offset += 4;
        }
        if (format & GFX_FVF_TEX1) {
            glEnableVertexAttribArray(G::ATTRIB_TEXCOORD);
            glVertexAttribPointer(G::ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, GLsizei(stride),
                                  reinterpret_cast<const void*>(offset));
        } else {
            glDisableVertexAttribArray(G::ATTRIB_TEXCOORD);
            glVertexAttrib2f(G::ATTRIB_TEXCOORD, 0, 0);
        }
    }

    // Bytes into a stream's buffer (bound to its target) at an offset that is a multiple of
    // `align`, which is returned. A draw larger than the buffer gets storage of its size.
    static size_t Write(Stream& stream, size_t minimum, const void* bytes, size_t size, size_t align) {
        size_t offset = (stream.used + align - 1) / align * align;
        if (stream.capacity < size) {
            stream.capacity = std::max(minimum, size);
            glBufferData(stream.target, GLsizeiptr(stream.capacity), nullptr, GL_STREAM_DRAW);
            offset = 0;
        } else if (offset + size > stream.capacity) {
            // Started again from the front: the old contents are given up, so that a driver still
            // reading them may hand the buffer new storage rather than wait, and one that has read
            // them already (a software rasteriser reads a draw's vertices as it is made) need not
            // allocate anything.
            glMapBufferRange(stream.target, 0, GLsizeiptr(stream.capacity),
                             GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
            glUnmapBuffer(stream.target);
            offset = 0;
        }
        glBufferSubData(stream.target, GLintptr(offset), GLsizeiptr(size), bytes);
        stream.used = offset + size;
        return offset;
    }

    void SetTarget(GfxSurface* surface) {
        renderTarget = surface;
        GfxSurfaceDesc desc;
        surface->GetDesc(desc);
        targetWidth = desc.width;
        targetHeight = desc.height;
        BindDrawFramebuffer(FramebufferOf(surface));
        glViewport(0, 0, GLsizei(targetWidth), GLsizei(targetHeight));
        scissor = GfxRect{0, 0, int32_t(targetWidth), int32_t(targetHeight)};
    }
};

GlDevice::GlDevice() : impl(std::make_unique<Impl>()) {
    impl->ownerThread = GetCurrentThreadId();
}

GlDevice::~GlDevice() {
    SDL_GL_MakeCurrent(impl->window, impl->context);
    RunTextureQueue();
    impl->FlushPending();
    for (GfxTexture* texture : GetLiveTextures()) {
        if (auto* data = static_cast<GlTextureData*>(texture->GetBackendData())) {
            glDeleteTextures(1, &data->name);
            glDeleteFramebuffers(1, &data->framebuffer);
            glDeleteRenderbuffers(1, &data->depth);
            data->name = data->framebuffer = data->depth = 0;
        }
    }
    for (const Impl::Spare& spare : impl->spares) {
        glDeleteTextures(1, &spare.name);
    }
    impl->FreeBackBuffer();
    if (impl->lastFrame != nullptr) {
        glDeleteSync(impl->lastFrame);
    }
    glDeleteSamplers(GFX_MAX_STAGES, impl->samplers);
    glDeleteBuffers(1, &impl->vertexBuffer);
    glDeleteBuffers(1, &impl->indexBuffer);
    glDeleteVertexArrays(1, &impl->vertexArray);
    impl->fixed.ClearPrograms();
    glDeleteTextures(1, &impl->whiteTexture);
    if (impl->backBuffer != nullptr) {
        impl->backBuffer->Release();
    }
    SDL_GL_MakeCurrent(impl->window, nullptr);
    SDL_GL_DeleteContext(impl->context);
}

GlDevice* GlDevice::Create(void* sdlWindow, GfxPresentParameters& parameters, const GfxCaps& caps,
                           void* spareContext) {
    (void)caps;
    SDL_Window* window = static_cast<SDL_Window*>(sdlWindow);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A second context costs the driver's start-up again: the spare one serves when it can.
    SDL_GLContext context = static_cast<SDL_GLContext>(spareContext);
    if (context != nullptr && SDL_GL_MakeCurrent(window, context) != 0) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (context == nullptr) {
        context = SDL_GL_CreateContext(window);
        if (context == nullptr) {
            return nullptr;
        }
    }
    SDL_GL_MakeCurrent(window, context);
    GlDevice* device = new GlDevice();
    Impl& d = *device->impl;
    d.window = window;
    d.context = context;
    d.headless = IsHeadless();
    d.ApplyPresentInterval(parameters.presentationInterval);
    d.thread = std::this_thread::get_id();
    if (parameters.windowed && (parameters.backBufferWidth == 0 || parameters.backBufferHeight == 0)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        parameters.backBufferWidth = uint32_t(std::max(1, w));
        parameters.backBufferHeight = uint32_t(std::max(1, h));
    }
    d.parameters = parameters;
    const uint32_t white = 0xFFFFFFFF;
    glGenTextures(1, &d.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, d.whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenVertexArrays(1, &d.vertexArray);
    glBindVertexArray(d.vertexArray);
    glGenBuffers(1, &d.vertexBuffer);
    glGenBuffers(1, &d.indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, d.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.indexBuffer);
    glGenSamplers(GFX_MAX_STAGES, d.samplers);
    for (uint32_t stage = 0; stage < GFX_MAX_STAGES; ++stage) {
        glBindSampler(stage, d.samplers[stage]);
    }
    d.MakeBackBuffer(parameters.backBufferWidth, parameters.backBufferHeight);
    d.backBuffer = device->NewBackBuffer(parameters);
    d.SetTarget(d.backBuffer);
    return device;
}

GfxResult GlDevice::Reset(GfxPresentParameters& parameters) {
    impl->Entered("Reset");
    RunTextureQueue();  // textures released elsewhere go before the live ones are counted
    if (CheckReset(impl->backBuffer) != GFX_OK) {
        return GFX_ERR_INVALID_CALL;
    }
    if (parameters.windowed && (parameters.backBufferWidth == 0 || parameters.backBufferHeight == 0)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(impl->window, &w, &h);
        parameters.backBufferWidth = uint32_t(std::max(1, w));
        parameters.backBufferHeight = uint32_t(std::max(1, h));
    }
    impl->parameters = parameters;
    impl->ApplyPresentInterval(parameters.presentationInterval);
    impl->reusing = impl->lastDrawn = false;  // a new back buffer holds no picture
    impl->lastMarks.clear();
    impl->FreeBackBuffer();
    impl->MakeBackBuffer(parameters.backBufferWidth, parameters.backBufferHeight);
    impl->backBuffer->Release();
    impl->backBuffer = NewBackBuffer(parameters);
    impl->SetTarget(impl->backBuffer);
    return GFX_OK;
}

GfxResult GlDevice::Present() {
    impl->Entered("Present");
    Impl& d = *impl;
    if (d.inScene) {
        return GFX_ERR_INVALID_CALL;
    }
    RunTextureQueue();
    d.FlushPending();
    if (!d.spares.empty() && ++d.framesSinceSpareUse > Impl::SPARE_FRAMES) {
        for (const Impl::Spare& spare : d.spares) {
            glDeleteTextures(1, &spare.name);
        }
        d.spares.clear();
        d.spareBytes = 0;
        std::fill(std::begin(d.cache.boundTexture), std::end(d.cache.boundTexture), ~0u);
    }
    int windowWidth = 0, windowHeight = 0;
    SDL_GL_GetDrawableSize(d.window, &windowWidth, &windowHeight);
    // Scaled to the window; full screen keeps the aspect with black bars.
    int x0 = 0, y0 = 0, x1 = windowWidth, y1 = windowHeight;
    if (!d.parameters.windowed && d.backWidth > 0 && d.backHeight > 0) {
        double scale = std::min(double(windowWidth) / d.backWidth, double(windowHeight) / d.backHeight);
        int w = int(d.backWidth * scale), h = int(d.backHeight * scale);
        x0 = (windowWidth - w) / 2;
        y0 = (windowHeight - h) / 2;
        x1 = x0 + w;
        y1 = y0 + h;
    }
    // A headless run's window is never seen (captures read the back buffer itself), so the copy
    // into it, which on a software rasteriser also builds a shader, is left out there.
    const bool drawn = GetFrameCapture().IsFrameDrawn();
    if (!drawn) {
        d.diff.Reset();
        d.reusing = d.lastDrawn = false;  // the picture there is an older frame's
        d.lastMarks.clear();
        d.keepMark = d.snapshotWanted = -1;
    }
    d.EndFrameHash();
    if (!d.headless) {
        d.Enable(GL_SCISSOR_TEST, false, d.cache.scissorTest);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.backFramebuffer);
        d.BindDrawFramebuffer(0);
        if (x0 > 0 || y0 > 0) {  // the bars
            glClearColor(0, 0, 0, 1);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // The back buffer's first row is the top one: the blit turns it over.
        glBlitFramebuffer(0, 0, GLint(d.backWidth), GLint(d.backHeight), x0, y1, x1, y0, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
    }
    // The frame goes to the rasteriser now, and the one before it must be done: a swap that shows
    // nothing (headless) neither hands the driver its work nor waits for it, and the driver would
    // otherwise queue frame after frame, with every vertex buffer they hold.
    GLsync handedOver = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    if (d.lastFrame != nullptr) {
        glClientWaitSync(d.lastFrame, 0, GL_TIMEOUT_IGNORED);
        glDeleteSync(d.lastFrame);
    }
    d.lastFrame = handedOver;
    if (drawn) {
        SDL_GL_SwapWindow(d.window);
    }
    EndFrameForQuitSignal();  // a tool's frame loop stops here
    d.BindDrawFramebuffer(d.FramebufferOf(d.renderTarget));
    // Mouse positions come in window coordinates, which may differ from drawable pixels.
    int w = 0, h = 0;
    SDL_GetWindowSize(d.window, &w, &h);
    if (windowWidth > 0 && windowHeight > 0) {
        SetBackBufferView(int(d.backWidth), int(d.backHeight), x0 * w / windowWidth, y0 * h / windowHeight,
                          (x1 - x0) * w / windowWidth, (y1 - y0) * h / windowHeight);
    }
    return GFX_OK;
}

GfxResult GlDevice::BeginScene() {
    impl->Entered("BeginScene");
    if (impl->inScene) {
        return GFX_ERR_INVALID_CALL;
    }
    RunTextureQueue();
    impl->inScene = true;
    return GFX_OK;
}

GfxResult GlDevice::EndScene() {
    impl->Entered("EndScene");
    if (!impl->inScene) {
        return GFX_ERR_INVALID_CALL;
    }
    impl->inScene = false;
    return GFX_OK;
}

GfxResult GlDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
    impl->Entered("Clear");
    Impl& d = *impl;
    d.FlushPending();
    d.Note(Impl::NOTE_CLEAR, (uint64_t(flags) << 32) | color, (uint64_t(FloatBits(z)) << 32) | stencil);
    if (d.Noting()) {
        const bool back = d.renderTarget == d.backBuffer;
        if (!d.NoteOperation(Mix(Mix(NOTE_CLEAR_ID, (uint64_t(flags) << 32) | color),
                                 (uint64_t(FloatBits(z)) << 32) | stencil),
                             back ? GlFrameDiff::PIXELS : GlFrameDiff::ELSEWHERE,
                             back ? d.ScissorArea() : GfxRect{})) {
            return GFX_OK;
        }
    }
    if (!GetFrameCapture().IsFrameDrawn() || d.LeftOut()) {
        return GFX_OK;  // a frame nobody sees, or one whose picture is there already
    }
    d.BindDrawFramebuffer(d.FramebufferOf(d.renderTarget));
    d.ApplyScissor();
    GLbitfield mask = 0;
    if (flags & GFX_CLEAR_TARGET) {
        glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                     float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);  // whatever the write mask says
        mask |= GL_COLOR_BUFFER_BIT;
    }
    bool* clean = (flags & GFX_CLEAR_ZBUFFER) != 0 ? d.DepthCleanFlag(d.renderTarget) : nullptr;
    if (clean != nullptr && *clean && z >= 1.0f) {
        // The depth is at the far plane already (no draw wrote it since): the interface's layers
        // each clear it, and on a software rasteriser a clear of nothing costs a pass over it.
        flags &= ~uint32_t(GFX_CLEAR_ZBUFFER);
    }
    if (flags & GFX_CLEAR_ZBUFFER) {
        // The whole depth at the far plane: tests against it pass until a draw writes depth.
        if (clean != nullptr) {
            const GfxRect& r = d.scissor;
            const bool whole = d.renderStates[GFX_RS_SCISSORTESTENABLE] == 0 ||
                               (r.left <= 0 && r.top <= 0 && r.right >= int32_t(d.targetWidth) &&
                                r.bottom >= int32_t(d.targetHeight));
            *clean = whole && z >= 1.0f;
        }
        glClearDepth(z);
        if (d.cache.depthMask != 1) {
            glDepthMask(GL_TRUE);
            d.cache.depthMask = 1;
        }
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & GFX_CLEAR_STENCIL) {
        glClearStencil(GLint(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask != 0) {
        d.InEachArea(d.ScissorArea(), [&] { glClear(mask); });
    }
    return GFX_OK;
}

GfxResult GlDevice::SetRenderState(GfxRenderState state, uint32_t value) {
    impl->Entered("SetRenderState");
    if (state >= 256) {
        return GFX_ERR_INVALID_CALL;
    }
    if (GlFixedFunctionState::Owns(state)) {
        GfxResult result = impl->fixed.GetState().SetRenderState(state, value);
        if (result != GFX_OK) {
            return result;
        }
    }
    impl->renderStates[state] = value;
    impl->Note(Impl::NOTE_RENDER_STATE, state, value);
    return GFX_OK;
}

GfxResult GlDevice::SetSamplerState(uint32_t sampler, GfxSamplerState state, uint32_t value) {
    impl->Entered("SetSamplerState");
    if (sampler >= GFX_MAX_STAGES || state >= 8) {
        return sampler < 16 ? GFX_OK : GFX_ERR_INVALID_CALL;
    }
    impl->samplerStates[sampler][state] = value;
    impl->Note(Impl::NOTE_SAMPLER_STATE, (uint64_t(sampler) << 32) | state, value);
    return GFX_OK;
}

GfxResult GlDevice::SetTextureStageState(uint32_t stage, GfxStageState state, uint32_t value) {
    impl->Note(Impl::NOTE_STAGE_STATE, (uint64_t(stage) << 32) | state, value);
    return impl->fixed.GetState().SetTextureStageState(stage, state, value);
}

GfxResult GlDevice::SetTexture(uint32_t stage, GfxTexture* texture) {
    impl->Entered("SetTexture");
    RunTextureQueue();
    if (CheckSetTexture(stage, texture) != GFX_OK) {
        return GFX_ERR_INVALID_CALL;
    }
    impl->stageTextures[stage] = texture;
    if (texture != nullptr) {
        impl->Prepare(texture);  // made and filled on its first use
    }
    return GFX_OK;
}

GfxResult GlDevice::SetTransform(GfxTransform transform, const float matrix[16]) {
    impl->Note(Impl::NOTE_TRANSFORM, transform);
    if (matrix != nullptr) {
        impl->NoteBytes(Impl::NOTE_TRANSFORM, matrix, 16 * sizeof(float));
    }
    return impl->fixed.GetState().SetTransform(transform, matrix);
}

GfxResult GlDevice::SetMaterial(const GfxMaterial& material) {
    impl->NoteBytes(Impl::NOTE_MATERIAL, &material, sizeof(material));
    return impl->fixed.GetState().SetMaterial(material);
}

GfxResult GlDevice::SetLight(uint32_t index, const GfxLight& light) {
    impl->Note(Impl::NOTE_LIGHT, index);
    impl->NoteBytes(Impl::NOTE_LIGHT, &light, sizeof(light));
    return impl->fixed.GetState().SetLight(index, light);
}

GfxResult GlDevice::LightEnable(uint32_t index, bool enable) {
    impl->Note(Impl::NOTE_LIGHT_ENABLE, index, enable ? 1 : 0);
    return impl->fixed.GetState().LightEnable(index, enable);
}

GfxResult GlDevice::SetScissorRect(const GfxRect& rect) {
    impl->Entered("SetScissorRect");
    impl->scissor = rect;
    impl->Note(Impl::NOTE_SCISSOR, (uint64_t(uint32_t(rect.left)) << 32) | uint32_t(rect.top),
               (uint64_t(uint32_t(rect.right)) << 32) | uint32_t(rect.bottom));
    return GFX_OK;
}

GfxResult GlDevice::SetFVF(uint32_t fvf) {
    impl->Note(Impl::NOTE_FVF, fvf);
    GfxResult result = impl->fixed.GetState().SetFVF(fvf);
    if (result == GFX_OK) {
        impl->fvf = fvf;
    }
    return result;
}

GfxResult GlDevice::DrawIndexedPrimitiveUP(GfxPrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                           uint32_t primitiveCount, const void* indices,
                                           GfxFormat indexFormat, const void* vertices, uint32_t stride) {
    impl->Entered("DrawIndexedPrimitiveUP");
    GfxResult result =
        CheckIndexedDraw(type, minIndex, vertexCount, primitiveCount, indices, indexFormat, vertices, stride);
    if (result != GFX_OK) {
        return result;
    }
    GLenum mode = type == GFX_PT_TRIANGLELIST ? GL_TRIANGLES : type == GFX_PT_LINELIST ? GL_LINES : 0;
    if (mode == 0 || stride < GfxVertexStride(impl->fvf) || GfxVertexStride(impl->fvf) == 0) {
        return GFX_ERR_INVALID_CALL;
    }
    Impl& d = *impl;
    d.FlushPending();
    uint32_t indexCount = IndexCount(type, primitiveCount);
    const size_t indexSize = indexFormat == GFX_FMT_INDEX16 ? 2 : 4;
    size_t indexBytes = size_t(indexCount) * indexSize;
    // The vertices the indices reach: minIndex on.
    const uint8_t* reached = static_cast<const uint8_t*>(vertices) + size_t(minIndex) * stride;
    size_t vertexBytes = size_t(vertexCount) * stride;
    GfxRect bounds{0, 0, int32_t(d.targetWidth), int32_t(d.targetHeight)};  // what the draw may touch
    if (d.reuseAllowed) {
        uint64_t data =
            Mix(Mix(HASH_SEED, (uint64_t(type) << 32) | indexFormat), (uint64_t(minIndex) << 32) | stride);
        data = MixBytes(data, indices, indexBytes);
        data = MixBytes(data, reached, vertexBytes);
        d.Note(Impl::NOTE_DRAW, data);
        d.NoteTextures();
        if (d.Noting()) {
            const bool back = d.renderTarget == d.backBuffer;
            const GlFixedFunctionState& s = d.fixed.GetState();
            const GfxRect area = d.ScissorArea();
            bounds = back ? GlFrameDiff::DrawBounds(s.world, s.view, s.projection, vertices, minIndex,
                                                    vertexCount, stride, d.targetWidth, d.targetHeight, &area)
                          : GfxRect{};
            if (!d.NoteOperation(data, back ? GlFrameDiff::PIXELS : GlFrameDiff::ELSEWHERE, bounds)) {
                return GFX_OK;  // wholly outside the area this frame draws
            }
        }
    }
    if (!GetFrameCapture().IsFrameDrawn() || d.LeftOut()) {
        return GFX_OK;  // a frame nobody sees, or one whose picture is there already
    }
    // The program of the current fixed-function state (which stages have a texture is part of it,
    // taken here on the device's thread), with its uniforms.
    GlFixedFunctionState& fixedState = d.fixed.GetState();
    for (uint32_t stage = 0; stage < GFX_MAX_STAGES; ++stage) {
        fixedState.SetStageTextured(stage, d.stageTextures[stage] != nullptr);
    }
    // The states this draw needs: what its fragments' alpha makes needless is left out, and a draw
    // that would change nothing is not made.
    GlDrawStates states = d.RequestedDrawStates();
    const GlAlphaRange alpha =
        ReadsAlpha(states)
            ? FragmentAlpha(d.fixed.GetKey(), d.AlphaSources(vertices, minIndex, vertexCount, stride))
            : GlAlphaRange{};
    if (!DecideDraw(alpha, states)) {
        return GFX_OK;
    }
    fixedState.SetRenderState(GFX_RS_ALPHATESTENABLE, states.alphaTest ? 1 : 0);
    d.ApplyDrawStates(states);
    if (!d.fixed.Apply(d.targetWidth, d.targetHeight)) {
        return GFX_ERR_DRIVER_INTERNAL_ERROR;
    }
    if (states.depthTest && states.depthWrite) {
        if (bool* clean = d.DepthCleanFlag(d.renderTarget)) {
            *clean = false;
        }
    }
    d.ApplyStages();
    // The vertices the indices reach where the stream has room; the base vertex takes the indices
    // there.
    const size_t vertexOffset =
        Impl::Write(d.vertexStream, Impl::STREAM_VERTEX_BYTES, reached, vertexBytes, stride);
    const size_t indexOffset =
        Impl::Write(d.indexStream, Impl::STREAM_INDEX_BYTES, indices, indexBytes, indexSize);
    const GLint baseVertex = GLint(vertexOffset / stride) - GLint(minIndex);
    d.ApplyVertexFormat(d.fvf, stride);
    d.InEachArea(bounds, [&] {
        glDrawRangeElementsBaseVertex(mode, minIndex, minIndex + vertexCount - 1, GLsizei(indexCount),
                                      indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                      reinterpret_cast<const void*>(indexOffset), baseVertex);
    });
    return GFX_OK;
}

GfxResult GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  GfxFormat format, GfxPool pool, GfxTexture** texture) {
    GfxResult result = NewTexture(width, height, levels, usage, format, pool, texture);
    if (result == GFX_OK && pool != GFX_POOL_SYSTEMMEM) {
        (*texture)->SetBackendData(std::make_unique<GlTextureData>());
    }
    return result;
}

void GlDevice::UploadTexture(GfxTexture* texture) {
    impl->Entered("UploadTexture");
    // A texture no draw has read yet gets its GL object when one first does (SetTexture, or as a
    // target): a picture loaded but never shown costs no GPU copy.
    auto* data = static_cast<GlTextureData*>(texture->GetBackendData());
    if (data != nullptr && data->name != 0) {
        impl->Prepare(texture);
    }
}

void GlDevice::TextureDestroyed(GfxTexture* texture) {
    Impl& d = *impl;
    for (GfxTexture*& bound : d.stageTextures) {
        if (bound == texture) {
            bound = nullptr;
        }
    }
    if (d.renderTarget != nullptr && d.renderTarget->GetTexture() == texture) {
        d.renderTarget = d.backBuffer;
    }
    auto* data = static_cast<GlTextureData*>(texture->GetBackendData());
    if (data == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(d.pendingMutex);
    const GfxSurfaceDesc& desc = texture->GetDesc();
    const size_t bytes = size_t(texture->GetPitch()) * desc.height *
                         ((desc.usage & GFX_USAGE_AUTOGENMIPMAP) != 0 ? 4 : 3) / 3;  // a chain adds a third
    // A white texture's storage holds its alpha alone: no spare for a texture of 32-bit texels.
    if (data->name != 0 && Impl::Reusable(desc) && texture->IsReusable() && data->uploadedVersion != ~0ull &&
        !data->whiteAlpha && bytes <= Impl::SPARE_BYTES) {
        d.pendingSpares.push_back({data->name, desc.width, desc.height, desc.usage, desc.format, bytes});
    } else if (data->name != 0) {
        d.pendingTextures.push_back(data->name);
    }
    if (data->framebuffer != 0) {
        d.pendingFramebuffers.push_back(data->framebuffer);
        d.pendingRenderbuffers.push_back(data->depth);
    }
    data->name = data->framebuffer = data->depth = 0;
    d.anyPending.store(true, std::memory_order_release);
}

GfxResult GlDevice::GetRenderTarget(uint32_t index, GfxSurface** surface) {
    if (index != 0 || surface == nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    *surface = impl->renderTarget;
    impl->renderTarget->AddRef();
    return GFX_OK;
}

GfxResult GlDevice::SetRenderTarget(uint32_t index, GfxSurface* surface) {
    impl->Entered("SetRenderTarget");
    if (CheckSetRenderTarget(index, surface, impl->backBuffer) != GFX_OK) {
        return GFX_ERR_INVALID_CALL;
    }
    impl->FlushPending();
    impl->SetTarget(surface);
    impl->Note(Impl::NOTE_TARGET, Impl::SurfaceId(surface),
               (uint64_t(impl->targetWidth) << 32) | impl->targetHeight);
    return GFX_OK;
}

GfxResult GlDevice::StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* destination,
                                const GfxRect* destinationRect, GfxTextureFilter filter) {
    impl->Entered("StretchRect");
    Impl& d = *impl;
    GfxSurfaceDesc from, to;
    if (CheckStretchRect(source, destination, from, to) != GFX_OK) {
        return GFX_ERR_INVALID_CALL;
    }
    GLuint read = d.FramebufferOf(source), draw = d.FramebufferOf(destination);
    if (read == 0 || draw == 0) {
        return GFX_ERR_INVALID_CALL;
    }
    GfxRect s =
        sourceRect != nullptr ? *sourceRect : GfxRect{0, 0, int32_t(from.width), int32_t(from.height)};
    GfxRect t =
        destinationRect != nullptr ? *destinationRect : GfxRect{0, 0, int32_t(to.width), int32_t(to.height)};
    d.Note(Impl::NOTE_STRETCH, Impl::SurfaceId(source), Impl::SurfaceId(destination));
    d.NoteBytes(Impl::NOTE_STRETCH, &s, sizeof(s));
    d.NoteBytes(Impl::NOTE_STRETCH, &t, sizeof(t));
    d.Note(Impl::NOTE_STRETCH, filter);
    if (d.Noting()) {
        // A copy from or to the back buffer reads or writes it whole: no clipped frame holds it.
        const bool back = source->IsBackBuffer() || destination->IsBackBuffer();
        d.NoteOperation(NextSerial(), back ? GlFrameDiff::WHOLE_FRAME : GlFrameDiff::ELSEWHERE, GfxRect{});
    }
    if (d.LeftOut()) {
        return GFX_OK;  // the target holds what the frame alike left there
    }
    d.Enable(GL_SCISSOR_TEST, false, d.cache.scissorTest);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    d.BindDrawFramebuffer(draw);
    // Both are stored top row first: no flip.
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, t.left, t.top, t.right, t.bottom, GL_COLOR_BUFFER_BIT,
                      filter == GFX_TEXF_POINT || filter == GFX_TEXF_NONE ? GL_NEAREST : GL_LINEAR);
    d.BindDrawFramebuffer(d.FramebufferOf(d.renderTarget));
    return GFX_OK;
}

GfxResult GlDevice::GetRenderTargetData(GfxSurface* source, GfxSurface* destination) {
    impl->Entered("GetRenderTargetData");
    Impl& d = *impl;
    GfxSurfaceDesc from, to;
    if (CheckGetRenderTargetData(source, destination, from, to) != GFX_OK) {
        return GFX_ERR_INVALID_CALL;
    }
    GLuint read = d.FramebufferOf(source);
    if (read == 0) {
        return GFX_ERR_INVALID_CALL;
    }
    GfxTexture* target = destination->GetTexture();
    target->SetRefillable(false);  // the read-back is the copy's own texels from now on
    {
        std::lock_guard<std::mutex> lock(target->GetMutex());
        if (target->GetTexels() == nullptr) {
            return GFX_ERR_INVALID_CALL;  // its copy was left to the GPU: no room to read into
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GLsizei(to.width), GLsizei(to.height), GL_BGRA, GL_UNSIGNED_BYTE,
                     target->GetTexels());
    }
    target->MarkWritten();
    return GFX_OK;
}

bool GlDevice::IsPresentSynchronized() const {
    return impl->synchronized;
}

size_t GlDevice::GetSpareBytes() const {
    return impl->spareBytes;
}

void GlDevice::SetFrameReuse(bool allowed) {
    Impl& d = *impl;
    if (!allowed) {
        d.reusing = d.lastDrawn = false;
        if (d.reuseAllowed) {
            d.FreeSnapshot();  // the picture kept goes with the rest
        }
        d.marks.clear();
        d.lastMarks.clear();
    }
    d.reuseAllowed = allowed;
}

void GlDevice::Mark() {
    impl->Entered("Mark");
    impl->Mark();
}

bool GlDevice::IsFrameStale() const {
    return impl->stale;
}

uint64_t GlDevice::GetReusedFrameCount() const {
    return impl->reusedFrames;
}

int GlDevice::GetProgramCompileCount() const {
    return impl->fixed.GetCache().GetCompileCount();
}

bool GlDevice::ReadBackBuffer(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) {
    impl->Entered("ReadBackBuffer");
    Impl& d = *impl;
    width = d.backWidth;
    height = d.backHeight;
    rgba.resize(size_t(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.backFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (d.parameters.backBufferFormat == GFX_FMT_X8R8G8B8) {
        for (size_t i = 3; i < rgba.size(); i += 4) {
            rgba[i] = 255;  // a format without alpha reads opaque
        }
    }
    return glGetError() == GL_NO_ERROR;
}

}  // namespace plat
