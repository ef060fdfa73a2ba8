// cMaterial: how the index groups that use it are drawn: eight texture stages, one render-state
// block, the material colours, a two-sided and an interface flag. It may own local textures named
// "<material>/<local>". The resource manager creates, names, counts and destroys materials.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "base/cSearchableArray.h"
#include "engine/cModule.h"
#include "render/cMaterialColors.h"
#include "render/cRenderStates.h"
#include "render/cStageState.h"

class cModel;
class cTexture;

class cMaterial : public cModule {
public:
    static constexpr int STAGE_COUNT = 8;
    static constexpr int LOCAL_TEXTURE_SIZE = 128;
    enum { CMD_ASSIGN_LOCAL_TO_STAGE = 0, CMD_CLEAR_STAGE = 1 };

    // A model index group that draws with the material.
    struct cUser {
        cModel* model;
        int32_t group;
        bool operator==(const cUser& other) const { return model == other.model && group == other.group; }
    };

    cMaterial();
    // Destroys the local textures and takes the material's records off its stage textures.
    ~cMaterial() override;

    void RegisterCommands();
    void ExecuteCommand(cCommand* command) override;
    // Uploads the edited planes of the stage textures (once per frame, from the renderer).
    virtual void Update(float dt);

    // Stage numbers outside 0 .. 7 are ignored by every stage operation.
    void SetStageTexture(int stage, cTexture* texture);  // the texture that was there loses its record
    void ClearStage(int stage);
    void AssignLocalToStage(const cString& localName, int stage);
    cTexture* CreateLocalTexture(const cString& localName, int type);
    cTexture* FindLocalTexture(const cString& localName) const;  // never loads
    void DestroyLocalTextures();
    // A local texture the resource manager destroyed leaves the local list.
    void ForgetLocalTexture(cTexture* texture);

    void SetBlended(bool twoSidedValue);
    void SetInterface() { interfaceFlag = true; }

    bool IsManaged() const { return managed; }
    void SetManaged(bool value) { managed = value; }
    bool IsInterface() const { return interfaceFlag; }
    bool IsTwoSided() const { return twoSided; }
    void SetTwoSided(bool value) { twoSided = value; }
    cMaterialColors& GetColors() { return colors; }
    cRenderStates& GetRenderStates() { return renderStates; }
    cTexture* GetStageTexture(int stage) const;
    // What a stage's texture gives the texels it samples.
    enum eStageTexels : int8_t { TEXELS_NONE = 0, TEXELS_TRANSLUCENT = 1, TEXELS_OPAQUE = 2 };
    // Every fragment it draws covers what lies under it: no blend but over, no alpha test that
    // cuts, and each alpha that reaches them 0xFF. texels[stage] says what each stage samples (the
    // first TEXELS_NONE ends the stages); opaqueVertices says every vertex colour's alpha is 0xFF.
    bool DrawsOpaque(const eStageTexels* texels, int stageCount, bool opaqueVertices) const;
    cStageState* GetStageState(int stage);  // null outside 0 .. 7
    cArray<cUser>& GetUsers() { return users; }
    cSearchableArray& GetLocalTextures() { return localTextures; }

private:
    bool managed;        // registered with the resource manager, which keeps the users
    bool interfaceFlag;  // drawn by the widgets, skipped by the material passes
    cStageState stages[STAGE_COUNT];
    cTexture* stageTextures[STAGE_COUNT];  // not owned
    bool twoSided;
    cArray<cUser> users;
    cRenderStates renderStates;
    cMaterialColors colors;
    cSearchableArray localTextures;  // cTexture*, owned (through the resource manager)
};
