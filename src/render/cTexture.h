// cTexture: one named texture: a device texture of one of three formats, made lazily for one of six
// types, plus an optional CPU copy of its texels as float planes (A, R, G, B) that scripts and
// generators edit and that is uploaded when it changed. Two loaders: the engine's ".otx" file and
// pictures decoded with stb_image. The resource manager owns, names and counts textures.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/cArray.h"
#include "engine/cModule.h"
#include "platform/GfxSurface.h"
#include "platform/GfxTexture.h"

class cMaterial;
class cModel;

class cTexture : public cModule {
public:
    enum Format { FORMAT_NONE = 0, FORMAT_A8 = 1, FORMAT_X8R8G8B8 = 2, FORMAT_ARGB32 = 3 };
    enum Type {
        TYPE_NORMAL = 0,
        TYPE_MIPMAPPED = 1,
        TYPE_DYNAMIC = 2,
        TYPE_RENDER_TARGET = 3,
        TYPE_SYSTEM_MEMORY = 4,
        TYPE_TEMPORARY = 5,
    };
    enum Channel {
        CHANNEL_A = 0,
        CHANNEL_R = 1,
        CHANNEL_G = 2,
        CHANNEL_B = 3,
        CHANNEL_COLOR = 4,
        CHANNEL_ALL = 5
    };
    enum Filter { FILTER_OFF = 0, FILTER_POINT = 1, FILTER_LINEAR = 2 };
    static constexpr int PLANE_COUNT = 4;          // A, R, G, B
    static constexpr int PICTURE_MIN_SIZE = 1024;  // pictures are padded into at least this size
    static constexpr int64_t PICTURE_MAX_BYTES = int64_t(64) << 20;  // decoded, R, G, B, A

    // What Lock returns.
    struct cImage {
        int32_t format = FORMAT_NONE;
        int32_t width = 0;  // texels
        int32_t height = 0;
        bool locked = false;
        int32_t bytesPerTexel = 0;
        int32_t pitch = 0;        // bytes, while locked
        uint8_t* bits = nullptr;  // while locked
    };
    // A model index group's stage that shows the texture.
    struct cModelUser {
        cModel* model;
        int32_t group;
        int32_t stage;
        bool operator==(const cModelUser& other) const {
            return model == other.model && group == other.group && stage == other.stage;
        }
    };
    // A material stage that holds the texture (-1: a local texture of that material).
    struct cMaterialUser {
        cMaterial* material;
        int32_t stage;
        bool operator==(const cMaterialUser& other) const {
            return material == other.material && stage == other.stage;
        }
    };

    cTexture();
    ~cTexture() override;

    void ExecuteCommand(cCommand* command) override;  // textures take no commands

    bool Create(const cString& textureName, int format, int width, int height, int type,
                bool withChannelData);
    void Prepare();
    void Unprepare();
    // Gives the device texture and every copy of the texels up while nothing needs them (art of a
    // page that is not shown); the handle, its size and its users stay, and the next Prepare (a
    // draw, a lock) reads the file again. Only a texture whose texels are still its file's can;
    // false for any other, which keeps what it holds.
    bool ReleaseStorage();
    bool IsReleased() const { return released; }
    bool CanReleaseStorage() const;
    void Destroy();
    cImage& Lock(bool readOnly);
    void Unlock();

    void CreateChannelData();
    void FreeChannelData();
    void ReadChannels();
    void UploadChannels();
    void UploadIfDirty();
    void ClearChannel(int channel, float value);
    void ClearToColor(uint32_t argb);
    // Copies a channel of source into a channel of this texture (channel numbers as above); between
    // sizes the filter resamples (point: nearest; linear: bilinear at texel centres, edges clamped).
    void CopyChannel(cTexture* source, int sourceChannel, int destinationChannel, int filter);

    // Reads "Textures/" + fileName + ".otx" through the file system. False for a missing or bad
    // file, which leaves an empty (0 x 0) texture of that name and type.
    bool LoadOtx(const cString& fileName, const cString& textureName, int type, bool withChannelData);
    // The same from the bytes of a file.
    bool LoadOtxBytes(const uint8_t* bytes, size_t size, const cString& textureName, int type,
                      bool withChannelData);
    // A picture file (the path resolved as the platform does), padded with opaque white into a
    // mipmapped texture of at least 1024 x 1024.
    bool LoadImage(const cString& path, const cString& textureName);
    bool LoadImageStream(FILE* stream, const cString& textureName);  // the stream stays open

    plat::GfxTexture* GetD3DTexture() const { return d3dTexture; }
    plat::GfxSurface* GetSurface() const;  // level 0, a new reference; null without a device texture
    const cImage& GetImage() const { return image; }
    float* const* GetPlanes() const { return planes; }
    float* GetPlane(int index) const { return planes[index]; }
    bool HasChannelData() const { return channelData; }
    int GetType() const { return textureType; }
    int GetWidth() const { return image.width; }
    int GetHeight() const { return image.height; }
    int GetFormat() const { return image.format; }
    bool IsPrepared() const { return prepared; }
    bool IsDirty() const { return dirty; }
    void MarkDirty() { dirty = true; }
    bool IsPersistent() const { return persistent; }
    void SetPersistent(bool value) { persistent = value; }
    bool IsManaged() const { return managed; }
    void SetManaged(bool value) { managed = value; }
    int GetContentWidth() const { return contentWidth; }
    int GetContentHeight() const { return contentHeight; }
    float GetMaxU() const;
    float GetMaxV() const;
    cArray<cModelUser>& GetModelUsers() { return modelUsers; }
    cArray<cMaterialUser>& GetMaterialUsers() { return materialUsers; }

    // Plane value to texel byte: truncated x 256, held in 0 .. 255 (NaN gives 0).
    static uint8_t ToByte(float value);

private:
    // Releases the device texture, logging the references another holder kept.
    void ReleaseD3DTexture();
    // An empty texture of that name and type for a file that could not be used.
    void MakeEmpty(const cString& textureName, int type);
    // Texels (B, G, R, A) into the device texture or, for a temporary texture, into the planes.
    void StoreTexels(const uint8_t* texels);
    bool StreamOtx(const cString& path, const cString& textureName, int type, bool withChannelData);
    // Reads the texture's file again into a device texture that gave its CPU copy up (refill) or
    // into a fresh one (after ReleaseStorage); false when the file is gone or no longer fits.
    bool RefillFromFile(bool fresh);
    // A decoded picture (R, G, B, A rows of width x height) into the device texture, padded with
    // opaque white to the texture's size.
    void WritePicture(const uint8_t* pixels, int width, int height);
    // Rows of width x 4 bytes (B, G, R, A) into a fresh device texture's copy.
    void WriteRows(const uint8_t* rows);
    int PlaneCount() const { return image.bytesPerTexel == 1 ? 1 : PLANE_COUNT; }
    void FillPlane(int plane, float value);

    plat::GfxTexture* d3dTexture;  // owned reference; null until prepared
    cImage image;
    bool dynamic;          // prepared as dynamic
    bool renderTarget;     // prepared as render target
    int32_t contentWidth;  // texels of the picture inside the texture
    int32_t contentHeight;
    bool prepared;
    int32_t textureType;  // Type
    bool channelData;
    float* planes[PLANE_COUNT];  // A, R, G, B; width x height floats each, row-major; owned
    bool dirty;                  // planes changed since the last upload
    bool persistent;             // never purged
    cArray<cModelUser> modelUsers;
    cArray<cMaterialUser> materialUsers;
    bool managed;                  // loaded on demand by the resource manager
    cString sourceFile;            // the ".otx" the texels were read from and are again; empty once written
    bool sourceIsPicture = false;  // sourceFile is a picture's path (decoded, padded), not an ".otx"
    bool released = false;         // ReleaseStorage gave the storage up; Prepare reads the file again
};
