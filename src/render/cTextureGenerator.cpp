// Texture generators: the class name, the instance factory and the map helpers they share.
#include "render/cTextureGenerator.h"

#include "render/cResourceManager.h"
#include "render/cTexture.h"

// Hands out square textures by name for procedural filling: a lookup in the resource manager
// decides between making, rebuilding and reusing, and any texture returned is marked dirty.
cTextureGenerator::cTextureGenerator() : className("TextureGenerator") {
    type = "TEXTUREGENERATOR";
    SetName("TextureGenerator");
}

cTextureGenerator* cTextureGenerator::CreateInstance(const cString& instanceName) {
    cTextureGenerator* generator = NEW cTextureGenerator();
    // Replaces the constructor's default name; className stays, so the instance still reports its
    // class.
    generator->SetName(instanceName);
    return generator;
}

cTexture* cTextureGenerator::PrepareTexture(const cString& textureName, int size, int format,
                                            int textureType) {
    if (!gResourceManager) {
        return nullptr;
    }
    cTexture* texture = FindTexture(textureName);
    if (!texture) {
        texture = gResourceManager->CreateTexture(textureName, size, size, format, textureType, true);
    } else if (texture->GetWidth() != size || texture->GetHeight() != size ||
               texture->GetFormat() != format || texture->GetType() != textureType) {
        // One mismatch is enough: a request for 256 that finds a 128 texture lands here. The same
        // object is refilled, so the pointer stays the same. Create takes the format before the
        // sizes, CreateTexture after them.
        texture->Destroy();
        texture->Create(textureName, format, size, size, textureType, true);
    } else if (!texture->HasChannelData()) {
        // Reused without planes: they are made and read from the texture first.
        texture->CreateChannelData();
        texture->ReadChannels();
    }
    // Only the CreateTexture branch could leave null here; the others start from a found texture.
    if (texture) {
        texture->MarkDirty();
    }
    return texture;
}

cTexture* cTextureGenerator::FindTexture(const cString& textureName) const {
    return gResourceManager ? gResourceManager->FindTexture(textureName, false) : nullptr;
}
