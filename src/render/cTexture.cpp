// Textures: creation by type, locking, the channel planes and the two loaders.
#include "render/cTexture.h"

#include <cmath>
#include <cstring>

#include "engine/cConsole.h"
#include "engine/cFS_File.h"
#include "engine/cFile.h"
#include "engine/cFileSystem.h"
#include "platform/Files.h"
#include "render/StbImage.h"
#include "render/cDeviceInfo.h"
#include "render/cOtxFile.h"
#include "render/cScreen.h"

namespace {

// Turns texture files, raw bytes and generated float planes into device textures, and moves texels
// between the two copies. A loader calls Create, which records size, format and type; Prepare then
// makes the device texture and Lock exposes its rows. ReadChannels fills the planes from the
// texels and UploadChannels writes them back. Locking for writing forgets the source file, so the
// loaders record sourceFile after their last write. That name lets ReleaseStorage give the texture
// up and Prepare restore it through RefillFromFile. A temporary texture, or a run without a
// device, gets no device texture, and steps that need one return early.
constexpr float BYTE_SCALE = 1.0f / 256.0f;

cString NumberText(int64_t value) {
    // The longest 64-bit value takes 20 characters with its minus sign, so 32 leave room for the
    // terminator.
    char buffer[32];
    FormatText(buffer, "%lld", static_cast<long long>(value));
    return cString(buffer);
}

// Zero-filled plane from MemAllocate, to be given back with MemFree. An empty texture still gets
// one float, so its plane pointer is a real allocation and not a zero-byte request.
float* NewPlane(int width, int height) {
    const size_t count = size_t(width) * size_t(height);
    const size_t bytes = count ? count * sizeof(float) : sizeof(float);
    float* plane = static_cast<float*>(MemAllocate(bytes, "cTexture.cpp", __LINE__));
    std::memset(plane, 0, bytes);
    return plane;
}

// A decoded picture (R, G, B, A) into texture rows (B, G, R, A) of width x height, the rest opaque
// white.
void PadPicture(const uint8_t* pixels, int width, int height, uint8_t* rows, size_t pitch, int textureWidth,
                int textureHeight) {
    // The picture must not be larger than the texture in either direction: a width above
    // textureWidth would make the padding count below negative, and the cast to size_t would turn
    // that into a huge fill. The callers ensure this beforehand.
    for (int y = 0; y < textureHeight; ++y) {
        uint8_t* row = rows + size_t(y) * pitch;
        if (y >= height) {
            std::memset(row, 0xFF, size_t(textureWidth) * 4);
            continue;
        }
        const uint8_t* from = pixels + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            // Red and blue change places: a pixel 10, 20, 30, 255 is stored as 30, 20, 10, 255.
            row[x * 4 + 0] = from[x * 4 + 2];
            row[x * 4 + 1] = from[x * 4 + 1];
            row[x * 4 + 2] = from[x * 4 + 0];
            row[x * 4 + 3] = from[x * 4 + 3];
        }
        // Pads the rest of the row. An 800 wide picture in a 1024 wide texture leaves 224 texels,
        // or 896 bytes, of 0xFF; an exact fit fills nothing.
        std::memset(row + size_t(width) * 4, 0xFF, size_t(textureWidth - width) * 4);
    }
}

// Looks the size up in the device's format table. An index outside the table gives 0, which
// PlaneCount treats as four planes and RefillFromFile refuses.
int BytesPerTexel(int format) {
    if (format < 0 || format >= cDeviceInfo::FORMAT_COUNT) {
        return 0;
    }
    return gDeviceInfo.formats[format].bytesPerTexel;
}

}  // namespace

cTexture::cTexture()
    : d3dTexture(nullptr), dynamic(false), renderTarget(false), contentWidth(0), contentHeight(0),
      prepared(false), textureType(TYPE_TEMPORARY), channelData(false), planes{}, dirty(false),
      persistent(false), managed(false) {
    type = "TEXTURE";
    SetName("!NULL");
}

cTexture::~cTexture() {
    Destroy();
    modelUsers.Free();
    materialUsers.Free();
}

void cTexture::ExecuteCommand(cCommand* command) {
    (void)command;
}

// Inverse of BYTE_SCALE: byte 200 becomes 200 / 256 = 0.78125 in a plane and comes back as exactly
// 200, so reading and uploading unedited planes changes no texel. A value of 1.0 scales to 256 and
// is held at 255. The first test is written negated because a comparison with NaN is false.
uint8_t cTexture::ToByte(float value) {
    const float scaled = value * 256.0f;
    if (!(scaled >= 1.0f)) {
        return 0;  // also NaN
    }
    if (scaled >= 255.0f) {
        return 255;
    }
    return static_cast<uint8_t>(scaled);
}

// Records the description and, if asked, allocates zeroed planes; the device texture is left to
// Prepare. The content size is not touched, so a loader sets it after this call.
bool cTexture::Create(const cString& textureName, int format, int width, int height, int newType,
                      bool withChannelData) {
    if (d3dTexture) {
        Log("Texture already exists. Overwriting.", LOG_MISSING);
        Destroy();
    }
    // The planes are sized by the image, so the old ones go before the new size is written.
    FreeChannelData();
    image = cImage();
    image.format = format;
    image.width = width;
    image.height = height;
    image.bytesPerTexel = BytesPerTexel(format);
    SetName(textureName);
    if (withChannelData) {
        CreateChannelData();
    }
    // Stored after the Destroy above, which resets the type to TYPE_TEMPORARY.
    textureType = newType;
    return true;
}

// Makes the device texture on first need; Lock, ReadChannels and UploadChannels call it
// themselves, so repeated calls must be cheap. Success is judged by d3dTexture, not by the
// prepared flag.
void cTexture::Prepare() {
    if (prepared) {
        return;
    }
    if (textureType == TYPE_TEMPORARY) {
        LogMessage("Texture " + name + ": Warning! Temporary textures cannot be prepared for rendering.",
                   LOG_PROGRESS, cString(), cString());
        return;
    }
    // An empty texture (a file that could not be read) and a run without a device have nothing to
    // make; they stay unprepared.
    if (image.width <= 0 || image.height <= 0 || !gDevice) {
        return;
    }
    // Set before the attempt, so a creation that fails is not tried and logged again at each later
    // call; Unprepare or Destroy clears the flag.
    prepared = true;
    uint32_t usage = 0;
    plat::GfxPool pool = plat::GFX_POOL_MANAGED;
    switch (textureType) {
        case TYPE_MIPMAPPED:
            usage = plat::GFX_USAGE_AUTOGENMIPMAP;
            break;
        case TYPE_DYNAMIC:
            usage = plat::GFX_USAGE_DYNAMIC;
            // Direct3D 9 does not accept dynamic or render target usage in the managed pool, so
            // these two types go to the default pool.
            pool = plat::GFX_POOL_DEFAULT;
            dynamic = true;
            break;
        case TYPE_RENDER_TARGET:
            usage = plat::GFX_USAGE_RENDERTARGET;
            pool = plat::GFX_POOL_DEFAULT;
            renderTarget = true;
            break;
        case TYPE_SYSTEM_MEMORY:
            pool = plat::GFX_POOL_SYSTEMMEM;
            break;
        default:
            break;
    }
    // The format index is checked before it is used on the device's table; an index outside it
    // asks for the unknown format.
    const plat::GfxFormat format = image.format >= 0 && image.format < cDeviceInfo::FORMAT_COUNT
                                       ? gDeviceInfo.formats[image.format].format
                                       : plat::GFX_FMT_UNKNOWN;
    plat::GfxTexture* created = nullptr;
    if (gDevice->CreateTexture(uint32_t(image.width), uint32_t(image.height), 1, usage, format, pool,
                               &created) != plat::GFX_OK ||
        !created) {
        Log("Texture cannot be prepared for rendering.", LOG_PROGRESS);
        d3dTexture = nullptr;
        return;
    }
    d3dTexture = created;
    // Set by ReleaseStorage: the new texture has no texels yet, so the file is read into it before
    // anyone draws or locks it. The flag is cleared first, as the storage exists again even if the
    // file can no longer be read.
    if (released) {
        released = false;
        RefillFromFile(true);
    }
}

// Release returns the references still held elsewhere. The pointer is dropped whatever the count,
// because this object's own reference is gone.
void cTexture::ReleaseD3DTexture() {
    if (!d3dTexture) {
        return;
    }
    const uint32_t left = d3dTexture->Release();
    if (left != 0) {
        Log("References remained: " + NumberText(left), LOG_PROGRESS);
    }
    d3dTexture = nullptr;
}

// Gives up the device texture but keeps the image description and the planes. It does not set
// released, so the next Prepare makes a texture without reading the file; planes that must show
// again have to be uploaded.
void cTexture::Unprepare() {
    if (!prepared) {
        return;
    }
    prepared = false;
    ReleaseD3DTexture();
}

// A source file name means nobody has locked the texels for writing since they were loaded. Planes
// rule the release out because they may hold edits the file lacks, and a lock because its caller
// still holds a pointer into the storage.
bool cTexture::CanReleaseStorage() const {
    return sourceFile.GetLength() > 0 && !channelData && !image.locked &&
           (textureType == TYPE_NORMAL || textureType == TYPE_MIPMAPPED);
}

// Repeated calls succeed without doing anything. A texture with no device texture has nothing to
// give up and returns false.
bool cTexture::ReleaseStorage() {
    if (released) {
        return true;
    }
    if (!d3dTexture || !CanReleaseStorage()) {
        return false;
    }
    d3dTexture->SetReusable(false);  // its storage goes back, not into the device's spares
    ReleaseD3DTexture();
    // Clearing prepared makes the next Prepare run in full, and released tells that run to read
    // the file again.
    prepared = false;
    released = true;
    return true;
}

// Returns to an unprepared temporary texture without planes or source file; size, format and name
// stay as they were. It can be called repeatedly, and the destructor relies on it.
void cTexture::Destroy() {
    sourceFile = cString();
    sourceIsPicture = false;
    released = false;
    FreeChannelData();
    // The unlock has to come before the release, since it goes through the device texture.
    if (image.locked) {
        Unlock();
    }
    ReleaseD3DTexture();
    prepared = false;
    textureType = TYPE_TEMPORARY;
}

// Maps the top level and returns the shared image record, not a copy, so pitch and bits go stale
// at Unlock. Failure is shown by null bits, which callers must test before writing.
cTexture::cImage& cTexture::Lock(bool readOnly) {
    Prepare();
    // A second Lock hands back the lock already held, with the mode it was taken in. Locks are not
    // counted: the first Unlock ends it for both callers.
    if (!d3dTexture || image.locked) {
        return image;
    }
    plat::GfxLockedRect locked{};
    const uint32_t flags = readOnly ? uint32_t(plat::GFX_LOCK_READONLY) : 0u;
    // The file is read again only if the texture reports that it has no texels; with texels
    // present the lock failed for another reason. After a refill the lock is tried once more.
    if (d3dTexture->LockRect(0, locked, nullptr, flags) != plat::GFX_OK) {
        // A picture that left its copy to the GPU alone reads its file again.
        if (d3dTexture->HasTexels() || !RefillFromFile(false) ||
            d3dTexture->LockRect(0, locked, nullptr, flags) != plat::GFX_OK) {
            return image;
        }
    }
    if (!readOnly) {
        sourceFile = cString();  // the texels are the texture's own from now on
        sourceIsPicture = false;
    }
    image.pitch = locked.pitch;
    image.bits = static_cast<uint8_t*>(locked.bits);
    image.locked = true;
    return image;
}

// Clears the lock fields even without a device texture, so no stale pointer stays in the image
// record.
void cTexture::Unlock() {
    if (d3dTexture && image.locked) {
        d3dTexture->UnlockRect(0);
    }
    image.pitch = 0;
    image.bits = nullptr;
    image.locked = false;
}

// ---- Channel data ------------------------------------------------------------------------------

void cTexture::CreateChannelData() {
    if (channelData) {
        Log("ChannelData already exists.", LOG_MISSING);
        return;
    }
    // The same rule as PlaneCount. A one-byte format gets the alpha plane alone and planes 1 to 3
    // stay null, so code must ask PlaneCount before touching them.
    const int count = image.bytesPerTexel == 1 ? 1 : PLANE_COUNT;
    for (int i = 0; i < count; ++i) {
        planes[i] = NewPlane(image.width, image.height);
    }
    channelData = true;
}

void cTexture::FreeChannelData() {
    for (float*& plane : planes) {
        if (plane) {
            MemFree(plane);
            plane = nullptr;
        }
    }
    channelData = false;
}

// Overwrites the planes with the device texels, so edits not yet uploaded are lost, and dirty is
// cleared because both copies now agree. The read-only lock keeps sourceFile. If there is no
// device texture or the lock fails, planes and dirty stay as they were.
void cTexture::ReadChannels() {
    if (!channelData) {
        return;
    }
    Prepare();
    if (!d3dTexture) {
        return;
    }
    const cImage& locked = Lock(true);
    if (!locked.bits) {
        return;
    }
    const int width = image.width;
    for (int y = 0; y < image.height; ++y) {
        // Rows are stepped by pitch, which may exceed the row's own bytes, while the planes are
        // packed at exactly width floats per row.
        const uint8_t* row = locked.bits + size_t(y) * size_t(locked.pitch);
        const size_t at = size_t(y) * size_t(width);
        if (PlaneCount() == 1) {
            for (int x = 0; x < width; ++x) {
                planes[0][at + x] = row[x] * BYTE_SCALE;
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const uint8_t* texel = row + size_t(x) * 4;
            planes[0][at + x] = texel[3] * BYTE_SCALE;
            planes[1][at + x] = texel[2] * BYTE_SCALE;
            planes[2][at + x] = texel[1] * BYTE_SCALE;
            planes[3][at + x] = texel[0] * BYTE_SCALE;
        }
    }
    Unlock();
    dirty = false;
}

// Writes the planes into the device texture through a writing lock, which also makes the texture
// forget its source file. On an early return dirty stays set, so UploadIfDirty tries again later.
void cTexture::UploadChannels() {
    if (!channelData) {
        return;
    }
    Prepare();
    if (!d3dTexture) {
        return;
    }
    const cImage& locked = Lock(false);
    if (!locked.bits) {
        return;
    }
    const int width = image.width;
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = locked.bits + size_t(y) * size_t(locked.pitch);
        const size_t at = size_t(y) * size_t(width);
        if (PlaneCount() == 1) {
            for (int x = 0; x < width; ++x) {
                row[x] = ToByte(planes[0][at + x]);
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            uint8_t* texel = row + size_t(x) * 4;
            texel[3] = ToByte(planes[0][at + x]);
            texel[2] = ToByte(planes[1][at + x]);
            texel[1] = ToByte(planes[2][at + x]);
            texel[0] = ToByte(planes[3][at + x]);
        }
    }
    Unlock();
    dirty = false;
}

void cTexture::UploadIfDirty() {
    if (channelData && dirty) {
        UploadChannels();
    }
}

// Does no checks: the plane must exist, which ClearChannel ensures by creating the planes first
// and sending one-plane textures to plane 0.
void cTexture::FillPlane(int plane, float value) {
    const size_t count = size_t(image.width) * size_t(image.height);
    float* data = planes[plane];
    for (size_t i = 0; i < count; ++i) {
        data[i] = value;
    }
}

void cTexture::ClearChannel(int channel, float value) {
    if (!channelData) {
        // The planes are created and then filled from the texels, so the channels that are not
        // cleared keep their picture instead of becoming zero.
        CreateChannelData();
        ReadChannels();
        Log("No Channel Data. Channel data created. ", LOG_MISSING);
    }
    if (PlaneCount() == 1) {
        FillPlane(CHANNEL_A, value);
    } else if (channel >= CHANNEL_A && channel <= CHANNEL_B) {
        FillPlane(channel, value);
    } else if (channel == CHANNEL_COLOR || channel == CHANNEL_ALL) {
        FillPlane(CHANNEL_R, value);
        FillPlane(CHANNEL_G, value);
        FillPlane(CHANNEL_B, value);
    }
    // The device texture is unchanged until UploadIfDirty or UploadChannels runs.
    dirty = true;
}

// Splits the colour into plane values, so 0xFF804020 gives A 255/256, R 128/256, G 64/256 and B
// 32/256. A one-byte texture takes the alpha byte alone.
void cTexture::ClearToColor(uint32_t argb) {
    if (PlaneCount() == 1 && image.bytesPerTexel == 1) {
        ClearChannel(CHANNEL_A, float(argb >> 24) * BYTE_SCALE);
        return;
    }
    ClearChannel(CHANNEL_A, float((argb >> 24) & 0xFF) * BYTE_SCALE);
    ClearChannel(CHANNEL_R, float((argb >> 16) & 0xFF) * BYTE_SCALE);
    ClearChannel(CHANNEL_G, float((argb >> 8) & 0xFF) * BYTE_SCALE);
    ClearChannel(CHANNEL_B, float(argb & 0xFF) * BYTE_SCALE);
}

// Works in three steps: make sure both textures have planes, bring the source to this texture's
// size, then copy, spread or average planes according to the channel numbers. Only planes change
// here; the upload comes later through dirty.
void cTexture::CopyChannel(cTexture* source, int sourceChannel, int destinationChannel, int filter) {
    if (!source) {
        return;
    }
    if (!source->channelData) {
        source->CreateChannelData();
        source->ReadChannels();
        Log("Texture '" + source->GetName() + "' has no Channel Data! Channel data created.", LOG_MISSING);
    }
    if (!channelData) {
        CreateChannelData();
        ReadChannels();
        Log("No Channel Data. Channel data created. ", LOG_MISSING);
    }
    // A one-plane texture has only plane 0, so the requested channel is replaced on that side.
    // This also keeps a one-plane source out of the branches below that read the colour planes.
    if (source->PlaneCount() == 1) {
        sourceChannel = CHANNEL_A;
    }
    if (PlaneCount() == 1) {
        destinationChannel = CHANNEL_A;
    }
    if (sourceChannel < CHANNEL_A || sourceChannel > CHANNEL_ALL || destinationChannel < CHANNEL_A ||
        destinationChannel > CHANNEL_ALL) {
        return;
    }
    const int width = image.width;
    const int height = image.height;
    const size_t count = size_t(width) * size_t(height);
    const int sourcePlanes = source->PlaneCount();
    float* sampled[PLANE_COUNT] = {};
    const float* s[PLANE_COUNT] = {};
    // With equal sizes the source planes are read in place and nothing is allocated; s may then
    // point at this texture's own planes if it is its own source.
    if (source->image.width == width && source->image.height == height) {
        for (int i = 0; i < sourcePlanes; ++i) {
            s[i] = source->planes[i];
        }
    } else {
        // This return comes before the temporary planes are allocated, so there is nothing to
        // free.
        if (filter == FILTER_OFF) {
            Log("Copy from '" + source->GetName() + "' failed! Resampling needed.", LOG_REFUSED);
            return;
        }
        const int sw = source->image.width;
        const int sh = source->image.height;
        for (int i = 0; i < sourcePlanes; ++i) {
            sampled[i] = NewPlane(width, height);
            s[i] = sampled[i];
        }
        // An empty source has no texel to sample, so the temporary planes keep their zeros.
        if (sw > 0 && sh > 0) {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const size_t at = size_t(y) * size_t(width) + size_t(x);
                    if (filter == FILTER_POINT) {
                        // Truncation picks the source texel: from 8 texels to 4, x = 3 gives 3 * 8
                        // / 4 = 6.
                        const int sx = int(float(x) * float(sw) / float(width));
                        const int sy = int(float(y) * float(sh) / float(height));
                        const size_t from = size_t(sy) * size_t(sw) + size_t(sx);
                        for (int i = 0; i < sourcePlanes; ++i) {
                            sampled[i][at] = source->planes[i][from];
                        }
                        continue;
                    }
                    // Bilinear at texel centres, clamped at the edges.
                    float u = (float(x) + 0.5f) * float(sw) / float(width) - 0.5f;
                    // From 2 texels to 4, position 1 maps to 1.5 * 2 / 4 - 0.5 = 0.25, a mix of
                    // 75% texel 0 and 25% texel 1. Position 0 gives -0.25 and is clamped to 0.
                    float v = (float(y) + 0.5f) * float(sh) / float(height) - 0.5f;
                    u = std::fmin(std::fmax(u, 0.0f), float(sw - 1));
                    v = std::fmin(std::fmax(v, 0.0f), float(sh - 1));
                    const int x0 = int(u);
                    const int y0 = int(v);
                    // On the last column or row the neighbour is the texel itself, which keeps the
                    // index inside the plane.
                    const int x1 = x0 + 1 < sw ? x0 + 1 : x0;
                    const int y1 = y0 + 1 < sh ? y0 + 1 : y0;
                    const float fx = u - float(x0);
                    const float fy = v - float(y0);
                    for (int i = 0; i < sourcePlanes; ++i) {
                        const float* p = source->planes[i];
                        const float top = p[size_t(y0) * sw + x0] * (1 - fx) + p[size_t(y0) * sw + x1] * fx;
                        const float bottom =
                            p[size_t(y1) * sw + x0] * (1 - fx) + p[size_t(y1) * sw + x1] * fx;
                        sampled[i][at] = top * (1 - fy) + bottom * fy;
                    }
                }
            }
        }
    }

    auto copyPlane = [count](float* to, const float* from) {
        // When a texture is copied within itself, source and target can be the same plane, and
        // then there is nothing to move.
        if (to != from) {
            std::memmove(to, from, count * sizeof(float));
        }
    };
    const bool singleSource = sourceChannel <= CHANNEL_B;
    const bool singleDestination = destinationChannel <= CHANNEL_B;
    if (singleSource && singleDestination) {
        copyPlane(planes[destinationChannel], s[sourceChannel]);
    } else if (singleSource) {
        // One source plane into the colour planes, and alpha too for "all".
        const int first = destinationChannel == CHANNEL_ALL ? CHANNEL_A : CHANNEL_R;
        // Spreading a plane within the same texture is sound because the source plane is never
        // overwritten with other data: the one step that meets it is skipped.
        for (int i = first; i <= CHANNEL_B; ++i) {
            if (i != sourceChannel || planes[i] != s[sourceChannel]) {
                copyPlane(planes[i], s[sourceChannel]);
            }
        }
    } else if (singleDestination) {
        float* to = planes[destinationChannel];
        const bool byAlpha = sourceChannel == CHANNEL_ALL;
        for (size_t i = 0; i < count; ++i) {
            // Plain average without luminance weights: 0.25, 0.5 and 0.75 give 0.5.
            const float mean = (s[CHANNEL_R][i] + s[CHANNEL_G][i] + s[CHANNEL_B][i]) / 3.0f;
            to[i] = byAlpha ? mean * planes[CHANNEL_A][i] : mean;
        }
    } else {
        const int first =
            sourceChannel == CHANNEL_ALL && destinationChannel == CHANNEL_ALL ? CHANNEL_A : CHANNEL_R;
        // Plane by plane; alpha is included only when both sides ask for all channels, otherwise
        // the destination's alpha stays.
        for (int i = first; i <= CHANNEL_B; ++i) {
            copyPlane(planes[i], s[i]);
        }
    }
    // Only resampled planes are freed here; with equal sizes these pointers are all null.
    for (float* plane : sampled) {
        if (plane) {
            MemFree(plane);
        }
    }
    dirty = true;
}

// ---- Loaders -----------------------------------------------------------------------------------

void cTexture::MakeEmpty(const cString& textureName, int newType) {
    // With a size of 0 x 0 Prepare makes no device texture, so a failed load can still be named
    // and passed around.
    Create(textureName, FORMAT_ARGB32, 0, 0, newType, false);
    contentWidth = 0;
    contentHeight = 0;
}

// Expects packed rows of four bytes per texel for the whole image, so Create must already have set
// the size and a four-byte format.
void cTexture::StoreTexels(const uint8_t* texels) {
    const int width = image.width;
    const int height = image.height;
    if (textureType == TYPE_TEMPORARY) {
        // No device texture: the planes take the texels, read as every other path reads them.
        if (!channelData) {
            return;
        }
        for (size_t i = 0, count = size_t(width) * size_t(height); i < count; ++i) {
            const uint8_t* texel = texels + i * 4;
            planes[0][i] = texel[3] * BYTE_SCALE;
            planes[1][i] = texel[2] * BYTE_SCALE;
            planes[2][i] = texel[1] * BYTE_SCALE;
            planes[3][i] = texel[0] * BYTE_SCALE;
        }
        dirty = false;
        return;
    }
    Prepare();
    const cImage& locked = Lock(false);
    if (!locked.bits) {
        return;
    }
    const size_t rowBytes = size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::memcpy(locked.bits + size_t(y) * size_t(locked.pitch), texels + size_t(y) * rowBytes, rowBytes);
    }
    Unlock();
    // Called after Unlock because it takes a lock of its own; it returns at once if the texture
    // has no planes.
    ReadChannels();
}

// Locks the device texture directly instead of through Lock, which would clear sourceFile and call
// Prepare, the very method this runs under.
void cTexture::WriteRows(const uint8_t* rows) {
    plat::GfxLockedRect locked{};
    if (d3dTexture->LockRect(0, locked, nullptr, 0) != plat::GFX_OK) {
        return;
    }
    const size_t rowBytes = size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch),
                    rows + size_t(y) * rowBytes, rowBytes);
    }
    d3dTexture->UnlockRect(0);
    d3dTexture->SetRefillable(true);  // the file's texels again: the copy may go once uploaded
}

// Reads the recorded file and hands its rows on only if they still fit the texture. A missing,
// damaged or resized file is logged and returns false, with the texture left alone. Only four-byte
// texels are handled.
bool cTexture::RefillFromFile(bool fresh) {
    if (sourceFile.GetLength() == 0 || !d3dTexture || image.bytesPerTexel != 4) {
        return false;
    }
    bool refilled = false;
    // A fresh texture is filled through a normal lock; one that only gave up its CPU copy gets the
    // rows through Refill.
    auto put = [&](const uint8_t* rows) {
        if (fresh) {
            WriteRows(rows);
        } else {
            d3dTexture->Refill(rows);
        }
        refilled = true;
    };
    if (sourceIsPicture) {
        FILE* stream = std::fopen(plat::ResolvePath(sourceFile.GetText()).c_str(), "rb");
        int width = 0;
        int height = 0;
        uint8_t* pixels = stream ? StbImageLoad(stream, &width, &height) : nullptr;
        // The picture must have the size it had when first loaded, because GetMaxU and GetMaxV
        // depend on it. The comparison with the image size also keeps PadPicture within its rows.
        if (pixels && width == contentWidth && height == contentHeight && width <= image.width &&
            height <= image.height) {
            cArray<uint8_t> rows;
            rows.SetCount(image.width * image.height * 4);
            PadPicture(pixels, width, height, rows.GetData(), size_t(image.width) * 4, image.width,
                       image.height);
            put(rows.GetData());
        }
        if (pixels) {
            StbImageFree(pixels);
        }
        if (stream) {
            std::fclose(stream);
        }
    } else if (gFileSystem) {
        cFS_File* file = gFileSystem->Open(("Textures/" + sourceFile + ".otx").GetText());
        if (file->Exists()) {
            cOtxFile otx;
            if (otx.Read(file->GetData(), size_t(file->GetSize()), gDeviceInfo.maxTextureSize) ==
                    cOtxFile::RESULT_OK &&
                otx.width == image.width && otx.height == image.height) {
                put(otx.texelData);
            }
        }
        gFileSystem->Close(file);
    }
    if (!refilled) {
        Log("Texture file '" + sourceFile + "' cannot be read again.", LOG_MISSING);
    }
    return refilled;
}

// Tries the direct read first and falls back to reading the whole file, which logs why a damaged
// file is refused. A missing file gives the empty texture without a message from here.
bool cTexture::LoadOtx(const cString& fileName, const cString& textureName, int newType,
                       bool withChannelData) {
    if (!gFileSystem) {
        MakeEmpty(textureName, newType);
        return false;
    }
    const cString name = "Textures/" + fileName + ".otx";
    // This object is used only to work out the full path for StreamOtx.
    cFS_File located;
    located.SetMissing(name, cString("Data"));
    if (StreamOtx(located.GetFullPath(), textureName, newType, withChannelData)) {
        // Set after the load, since the writing lock inside it cleared the name. The name is kept
        // without folder and extension, which RefillFromFile adds again. The device texture is not
        // null here, as StreamOtx returns true only with one.
        sourceFile = fileName;
        d3dTexture->SetRefillable(true);
        return true;
    }
    // A missing or damaged file, or a temporary texture: the whole file is read and checked.
    cFS_File* file = gFileSystem->Open(name.GetText());
    if (!file->Exists()) {
        gFileSystem->Close(file);
        MakeEmpty(textureName, newType);
        return false;
    }
    const bool loaded =
        LoadOtxBytes(file->GetData(), size_t(file->GetSize()), textureName, newType, withChannelData);
    gFileSystem->Close(file);
    // Its texels are the file's: the CPU copy may go once the GPU holds them.
    if (loaded && d3dTexture) {
        sourceFile = fileName;
        d3dTexture->SetRefillable(true);
    }
    return loaded;
}

// A good file's texels go from the file straight into the texture's storage, in one read, with no
// copy of the whole file in between. False, having logged nothing, for whatever a good file of a
// device texture is not; the caller then takes the checked path, which names what is wrong.
bool cTexture::StreamOtx(const cString& path, const cString& textureName, int newType, bool withChannelData) {
    if (newType == TYPE_TEMPORARY) {
        return false;
    }
    cFile file;
    if (!file.Open(path.GetText(), cFile::ACCESS_READ, cFile::OPEN_EXISTING)) {
        return false;
    }
    const int64_t size = file.GetSize();
    uint8_t header[cOtxFile::HEADER_BYTES];
    cOtxFile otx;
    // The size test comes first so that a file shorter than the header is not read. After this
    // read the file position is at the end of the header, and the texel reads below go on from
    // there.
    if (size < cOtxFile::HEADER_BYTES || file.Read(header, sizeof header) != int64_t(sizeof header) ||
        otx.ReadHeader(header, size_t(size), gDeviceInfo.maxTextureSize) != cOtxFile::RESULT_OK) {
        return false;
    }
    Create(textureName, FORMAT_ARGB32, otx.width, otx.height, newType, withChannelData);
    contentWidth = otx.contentWidth;
    contentHeight = otx.contentHeight;
    Prepare();
    if (!d3dTexture) {
        return false;
    }
    const cImage& locked = Lock(false);
    if (!locked.bits) {
        return false;
    }
    const int64_t rowBytes = int64_t(otx.width) * 4;
    bool whole = true;
    // With no gap between rows, one read fills everything: 256 texels make rows of 1024 bytes, and
    // a pitch of 1024 allows it. Otherwise each row is read to its own place and the loop stops at
    // the first short read.
    if (int64_t(locked.pitch) == rowBytes) {
        whole = file.Read(locked.bits, rowBytes * otx.height) == rowBytes * otx.height;
    } else {
        for (int y = 0; y < otx.height && whole; ++y) {
            whole = file.Read(locked.bits + size_t(y) * size_t(locked.pitch), rowBytes) == rowBytes;
        }
    }
    Unlock();
    if (!whole) {
        return false;  // cut short since its size was read: the checked path makes it anew
    }
    // Fills the planes, if requested, once the lock is released.
    ReadChannels();
    return true;
}

// Checks the bytes before changing the texture. Bad data ends in the empty texture and a logged
// reason; good data is created at the file's size and passed to StoreTexels, which also serves
// temporary textures.
bool cTexture::LoadOtxBytes(const uint8_t* bytes, size_t size, const cString& textureName, int newType,
                            bool withChannelData) {
    cOtxFile otx;
    const cOtxFile::Result result = otx.Read(bytes, size, gDeviceInfo.maxTextureSize);
    if (result != cOtxFile::RESULT_OK) {
        MakeEmpty(textureName, newType);
        Log(cString("Texture file is not usable: ") + cOtxFile::Describe(result) + ".", LOG_MISSING);
        return false;
    }
    Create(textureName, FORMAT_ARGB32, otx.width, otx.height, newType, withChannelData);
    contentWidth = otx.contentWidth;
    contentHeight = otx.contentHeight;
    StoreTexels(otx.texelData);
    return true;
}

bool cTexture::LoadImage(const cString& path, const cString& textureName) {
    const std::string resolved = plat::ResolvePath(path.GetText());
    FILE* stream = std::fopen(resolved.c_str(), "rb");
    if (!stream) {
        return false;
    }
    const bool loaded = LoadImageStream(stream, textureName);
    std::fclose(stream);
    // Its texels are the picture's: the CPU copy may go once the GPU holds them.
    if (loaded && d3dTexture) {
        // Recorded after the load because the lock taken for writing cleared it. The unresolved
        // path is kept, and RefillFromFile resolves it again.
        sourceFile = path;
        sourceIsPicture = true;
        d3dTexture->SetRefillable(true);
    }
    return loaded;
}

// Reads the picture's size first and decodes only if it is acceptable, so an oversized file costs
// no decoding memory. A false return comes before Create and leaves the texture as it was. True
// means the picture was decoded; without a device only the sizes are set.
bool cTexture::LoadImageStream(FILE* stream, const cString& textureName) {
    int width = 0;
    int height = 0;
    int components = 0;
    // Remembered so the decoder can start where the size check did, even if the picture does not
    // begin at the start of the stream.
    const long start = std::ftell(stream);
    if (!StbImageInfo(stream, &width, &height, &components)) {
        return false;
    }
    // The product is taken in 64 bits so it cannot overflow. A 4096 x 4096 picture needs exactly
    // 64 MiB and passes this limit; one more row is refused.
    if (width <= 0 || height <= 0 || width > gDeviceInfo.maxTextureSize ||
        height > gDeviceInfo.maxTextureSize || int64_t(width) * int64_t(height) * 4 > PICTURE_MAX_BYTES) {
        Log("Picture of " + NumberText(width) + "x" + NumberText(height) + " refused: larger than " +
                NumberText(gDeviceInfo.maxTextureSize) + " texels or 64 MiB.",
            LOG_MISSING);
        return false;
    }
    std::fseek(stream, start, SEEK_SET);
    uint8_t* pixels = StbImageLoad(stream, &width, &height);
    if (!pixels) {
        return false;
    }
    // Each side is raised on its own: 800 x 600 becomes 1024 x 1024, while 1500 x 600 becomes 1500
    // x 1024.
    const int textureWidth = width > PICTURE_MIN_SIZE ? width : PICTURE_MIN_SIZE;
    const int textureHeight = height > PICTURE_MIN_SIZE ? height : PICTURE_MIN_SIZE;
    Create(textureName, FORMAT_ARGB32, textureWidth, textureHeight, TYPE_MIPMAPPED, false);
    contentWidth = width;
    contentHeight = height;
    Prepare();
    const cImage& locked = Lock(false);
    if (locked.bits) {
        PadPicture(pixels, width, height, locked.bits, size_t(locked.pitch), textureWidth, textureHeight);
        Unlock();
        ReadChannels();
    }
    StbImageFree(pixels);
    return true;
}

// Does not call Prepare, so a texture that is unprepared or whose storage was released gives null.
plat::GfxSurface* cTexture::GetSurface() const {
    plat::GfxSurface* surface = nullptr;
    if (d3dTexture && d3dTexture->GetSurfaceLevel(0, &surface) != plat::GFX_OK) {
        return nullptr;
    }
    return surface;
}

// Coordinate of the picture's last column inside the padded texture: 800 texels in 1024 give 799 /
// 1024, about 0.78, which keeps the white padding out of view. An empty texture gives 0 instead of
// dividing by zero.
float cTexture::GetMaxU() const {
    return image.width > 0 ? float(contentWidth - 1) / float(image.width) : 0.0f;
}

float cTexture::GetMaxV() const {
    return image.height > 0 ? float(contentHeight - 1) / float(image.height) : 0.0f;
}
