// cResourceManager: owns every texture and material and the spawned texture generators. Everything
// that draws asks it for a resource by name, loading it on first use; models record which of their
// index groups use a resource, so the manager knows what is in use, the renderer can draw material
// by material and the game can purge what no level needs. Textures and materials take the manager
// as parent but stay out of its child list, which holds only the generators (scripts reach those by
// path). One recursive lock guards the lists: the job thread finds and purges while the main thread
// draws; the renderer holds GetLock while it walks the material list.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/cSearchableArray.h"
#include "engine/cModule.h"

class cMaterial;
class cModel;
class cTexture;
class cTextureGenerator;

class cResourceManager : public cModule {
public:
    enum {
        CMD_LOAD_MATERIAL = 0,
        CMD_CREATE_MATERIAL,
        CMD_DESTROY_MATERIAL,
        CMD_DESTROY_ALL_MATERIALS,
        CMD_CREATE_TEXTURE,
        CMD_LOAD_TEXTURE,
        CMD_COPY_TEXTURE,
        CMD_CLEAR_TEXTURE,
        CMD_DESTROY_TEXTURE,
        CMD_DESTROY_ALL_TEXTURES,
        CMD_SPAWN,
        CMD_DESPAWN,
        CMD_DESPAWN_ALL,
        CMD_COPY_CHANNEL,
        CMD_CLEAR_CHANNEL,
    };
    static constexpr int BRAND_LOGO_COUNT = 3;
    static constexpr int REFLECTION_MIN_WIDTH = 960;  // configured widths above get reflections

    // What models implement so the manager can take a resource out of a model group before it
    // destroys the resource (installed by the scene library).
    using MaterialDropHook = void (*)(cModel* model, int group, cMaterial* material);
    using TextureDropHook = void (*)(cModel* model, int group, int stage, cTexture* texture);
    // Sends a named message to the external editor (installed by the engine root).
    using EditorSender = void (*)(const cString& message, const void* data, int size);

    cResourceManager();
    ~cResourceManager() override;

    void Init();
    void Shutdown();
    bool IsInitialized() const { return initialized; }
    // The engine's configured screen width (0: the desktop's); set before Init.
    void SetConfiguredScreenWidth(int width) { configuredScreenWidth = width; }

    cMaterial* FindMaterial(const cString& materialName, bool loadIfMissing);
    cTexture* FindTexture(const cString& textureName, bool loadIfMissing);
    cMaterial* CreateMaterial(const cString& materialName);
    void LoadMaterial(const cString& materialName);
    void AddMaterial(cMaterial* material, const cString& materialName);
    bool DestroyMaterial(cMaterial* material, bool force);
    bool DestroyMaterial(const cString& materialName, bool force);
    void DestroyAllMaterials(bool force);
    void DestroyUnusedMaterials();

    // On a taken name the texture is rebuilt in place: holders keep a valid pointer.
    cTexture* CreateTexture(const cString& textureName, int width, int height, int format, int type,
                            bool withChannelData);
    cTexture* LoadTexture(const cString& textureName, const cString& fileName, int type,
                          bool withChannelData);
    void DestroyTexture(const cString& textureName);
    void DestroyAllTextures();

    cMaterial* AllocateMaterial(cModel* model, int group, cMaterial* material);
    void ReleaseMaterial(cMaterial* material, cModel* model, int group);
    cTexture* AllocateTexture(cModel* model, int group, int stage, cTexture* texture);
    void ReleaseTexture(cTexture* texture, cModel* model, int group, int stage);

    void ReleaseDeviceTextures();
    void RecreateDeviceTextures();

    // Takes over the prototype, named after its class.
    void AddGeneratorClass(cTextureGenerator* prototype);
    cTextureGenerator* Spawn(const cString& generatorName, const cString& className);
    void Despawn(const cString& generatorName);
    void DespawnAll();
    cTextureGenerator* FindGenerator(const cString& generatorName) const;

    void SendMaterialList();
    void RegisterCommands();
    void ExecuteCommand(cCommand* command) override;

    // The frame's material update, in list order, under the lock.
    void UpdateMaterials(float frameTime);
    // The renderer's walk: hold the lock while reading the lists.
    std::recursive_mutex& GetLock() const { return lock; }
    cSearchableArray& GetMaterialList() { return materials; }
    cSearchableArray& GetTextureList() { return textures; }
    int GetMaterialCount() const { return materials.GetCount(); }
    cMaterial* GetMaterial(int index) const;  // list order
    int GetTextureCount() const { return textures.GetCount(); }
    cTexture* GetTexture(int index) const;
    // The textures listed now; then, for art built long before it shows, the storage of every
    // texture listed since then given up (each reads its file again when next drawn).
    std::unordered_set<const cTexture*> ListedTextures() const;
    void ReleaseTexturesListedSince(const std::unordered_set<const cTexture*>& before);

    static void SetModelHooks(MaterialDropHook materialHook, TextureDropHook textureHook);
    static void SetEditorSender(EditorSender sender);

private:
    void MakeBuiltInMaterials();
    void LoadBrandLogos();
    // A fresh texture under that name, or the listed one emptied for rebuilding.
    cTexture* TakeTextureSlot(const cString& textureName, bool& listed);
    void ListTexture(cTexture* texture, bool listed);
    // Takes the texture off every holder: model groups and material stages and local lists.
    void DetachTexture(cTexture* texture);
    void DeleteTexture(cTexture* texture);  // unlisted and deleted
    void ForgetFile(cTexture* texture);     // no longer stands for the file it was loaded from
    bool IsListed(const cTexture* texture) const;
    // The constant's value for the argument's word, -1 when it is none.
    int ConstantOf(const cCommand* command, int index) const;
    cTexture* FindForCommand(const cString& textureName);  // logs the missing texture

    bool initialized;
    cSearchableArray materials;         // cMaterial*, by name; not owned by the list
    cSearchableArray generatorClasses;  // cTextureGenerator* prototypes, by class name; owned
    cSearchableArray textures;          // cTexture*, by name; not owned by the list
    cSearchableArray generators;        // spawned cTextureGenerator*, by name; also children
    int configuredScreenWidth;
    std::unordered_map<std::string, cTexture*>
        fileTextures;                              // file name, any case -> the texture loaded from it
    std::unordered_set<std::string> missingFiles;  // texture files named in the log as missing, once each
    mutable std::recursive_mutex lock;
};

extern cResourceManager* gResourceManager;
