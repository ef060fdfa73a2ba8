// Materials: stage textures, local textures and the two material commands.
#include "render/cMaterial.h"

#include <atomic>

#include "base/MathUtil.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cInterpreter.h"
#include "platform/GfxTypes.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"

namespace {

// Binds textures to a material's stages, keeps its local textures and judges whether its drawing
// hides what lies beneath. A stage pointer and the user record in its texture are made and removed
// together, by SetStageTexture and ClearStage. Local textures are created through the resource
// manager, listed here and put on a stage by name, from code or from the script command.
// DrawsOpaque only reads the states and follows the alpha through the stages.
std::atomic<int> gMaterialCount{0};  // names the materials "mat<n>" as they are made

}  // namespace

cMaterial::cMaterial() : managed(false), interfaceFlag(false), stageTextures{}, twoSided(false) {
    // Must be set before RegisterCommands, which looks the commands up by this type.
    type = "MATERIAL";
    // A material's own colours, not the renderer's defaults.
    colors.diffuse = 0xFF808080u;
    colors.ambient = 0xFF404040u;
    colors.power = 100.0f;
    char buffer[32];
    FormatText(buffer, "mat%d", gMaterialCount.fetch_add(1));
    SetName(buffer);
    RegisterCommands();
}

cMaterial::~cMaterial() {
    DestroyLocalTextures();
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        ClearStage(stage);
    }
    localTextures.Clear();
    users.Free();
}

void cMaterial::RegisterCommands() {
    // Commands belong to the module type, so a material made after they are registered adds
    // nothing.
    if (!gInterpreter || gInterpreter->HasModuleCommands(type)) {
        return;
    }
    gInterpreter->AddCommand(this, CMD_ASSIGN_LOCAL_TO_STAGE, "AssignLocalToStage null 0");
    gInterpreter->AddCommand(this, CMD_CLEAR_STAGE, "ClearStage 0");
}

void cMaterial::ExecuteCommand(cCommand* command) {
    const int count = command->GetArgumentCount();
    switch (command->GetId()) {
        case CMD_ASSIGN_LOCAL_TO_STAGE:
            // A call with too few arguments is dropped without a message.
            if (count >= 2) {
                AssignLocalToStage(command->GetArgument(0)->GetText(),
                                   TruncateToInt(command->GetArgument(1)->GetFloat()));
            }
            break;
        case CMD_CLEAR_STAGE:
            if (count >= 1) {
                ClearStage(TruncateToInt(command->GetArgument(0)->GetFloat()));
            }
            break;
        default:
            break;
    }
}

void cMaterial::Update(float dt) {
    (void)dt;
    for (cTexture* texture : stageTextures) {
        if (texture) {
            texture->UploadIfDirty();
        }
    }
}

void cMaterial::SetStageTexture(int stage, cTexture* texture) {
    if (stage < 0 || stage >= STAGE_COUNT) {
        return;
    }
    // The old record goes first, so setting the same texture again leaves one record for this
    // stage, not two. A null texture therefore just clears the stage.
    ClearStage(stage);
    if (!texture) {
        return;
    }
    texture->Prepare();
    // The record holds the stage as well, so a texture used in two stages has two records and
    // loses them one at a time.
    texture->GetMaterialUsers().Add(cTexture::cMaterialUser{this, stage});
    stageTextures[stage] = texture;
}

void cMaterial::ClearStage(int stage) {
    if (stage < 0 || stage >= STAGE_COUNT || !stageTextures[stage]) {
        return;
    }
    stageTextures[stage]->GetMaterialUsers().RemoveValue(cTexture::cMaterialUser{this, stage});
    stageTextures[stage] = nullptr;
}

void cMaterial::AssignLocalToStage(const cString& localName, int stage) {
    // Searches this material's own list, while FindLocalTexture asks the resource manager.
    cTexture* texture = static_cast<cTexture*>(localTextures.Find(name + "/" + localName));
    if (!texture) {
        Log("Local texture '" + localName + "' not found.", LOG_MISSING);
        return;
    }
    SetStageTexture(stage, texture);
}

cTexture* cMaterial::CreateLocalTexture(const cString& localName, int textureType) {
    if (!gResourceManager) {
        return nullptr;
    }
    cTexture* texture =
        gResourceManager->CreateTexture(name + "/" + localName, LOCAL_TEXTURE_SIZE, LOCAL_TEXTURE_SIZE,
                                        cTexture::FORMAT_ARGB32, textureType, false);
    if (!texture) {
        return nullptr;
    }
    // A texture already in the list is not listed twice, since DestroyLocalTextures would then
    // meet it again after destroying it.
    if (localTextures.Find(texture->GetName()) != texture) {
        localTextures.Add(texture);
    }
    // Stage -1 marks a local texture that is held without a stage; ClearStage works on 0 to 7 and
    // so never removes this record.
    texture->GetMaterialUsers().Add(cTexture::cMaterialUser{this, -1});
    return texture;
}

cTexture* cMaterial::FindLocalTexture(const cString& localName) const {
    return gResourceManager ? gResourceManager->FindTexture(name + "/" + localName, false) : nullptr;
}

void cMaterial::DestroyLocalTextures() {
    while (localTextures.GetCount() > 0) {
        cTexture* texture = static_cast<cTexture*>(localTextures[localTextures.GetCount() - 1]);
        // Taken off the list before it is destroyed, so the loop gets shorter each time and a
        // ForgetLocalTexture call during the destruction finds nothing to remove.
        localTextures.Remove(texture);
        // The manager destroys by name, so it is asked only if that name still leads to this very
        // texture; otherwise another one would be destroyed and this one kept.
        if (gResourceManager && gResourceManager->FindTexture(texture->GetName(), false) == texture) {
            gResourceManager->DestroyTexture(texture->GetName());
        } else {
            delete texture;
        }
    }
    localTextures.RemoveAll();
}

void cMaterial::ForgetLocalTexture(cTexture* texture) {
    localTextures.Remove(texture);
}

void cMaterial::SetBlended(bool twoSidedValue) {
    renderStates.alphaBlend = 1;
    // Without depth writes a blended surface does not hide what is drawn behind it later. The
    // blend factors stay as they are.
    renderStates.zWrite = 0;
    twoSided = twoSidedValue;
}

bool cMaterial::DrawsOpaque(const eStageTexels* texels, int stageCount, bool opaqueVertices) const {
    const cRenderStates& states = renderStates;
    const bool blends = states.alphaBlend != 0;
    // With source alpha over inverse source alpha, an alpha of 0xFF replaces the background
    // completely; other factors are not examined and count as not opaque.
    if (blends && (states.sourceBlend != plat::GFX_BLEND_SRCALPHA ||
                   states.destinationBlend != plat::GFX_BLEND_INVSRCALPHA)) {
        return false;
    }
    const bool tests = states.alphaTest != 0;
    // Accepts the tests that an alpha of 0xFF passes: GREATEREQUAL up to a reference of 0xFF, but
    // GREATER only up to 0xFE.
    if (tests && !(states.alphaFunction == plat::GFX_CMP_ALWAYS ||
                   (states.alphaFunction == plat::GFX_CMP_GREATEREQUAL && states.alphaReference <= 0xFF) ||
                   (states.alphaFunction == plat::GFX_CMP_GREATER && states.alphaReference < 0xFF))) {
        return false;
    }
    if (!blends && !tests) {
        return true;  // the alpha goes nowhere
    }
    // The alpha of the lit or vertex colour, then stage by stage (none may lower it).
    const bool lit = states.lighting != 0 && colors.diffuse != 0xFFFFFFFFu;
    // For example, a lit material with diffuse 0xFF808080 starts with full alpha whatever the
    // vertex colours hold.
    const bool diffuse = lit ? colors.diffuse >> 24 == 0xFFu : opaqueVertices;
    bool current = diffuse;
    for (int stage = 0; stage < stageCount && stage < STAGE_COUNT && texels[stage] != TEXELS_NONE; ++stage) {
        const cStageState& state = stages[stage];
        auto full = [&](int32_t argument) {
            // The replicate flag is masked out; another modifier bit left in the argument matches
            // no case and counts as not full.
            switch (argument & ~int32_t(plat::GFX_TA_ALPHAREPLICATE)) {
                case plat::GFX_TA_DIFFUSE:
                    return diffuse;
                case plat::GFX_TA_CURRENT:
                    return current;
                case plat::GFX_TA_TEXTURE:
                    return texels[stage] == TEXELS_OPAQUE;
                case plat::GFX_TA_TFACTOR:
                    return uint32_t(states.textureFactor) >> 24 == 0xFFu;
                default:
                    return false;
            }
        };
        switch (state.alphaOp) {
            case plat::GFX_TOP_SELECTARG1:
                current = full(state.alphaArg1);
                break;
            case plat::GFX_TOP_SELECTARG2:
                current = full(state.alphaArg2);
                break;
            case plat::GFX_TOP_MODULATE:
            case plat::GFX_TOP_MODULATE2X:
            case plat::GFX_TOP_MODULATE4X:
                // Full times full stays full, and the 2X and 4X forms saturate there. An opaque
                // texture times a full diffuse alpha gives true, a translucent one false.
                current = full(state.alphaArg1) && full(state.alphaArg2);
                break;
            default:
                // An operation not followed here gives the cautious answer, which costs a shortcut
                // but never hides anything wrongly.
                return false;
        }
    }
    return current;
}

cTexture* cMaterial::GetStageTexture(int stage) const {
    return stage >= 0 && stage < STAGE_COUNT ? stageTextures[stage] : nullptr;
}

cStageState* cMaterial::GetStageState(int stage) {
    return stage >= 0 && stage < STAGE_COUNT ? &stages[stage] : nullptr;
}
