// The resource manager: lists, finding and loading, destruction, the purge, allocation records, the
// built-in materials, the brand logos and the script commands.
#include "render/cResourceManager.h"

#include "base/Color.h"
#include "base/MathUtil.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "render/cDeviceInfo.h"
#include "render/cMaterial.h"
#include "render/cTexture.h"
#include "render/cTextureGenerator.h"

// Keeps materials and textures in lists searched by name, and makes or loads an entry the first
// time it is asked for. Model groups then register as users of what they draw with. Those records
// decide what the purge may take and whom a forced destruction has to notify. Public entry points
// take one recursive lock, so they can call each other freely, while helpers such as
// TakeTextureSlot, DetachTexture and DeleteTexture rely on the caller holding it. The configured
// screen width has to be set before Init, which reads it while building the built-in materials.
// Script commands end in the same methods as calls from code.
cResourceManager* gResourceManager = nullptr;

namespace {

// The key of a file name: ASCII letters in lower case, other bytes as they are.
std::string FileKey(const cString& name) {
    // Both fileTextures and missingFiles are keyed with this, so "Walls/Brick" and "walls/BRICK"
    // share the entry "walls/brick". Comparing the letters by hand keeps the key independent of
    // the locale.
    std::string key(name.GetText(), size_t(name.GetLength()));
    for (char& c : key) {
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    return key;
}

using Guard = std::lock_guard<std::recursive_mutex>;

// The hooks and the sender stay null until they are set, and each call site tests for that.
// Without a hook, forced destruction still removes the user records but tells no model group about
// it.
cResourceManager::MaterialDropHook gMaterialDropHook = nullptr;
cResourceManager::TextureDropHook gTextureDropHook = nullptr;
cResourceManager::EditorSender gEditorSender = nullptr;

// Sixteen characters hold the longest int: "-2147483648" takes 11 and its terminator one more.
cString NumberText(int value) {
    char buffer[16];
    FormatText(buffer, "%d", value);
    return cString(buffer);
}

// A missing argument gives a reference to a static empty string, so the result stays valid after
// the return. Only the upper bound is tested: the index must not be negative.
const cString& ArgumentText(const cCommand* command, int index) {
    static const cString empty;
    return index < command->GetArgumentCount() ? command->GetArgument(index)->GetText() : empty;
}

// A missing argument reads as 0, which the commands build on: an absent texture size is refused as
// 0, and an absent channel data flag means off.
float ArgumentFloat(const cCommand* command, int index) {
    return index < command->GetArgumentCount() ? command->GetArgument(index)->GetFloat() : 0.0f;
}

// One row of the built-in table: the changes from a material's defaults.
struct BuiltIn {
    // Rows are filled by position, so a field added or moved here has to be added or moved in
    // every row of the table. A zero usually means "leave the default", so such a field cannot ask
    // for a real zero.
    const char* name;
    int blend;  // 0 none, 1 blended, 2 blended two-sided, 3 blended with z write, 4 blend on, z write on
    bool lit;
    bool interface;
    bool wrap;
    bool zTestOff;
    uint32_t alphaReference;                        // 0: default
    uint32_t textureFactor;                         // 0: default
    uint32_t diffuse, ambient, emissive, specular;  // 0 diffuse / ambient: default
    float power;                                    // 0: default
    int colorOp;                                    // stage 0; 0: default
    bool alphaArg2Factor;                           // stage 0 alpha argument 2 TFACTOR
    uint32_t destinationBlend;                      // 0: default
    int reflection;                                 // 0 none, else glass_reflection_0<n>
    int reflectionColor;                            // operations of stage 1
    int reflectionAlpha;                            // 0: keep MODULATE and its arguments
};

using namespace plat;

// clang-format off
const BuiltIn BUILT_INS[] = {
    {"SYSTEM/default", 0, false, false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0},
    {"SYSTEM/blended", 1, false, false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0},
    {"SYSTEM/blendedgui", 1, false, true, false, false, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0},
    {"SYSTEM/blendedguiwrap", 1, false, true, true, false, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0},
    {"SYSTEM/a_blended", 1, false, false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0},
    {"SYSTEM/xblended", 1, false, false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0},
    {"SYSTEM/xblendedlighted", 1, true, false, false, false, 0, 0, WHITE, 0xFF404040, 0, 0, 0, GFX_TOP_MODULATE2X, false, 0, 0, 0, 0},
    {"SYSTEM/b_creek_01", 1, true, false, true, false, 0, 0, WHITE, 0xFF404040, 0, 0, 0, GFX_TOP_MODULATE2X, false, 0, 0, 0, 0},
    {"SYSTEM/yblended", 4, false, false, false, false, 0x40, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0},
    {"SYSTEM/yblendednormal", 1, false, false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0},
    {"SYSTEM/zblended", 1, false, false, false, true, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0},
    {"SYSTEM/yblendednotexture", 1, true, false, false, false, 0, 0x80FFFFFF, WHITE, 0xFF101010, 0, 0, 0, GFX_TOP_MODULATE4X, true, 0, 0, 0, 0},
    {"SYSTEM/xadditive", 2, false, false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, false, GFX_BLEND_ONE, 0, 0, 0},
    {"SYSTEM/zadditive", 2, false, false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, false, GFX_BLEND_ONE, 0, 0, 0},
    {"SYSTEM/lighted", 0, true, false, false, false, 0, 0, WHITE, 0xFF303030, 0, 0, 0, GFX_TOP_MODULATE2X, false, 0, 0, 0, 0},
    {"SYSTEM/lightedwrap", 0, true, false, true, false, 0, 0, WHITE, 0xFF303030, 0, 0, 0, GFX_TOP_MODULATE2X, false, 0, 0, 0, 0},
    {"SYSTEM/a_conveyor_01", 0, true, false, true, false, 0, 0, WHITE, 0xFF303030, 0, 0, 0, GFX_TOP_MODULATE2X, false, 0, 0, 0, 0},
    {"SYSTEM/lightedbright", 0, true, false, false, false, 0, 0, WHITE, 0xFF404040, 0, 0, 50.0f, GFX_TOP_MODULATE2X, false, 0, 0, 0, 0},
    {"SYSTEM/lightedbright_red", 0, true, false, false, false, 0, 0, WHITE, 0xFF404040, 0xFF040100, 0, 50.0f, GFX_TOP_MODULATE2X, false, 0, 0, 0, 0},
    {"SYSTEM/blendedlighted", 3, true, false, false, false, 0x40, 0, WHITE, 0, 0, 0, 0, GFX_TOP_MODULATE2X, false, 0, 0, 0, 0},
    {"SYSTEM/blendedlightedbright", 3, true, false, false, false, 0x40, 0, WHITE, 0xFF202020, 0, 0, 50.0f, GFX_TOP_MODULATE4X, false, 0, 0, 0, 0},
    {"SYSTEM/a_metal_01", 0, true, false, false, false, 0, 0xB0FFFFFF, WHITE, 0xFF404040, 0, 0, 100.0f, GFX_TOP_MODULATE, false, 0, 1, GFX_TOP_ADD, GFX_TOP_SELECTARG1},
    {"SYSTEM/a_metal_02", 0, true, false, false, false, 0, 0xB0FFFFFF, WHITE, 0xFF404040, 0, 0xFF101010, 100.0f, GFX_TOP_MODULATE2X, false, 0, 2, GFX_TOP_BLENDFACTORALPHA, GFX_TOP_BLENDFACTORALPHA},
    {"SYSTEM/a_plastic_01", 0, true, false, false, false, 0, 0xD0FFFFFF, WHITE, 0xFF404040, 0, 0, 0, GFX_TOP_MODULATE2X, false, 0, 2, GFX_TOP_BLENDFACTORALPHA, GFX_TOP_BLENDFACTORALPHA},
    {"SYSTEM/a_metal_03", 0, true, false, false, false, 0, 0x80FFFFFF, WHITE, 0xFF606060, 0, 0xFF202020, 50.0f, GFX_TOP_MODULATE2X, false, 0, 1, GFX_TOP_MODULATE4X, GFX_TOP_BLENDFACTORALPHA},
    {"SYSTEM/b_metal_03", 3, true, false, false, false, 0, 0x80FFFFFF, WHITE, 0xFF606060, 0, 0xFF202020, 50.0f, GFX_TOP_MODULATE2X, false, 0, 1, GFX_TOP_MODULATE4X, GFX_TOP_SELECTARG1},
    {"SYSTEM/z_metal_03", 3, true, false, false, false, 0, 0x80FFFFFF, WHITE, 0xFF606060, 0, 0xFF202020, 50.0f, GFX_TOP_MODULATE2X, false, 0, 1, GFX_TOP_MODULATE4X, GFX_TOP_SELECTARG1},
    {"SYSTEM/a_glass_01", 0, true, false, false, false, 0, 0x80FFFFFF, WHITE, 0xFF404040, 0, 0xFF202020, 50.0f, GFX_TOP_MODULATE2X, false, 0, 2, GFX_TOP_MODULATE2X, GFX_TOP_BLENDFACTORALPHA},
    {"SYSTEM/a_glass_02", 2, true, false, false, false, 0, 0x80FFFFFF, WHITE, 0xFF404040, 0, 0xFF202020, 50.0f, GFX_TOP_MODULATE2X, false, 0, 2, GFX_TOP_MODULATE2X, GFX_TOP_BLENDFACTORALPHA},
    {"SYSTEM/x_glass_01", 2, true, false, false, false, 0, 0, WHITE, 0xFF404040, 0, 0xFF202020, 50.0f, GFX_TOP_MODULATE2X, false, 0, 2, GFX_TOP_MODULATE2X, 0},
    {"SYSTEM/blendedlightedbright_red", 3, true, false, false, false, 0x40, 0, WHITE, 0xFF404040, 0xFF040100, 0, 50.0f, GFX_TOP_MODULATE2X, false, 0, 0, 0, 0},
    {"SYSTEM/blendedlightedambient", 3, true, false, false, false, 0x40, 0, 0xFF020202, 0xFF909090, 0, 0, 0, GFX_TOP_MODULATE2X, false, 0, 0, 0, 0},
};
// clang-format on
static_assert(sizeof(BUILT_INS) / sizeof(BUILT_INS[0]) == 32, "32 built-in materials");

}  // namespace

cResourceManager::cResourceManager() : initialized(false), configuredScreenWidth(0) {
    // The type has to be set before RegisterCommands runs, because that looks up by type whether
    // the commands exist already.
    type = "RESOURCEMANAGER";
    SetName("ResourceManager");
    gResourceManager = this;
    RegisterCommands();
}

cResourceManager::~cResourceManager() {
    // Covers an owner that deletes the manager without calling Shutdown first. After a regular
    // Shutdown the flag is false and the materials and textures are already gone.
    if (initialized) {
        Shutdown();
    }
    for (int i = 0; i < generators.GetCount(); ++i) {
        RemoveChild(static_cast<cModule*>(generators[i]));
    }
    // The manager owns the prototypes handed to AddGeneratorClass, so they are deleted here and
    // not just dropped from the list.
    generatorClasses.DeleteAll();
    materials.Clear();
    textures.Clear();
    generators.Clear();
    generatorClasses.Clear();
    // The global is cleared only while it still points here: a manager constructed later has put
    // itself there and must stay reachable.
    if (gResourceManager == this) {
        gResourceManager = nullptr;
    }
}

void cResourceManager::SetModelHooks(MaterialDropHook materialHook, TextureDropHook textureHook) {
    // Both hooks are replaced together, and passing null switches one off. They are how this code
    // reaches the models, of which it otherwise only stores pointers in the user records.
    gMaterialDropHook = materialHook;
    gTextureDropHook = textureHook;
}

void cResourceManager::SetEditorSender(EditorSender sender) {
    gEditorSender = sender;
}

// ---- Life ------------------------------------------------------------------------------------

void cResourceManager::Init() {
    // The lock must be recursive: the calls below reach AddMaterial and FindTexture, which take it
    // again on the same thread.
    Guard guard(lock);
    if (initialized) {
        return;
    }
    MakeBuiltInMaterials();
    LoadBrandLogos();
    Log("Initialized.", LOG_PROGRESS);
    // Set last, and cleared again by Shutdown, so a second Init does nothing while an Init after a
    // Shutdown builds everything anew.
    initialized = true;
}

void cResourceManager::Shutdown() {
    Guard guard(lock);
    if (!initialized) {
        return;
    }
    // Forced, because an unforced pass would leave every material that a model group still uses.
    // Materials go before the textures their stages show.
    DestroyAllMaterials(true);
    DestroyAllTextures();
    initialized = false;
}

void cResourceManager::MakeBuiltInMaterials() {
    // A width of 0 means the screen chooses its own size and counts as wide enough. A configured
    // width has to exceed REFLECTION_MIN_WIDTH, and equal to it is not enough. Without
    // reflections, the glass and metal rows are still made but their stage 1 is left alone.
    const bool reflections = configuredScreenWidth == 0 || configuredScreenWidth > REFLECTION_MIN_WIDTH;
    for (const BuiltIn& row : BUILT_INS) {
        cMaterial* material = NEW cMaterial();
        cRenderStates& states = material->GetRenderStates();
        cMaterialColors& colors = material->GetColors();
        switch (row.blend) {
            case 1:
                material->SetBlended(false);
                break;
            case 2:
                material->SetBlended(true);
                break;
            case 3:  // blended with z write
                // SetBlended is bypassed here: only the blend switch and the two-sidedness change,
                // so the z write setting keeps the material's default. The two-sidedness is part
                // of this mode although the table's legend does not mention it.
                states.alphaBlend = 1;
                material->SetTwoSided(true);
                break;
            case 4:
                // Blending alone: unlike mode 3, the material does not become two-sided.
                states.alphaBlend = 1;
                break;
            default:
                break;
        }
        if (row.lit) {
            states.lighting = 1;
        }
        if (row.interface) {
            material->SetInterface();
        }
        if (row.wrap) {
            // Applied after SetInterface, so a row with both flags, such as SYSTEM/blendedguiwrap,
            // ends with wrapping addresses whatever the interface setup chose.
            states.addressU = GFX_TADDRESS_WRAP;
            states.addressV = GFX_TADDRESS_WRAP;
        }
        if (row.zTestOff) {
            states.zEnable = 0;
        }
        if (row.alphaReference) {
            states.alphaReference = int32_t(row.alphaReference);
        }
        if (row.textureFactor) {
            // The cast only changes the type, the bits stay: 0x80FFFFFF becomes a negative int32_t
            // but still carries an alpha of 0x80.
            states.textureFactor = int32_t(row.textureFactor);
        }
        if (row.destinationBlend) {
            states.destinationBlend = int32_t(row.destinationBlend);
        }
        if (row.diffuse) {
            colors.diffuse = row.diffuse;
        }
        if (row.ambient) {
            colors.ambient = row.ambient;
        }
        // Emissive and specular are copied even when zero, so a 0 in those columns really sets 0.
        // For diffuse and ambient it means "keep the default", which is why a black diffuse has to
        // be written with a nonzero alpha, like 0xFF020202.
        colors.emissive = row.emissive;
        colors.specular = row.specular;
        if (row.power != 0.0f) {
            colors.power = row.power;
        }
        cStageState* stage0 = material->GetStageState(0);
        if (row.colorOp) {
            stage0->colorOp = row.colorOp;
        }
        if (row.alphaArg2Factor) {
            // The texture factor's alpha now takes part in the opacity. SYSTEM/yblendednotexture
            // sets it to 0x80, that is 128 / 255 or about one half.
            stage0->alphaArg2 = GFX_TA_TFACTOR;
        }
        if (row.reflection && reflections) {
            // The first row that needs a reflection loads it, and later rows with the same number
            // get the same texture from the list.
            cTexture* texture =
                FindTexture(row.reflection == 1 ? "glass_reflection_01" : "glass_reflection_02", true);
            // A freshly loaded texture has no material among its users yet, so ListTexture did not
            // prepare it. It is done here, before the stage takes it.
            texture->Prepare();
            material->SetStageTexture(1, texture);
            cStageState* stage1 = material->GetStageState(1);
            // The first argument is the result of stage 0, so the reflection is mixed into the lit
            // surface. With BLENDFACTORALPHA and the factor 0xD0FFFFFF of SYSTEM/a_plastic_01, 208
            // / 255 or about 82% of stage 0 is kept and the other 18% comes from the second
            // argument.
            stage1->colorArg1 = GFX_TA_CURRENT;
            stage1->colorOp = row.reflectionColor;
            // SYSTEM/x_glass_01 is the one reflecting row with a 0 here: its stage 1 alpha
            // operation and arguments stay as the material made them.
            if (row.reflectionAlpha) {
                stage1->alphaArg1 = GFX_TA_CURRENT;
                stage1->alphaOp = row.reflectionAlpha;
            }
            // Sphere mapping derives the coordinates from the normals in view space instead of the
            // vertices' own, so the reflection slides over the surface as the view or the model
            // turns.
            stage1->texCoordIndex = int32_t(GFX_TCI_SPHEREMAP);
        }
        // Comes after all settings: from here on the material can be found by name.
        AddMaterial(material, row.name);
    }
}

void cResourceManager::LoadBrandLogos() {
    for (int n = 1; n <= BRAND_LOGO_COUNT; ++n) {
        Log("Loading brand logo " + NumberText(n) + ".", LOG_PROGRESS);
        // Each logo gets its own object, because a failed load is thrown away. One missing image
        // does not stop the others from loading.
        cTexture* texture = NEW cTexture();
        const cString logoName = "brandlogo" + NumberText(n);
        // File name and listed name differ: for n = 1 the image branding\splash1.jpg is listed as
        // "brandlogo1". A name already in the list keeps its old texture and the new one is
        // deleted.
        if (texture->LoadImage("branding\\splash" + NumberText(n) + ".jpg", logoName) &&
            !textures.Find(logoName)) {
            textures.Add(texture);
        } else {
            delete texture;
        }
    }
}

// ---- Materials ---------------------------------------------------------------------------------

cMaterial* cResourceManager::GetMaterial(int index) const {
    // The lock covers the lookup only. The returned pointer is not protected against a later
    // destruction, so the caller must know that the material stays.
    Guard guard(lock);
    return index >= 0 && index < materials.GetCount() ? static_cast<cMaterial*>(materials[index]) : nullptr;
}

cTexture* cResourceManager::GetTexture(int index) const {
    Guard guard(lock);
    // The count may shrink between two calls when something is destroyed, so a loop over indices
    // has to accept null.
    return index >= 0 && index < textures.GetCount() ? static_cast<cTexture*>(textures[index]) : nullptr;
}

cMaterial* cResourceManager::FindMaterial(const cString& materialName, bool loadIfMissing) {
    Guard guard(lock);
    cMaterial* material = static_cast<cMaterial*>(materials.Find(materialName));
    if (!material && loadIfMissing) {
        // LoadMaterial returns nothing, so success shows only in a second search. If the script
        // file is missing, the result stays null, and the next request looks for the file again.
        LoadMaterial(materialName);
        material = static_cast<cMaterial*>(materials.Find(materialName));
        if (material) {
            material->SetManaged(true);
        }
    }
    return material;
}

void cResourceManager::LoadMaterial(const cString& materialName) {
    Guard guard(lock);
    // Remembered because the script below runs with the new material as current module. A material
    // loaded from within another script would otherwise leave that script talking to the wrong
    // module.
    cModule* current = gInterpreter ? gInterpreter->GetCurrentModule() : nullptr;
    if (FindMaterial(materialName, false)) {
        Log("Cannot load material '" + materialName + "'. Name already exists.", LOG_REFUSED);
        return;
    }
    const cString path = "Materials/" + materialName;
    // Opened only to learn whether the script exists. RunFile is given the path without the
    // extension and does its own reading.
    cFS_File* file = gFileSystem ? gFileSystem->Open((path + ".osc").GetText()) : nullptr;
    if (!file || !file->Exists()) {
        Log("Material '" + materialName + "' not found.", LOG_REFUSED);
        // An open can give a file object although nothing exists on disk, and that object has to
        // be closed too.
        if (file) {
            gFileSystem->Close(file);
        }
        return;
    }
    // The material is created and listed before its script runs, since the script's commands need
    // it as their target. Without an interpreter it stays listed with its defaults.
    cMaterial* material = CreateMaterial(materialName);
    if (material && gInterpreter) {
        gInterpreter->SetCurrentModule(material);
        gInterpreter->RunFile(path);
        gInterpreter->SetCurrentModule(current);
    }
    gFileSystem->Close(file);
}

cMaterial* cResourceManager::CreateMaterial(const cString& materialName) {
    Guard guard(lock);
    // A taken name gives null and not the existing material, so a caller cannot change someone
    // else's by mistake. The lock is held from this test to the add, so no other thread can take
    // the name in between.
    if (FindMaterial(materialName, false)) {
        Log("Cannot create material '" + materialName + "'. Name already exists.", LOG_REFUSED);
        return nullptr;
    }
    cMaterial* material = NEW cMaterial();
    AddMaterial(material, materialName);
    return material;
}

void cResourceManager::AddMaterial(cMaterial* material, const cString& materialName) {
    Guard guard(lock);
    // A managed material is in the list already. Adding it again would rename it and wipe its user
    // records.
    if (!material || material->IsManaged()) {
        return;
    }
    material->SetName(materialName);
    material->SetManaged(true);
    material->GetUsers().SetCount(0);
    if (materials.Find(materialName)) {
        LogMessage("ResourceManager: Cannot add material '" + materialName + "'. Name already exists.",
                   LOG_PROGRESS, cString(), cString());
        Log("Cannot add material '" + materialName + "'. Name already exists.", LOG_REFUSED);
        // On a name clash the material stays out of the list and is marked unmanaged again, so
        // AllocateMaterial and DestroyMaterial refuse it. It is not deleted here.
        material->SetManaged(false);
    } else {
        materials.Add(material);
    }
    // Materials take the manager as parent but stay out of its children, where the generators are.
    material->SetParent(this);
}

// False means the material still exists, or was null. After true the pointer is dead. Unforced, a
// single user record is enough to refuse.
bool cResourceManager::DestroyMaterial(cMaterial* material, bool force) {
    Guard guard(lock);
    if (!material) {
        return false;
    }
    if (!material->IsManaged()) {
        Log("Cannot destroy material '" + material->GetName() + "'. Not managed.", LOG_MISSING);
        return false;
    }
    cArray<cMaterial::cUser>& users = material->GetUsers();
    if (users.GetCount() > 0) {
        if (!force) {
            Log("Cannot destroy material '" + material->GetName() + "'. Still allocated.", LOG_REFUSED);
            return false;
        }
        Log("Material '" + material->GetName() + "' still allocated. Destroying by force.", LOG_MISSING);
        // Every model group drawing with it lets go first; the hook may release its record.
        while (users.GetCount() > 0) {
            // Copied, because the next line removes the record it came from. Removing it before
            // the hook runs makes every pass shorten the list, whatever the hook does with the
            // record itself.
            const cMaterial::cUser user = users[users.GetCount() - 1];
            users.Remove(-1);
            if (gMaterialDropHook) {
                gMaterialDropHook(user.model, user.group, material);
            }
        }
    }
    // Out of the list before the delete, so that no lookup can return a dead pointer.
    materials.Remove(material);
    material->SetManaged(false);
    material->SetParent(nullptr);
    delete material;
    return true;
}

bool cResourceManager::DestroyMaterial(const cString& materialName, bool force) {
    Guard guard(lock);
    // Searches without loading: destroying an unknown name must not first read it from disk.
    cMaterial* material = FindMaterial(materialName, false);
    if (!material) {
        Log("Cannot destroy material '" + materialName + "'. Material not found.", LOG_MISSING);
        return false;
    }
    return DestroyMaterial(material, force);
}

void cResourceManager::DestroyAllMaterials(bool force) {
    Guard guard(lock);
    int i = 0;
    while (i < materials.GetCount()) {
        // A successful destruction closes the gap, so the next entry is already at i, and i
        // advances only past a refusal. With A free, B in use and C free, an unforced call
        // destroys A and C and ends with i = 1 past B. Unlike the purge below, this one does not
        // spare the built-in materials.
        if (!DestroyMaterial(static_cast<cMaterial*>(materials[i]), force)) {
            ++i;
        }
    }
}

void cResourceManager::DestroyUnusedMaterials() {
    Guard guard(lock);
    int i = 0;
    while (i < materials.GetCount()) {
        cMaterial* material = static_cast<cMaterial*>(materials[i]);
        // "SYSTEM/" has seven characters. The built-in materials are made only by Init and have no
        // script to reload them from, so they stay even without users.
        const bool system = material->GetName().Left(7) == "SYSTEM/";
        if (material->GetUsers().GetCount() == 0 && !system && DestroyMaterial(material, false)) {
            continue;
        }
        ++i;
    }
    // Textures come second, so any record that a material gave up while being destroyed no longer
    // counts against them.
    i = 0;
    while (i < textures.GetCount()) {
        cTexture* texture = static_cast<cTexture*>(textures[i]);
        // All three have to hold: no model group, no material and no persistent flag. With no
        // records left there is nobody to detach, so DeleteTexture can be called directly.
        if (texture->GetModelUsers().GetCount() == 0 && texture->GetMaterialUsers().GetCount() == 0 &&
            !texture->IsPersistent()) {
            DeleteTexture(texture);
            continue;
        }
        ++i;
    }
}

// ---- Textures ----------------------------------------------------------------------------------

cTexture* cResourceManager::FindTexture(const cString& textureName, bool loadIfMissing) {
    Guard guard(lock);
    cTexture* texture = static_cast<cTexture*>(textures.Find(textureName));
    if (!texture && loadIfMissing) {
        // The file system matches names whatever their case, so a name that differs from a loaded
        // one in case alone names the same file: the texture loaded from it serves.
        const auto loaded = fileTextures.find(FileKey(textureName));
        if (loaded != fileTextures.end()) {
            return loaded->second;
        }
    }
    if (!texture && loadIfMissing) {
        LoadTexture(textureName, textureName, cTexture::TYPE_MIPMAPPED, false);
        texture = static_cast<cTexture*>(textures.Find(textureName));
        if (texture) {
            // TakeTextureSlot leaves the flag off, so it is the lookup that marks a texture loaded
            // on demand. Textures made by direct calls to LoadTexture do not get it here.
            texture->SetManaged(true);
        }
    }
    return texture;
}

// Keeps the address of a texture whose name is already listed, so models and materials that point
// to it show the new content without being told. The caller has to pass the listed flag on to
// ListTexture.
cTexture* cResourceManager::TakeTextureSlot(const cString& textureName, bool& listed) {
    cTexture* texture = static_cast<cTexture*>(textures.Find(textureName));
    listed = texture != nullptr;
    if (!texture) {
        return NEW cTexture();
    }
    // The new content need not come from the old file. Were the entry kept, a request for that
    // file could be served a texture built by CreateTexture.
    ForgetFile(texture);
    // Rebuilt in place: records and the persistent flag stay, the managed flag is a new one's.
    texture->Destroy();
    texture->SetManaged(false);
    return texture;
}

void cResourceManager::ListTexture(cTexture* texture, bool listed) {
    // A reused slot is in the list already and must not be added twice.
    if (!listed) {
        textures.Add(texture);
    }
    texture->SetParent(this);
    if (texture->GetMaterialUsers().GetCount() > 0) {
        texture->Prepare();  // a material's stage shows it at once again
    }
}

// A snapshot to take before a load and hand to ReleaseTexturesListedSince afterwards. The pointers
// in it are only compared, so it does no harm if some of those textures are destroyed in between.
std::unordered_set<const cTexture*> cResourceManager::ListedTextures() const {
    Guard guard(lock);
    std::unordered_set<const cTexture*> listed;
    for (int i = 0; i < textures.GetCount(); ++i) {
        listed.insert(static_cast<const cTexture*>(textures[i]));
    }
    return listed;
}

void cResourceManager::ReleaseTexturesListedSince(const std::unordered_set<const cTexture*>& before) {
    Guard guard(lock);
    for (int i = 0; i < textures.GetCount(); ++i) {
        cTexture* texture = static_cast<cTexture*>(textures[i]);
        // Textures from before the snapshot are left alone, and the new ones are asked whether
        // they can do without their storage. They stay listed with their users: only the storage
        // goes.
        if (!before.count(texture) && texture->CanReleaseStorage()) {
            texture->ReleaseStorage();
        }
    }
}

cTexture* cResourceManager::CreateTexture(const cString& textureName, int width, int height, int format,
                                          int textureType, bool withChannelData) {
    // Held over taking the slot, building and listing, so no other thread finds the texture half
    // built.
    Guard guard(lock);
    bool listed = false;
    cTexture* texture = TakeTextureSlot(textureName, listed);
    texture->Create(textureName, format, width, height, textureType, withChannelData);
    ListTexture(texture, listed);
    return texture;
}

cTexture* cResourceManager::LoadTexture(const cString& textureName, const cString& fileName, int textureType,
                                        bool withChannelData) {
    Guard guard(lock);
    bool listed = false;
    cTexture* texture = TakeTextureSlot(textureName, listed);
    // A failed load still ends in the list and is still returned. Later lookups of the name then
    // find this empty texture and do not go to the disk again.
    if (texture->LoadOtx(fileName, textureName, textureType, withChannelData)) {
        // Only a texture named like its file may answer for that file. One loaded under another
        // name would otherwise be handed to callers who ask for the file by its own name.
        if (fileName == textureName) {
            fileTextures[FileKey(fileName)] = texture;
        }
    } else if (gFileSystem) {
        // Named once: a lookup that finds the empty texture later, or a reload, says nothing more.
        const cString path = "Textures/" + fileName + ".otx";
        // insert reports true only for a new key. Asking for "Foo" and then "foo", both missing,
        // makes two empty textures but one log line.
        if (missingFiles.insert(FileKey(path)).second) {
            Log("Texture file '" + path + "' not found.", LOG_MISSING);
        }
    }
    ListTexture(texture, listed);
    return texture;
}

// Takes the texture away from everyone who shows it, model groups first, then materials. It does
// not delete anything, and the caller holds the lock.
void cResourceManager::DetachTexture(cTexture* texture) {
    cArray<cTexture::cModelUser>& modelUsers = texture->GetModelUsers();
    while (modelUsers.GetCount() > 0) {
        // Copied and removed before the hook is called, as with materials: the loop ends even when
        // no hook is set.
        const cTexture::cModelUser user = modelUsers[modelUsers.GetCount() - 1];
        modelUsers.Remove(-1);
        if (gTextureDropHook) {
            gTextureDropHook(user.model, user.group, user.stage, texture);
        }
    }
    cArray<cTexture::cMaterialUser>& materialUsers = texture->GetMaterialUsers();
    while (materialUsers.GetCount() > 0) {
        const cTexture::cMaterialUser user = materialUsers[materialUsers.GetCount() - 1];
        materialUsers.Remove(-1);
        // A negative stage marks a texture the material keeps as its local one and not on a stage,
        // so it is forgotten there instead.
        if (user.stage < 0) {
            // The stage is cleared only if it still shows this texture. The record may be older
            // than the stage's present content, which must then survive.
            user.material->ForgetLocalTexture(texture);
        } else if (user.material->GetStageTexture(user.stage) == texture) {
            user.material->ClearStage(user.stage);
        }
    }
}

void cResourceManager::ForgetFile(cTexture* texture) {
    // The map is keyed by file name, so the texture has to be searched for by value. erase returns
    // the next position, which keeps the iterator valid.
    for (auto at = fileTextures.begin(); at != fileTextures.end();) {
        at = at->second == texture ? fileTextures.erase(at) : std::next(at);
    }
}

void cResourceManager::DeleteTexture(cTexture* texture) {
    // Has to precede the delete: FindTexture returns what fileTextures holds without any further
    // test. User records must be gone before this method is called, through DetachTexture or
    // because there were none.
    ForgetFile(texture);
    textures.Remove(texture);
    texture->SetParent(nullptr);
    delete texture;
}

void cResourceManager::DestroyTexture(const cString& textureName) {
    Guard guard(lock);
    cTexture* texture = static_cast<cTexture*>(textures.Find(textureName));
    if (!texture) {
        return;
    }
    // Unlike a material, a texture in use is not refused: its users simply lose it. An unknown
    // name is passed over without a log line.
    DetachTexture(texture);
    DeleteTexture(texture);
}

void cResourceManager::DestroyAllTextures() {
    Guard guard(lock);
    // Takes the last entry until none is left, persistent textures and brand logos included. Each
    // pass removes one, so the loop ends.
    while (textures.GetCount() > 0) {
        cTexture* texture = static_cast<cTexture*>(textures[textures.GetCount() - 1]);
        DetachTexture(texture);
        DeleteTexture(texture);
    }
}

bool cResourceManager::IsListed(const cTexture* texture) const {
    // Goes by the list and not by the managed flag, which is off for textures that were created or
    // loaded directly. Comparing the pointer rejects a different texture that merely has the same
    // name. The texture must still be alive, as its name is read.
    return texture && textures.Find(texture->GetName()) == texture;
}

// ---- Allocation records ------------------------------------------------------------------------

cMaterial* cResourceManager::AllocateMaterial(cModel* model, int group, cMaterial* material) {
    Guard guard(lock);
    if (!material) {
        return nullptr;
    }
    if (!material->IsManaged()) {
        Log("Cannot allocate material '" + material->GetName() + "'. Not managed.", LOG_REFUSED);
        return nullptr;
    }
    // The record is what keeps the material from an unforced destruction and from the purge. The
    // same model and group have to be given back to ReleaseMaterial. The returned pointer is the
    // one passed in, or null if nothing was recorded.
    material->GetUsers().Add(cMaterial::cUser{model, group});
    return material;
}

void cResourceManager::ReleaseMaterial(cMaterial* material, cModel* model, int group) {
    Guard guard(lock);
    if (!material) {
        return;
    }
    if (!material->IsManaged()) {
        Log("Cannot release material '" + material->GetName() + "'. Not managed.", LOG_REFUSED);
        return;
    }
    // Only the record goes. A material without users lives on until DestroyUnusedMaterials or a
    // direct call destroys it.
    if (material->GetUsers().RemoveValue(cMaterial::cUser{model, group}) == 0) {
        Log("Releasing non-allocated material '" + material->GetName() + "'.", LOG_REFUSED);
    }
}

cTexture* cResourceManager::AllocateTexture(cModel* model, int group, int stage, cTexture* texture) {
    Guard guard(lock);
    if (!texture) {
        return nullptr;
    }
    // An unlisted texture gets no record, because the methods that detach users walk only the list
    // and would not reach it.
    if (!IsListed(texture)) {
        Log("Cannot allocate texture '" + texture->GetName() + "'. Not managed.", LOG_REFUSED);
        return nullptr;
    }
    texture->GetModelUsers().Add(cTexture::cModelUser{model, group, stage});
    return texture;
}

void cResourceManager::ReleaseTexture(cTexture* texture, cModel* model, int group, int stage) {
    Guard guard(lock);
    if (!texture) {
        return;
    }
    if (!IsListed(texture)) {
        Log("Cannot release texture '" + texture->GetName() + "'. Not managed.", LOG_REFUSED);
        return;
    }
    // Model, group and stage must all match the allocation: a texture used on stages 0 and 1 of
    // one group has two records, each released separately.
    if (texture->GetModelUsers().RemoveValue(cTexture::cModelUser{model, group, stage}) == 0) {
        Log("Releasing non-allocated texture '" + texture->GetName() + "'.", LOG_REFUSED);
    }
}

void cResourceManager::UpdateMaterials(float frameTime) {
    // Held for the whole pass, so a loading thread cannot add or remove a material in the middle
    // of it, and waits until the frame's update is through.
    Guard guard(lock);
    for (int i = 0; i < materials.GetCount(); ++i) {
        static_cast<cMaterial*>(materials[i])->Update(frameTime);
    }
}

// ---- Device reset ------------------------------------------------------------------------------

void cResourceManager::ReleaseDeviceTextures() {
    Guard guard(lock);
    for (int i = 0; i < textures.GetCount(); ++i) {
        cTexture* texture = static_cast<cTexture*>(textures[i]);
        // Only dynamic textures and render targets let go of their device side for a reset. They
        // stay listed with their users, so nothing has to be allocated again afterwards.
        if (texture->GetType() == cTexture::TYPE_DYNAMIC ||
            texture->GetType() == cTexture::TYPE_RENDER_TARGET) {
            texture->Unprepare();
        }
    }
}

void cResourceManager::RecreateDeviceTextures() {
    Guard guard(lock);
    for (int i = 0; i < textures.GetCount(); ++i) {
        cTexture* texture = static_cast<cTexture*>(textures[i]);
        // The same test as in ReleaseDeviceTextures, and the two must stay alike: a type released
        // there but missing here would remain unprepared after the reset.
        if (texture->GetType() == cTexture::TYPE_DYNAMIC ||
            texture->GetType() == cTexture::TYPE_RENDER_TARGET) {
            texture->Prepare();
        }
    }
}

// ---- Generators --------------------------------------------------------------------------------

void cResourceManager::AddGeneratorClass(cTextureGenerator* prototype) {
    Guard guard(lock);
    if (!prototype) {
        return;
    }
    // The manager takes over the prototype in either case. If the class name is known, the new one
    // is deleted, so the caller must not use its pointer after this call.
    if (generatorClasses.Find(prototype->GetName())) {
        delete prototype;
        return;
    }
    generatorClasses.Add(prototype);
}

cTextureGenerator* cResourceManager::Spawn(const cString& generatorName, const cString& className) {
    Guard guard(lock);
    cTextureGenerator* prototype = static_cast<cTextureGenerator*>(generatorClasses.Find(className));
    if (!prototype) {
        Log("ResourceManager: Cannot spawn generator. Generator class '" + className + "' not found.",
            LOG_REFUSED);
        return nullptr;
    }
    // The prototype only serves as a factory and stays in its own list. What it creates belongs to
    // the manager until it is despawned.
    cTextureGenerator* generator = prototype->CreateInstance(generatorName);
    if (!generator) {
        return nullptr;
    }
    // A generator is in two places, the list for lookups by name and the children of this module.
    // Despawn, DespawnAll and the destructor each undo both.
    generators.Add(generator);
    AddChild(generator);
    generator->SetParent(this);
    return generator;
}

void cResourceManager::Despawn(const cString& generatorName) {
    Guard guard(lock);
    cTextureGenerator* generator = static_cast<cTextureGenerator*>(generators.Find(generatorName));
    if (!generator) {
        return;
    }
    // Out of the children and the list before the delete, so that neither is left with a dead
    // pointer.
    RemoveChild(generator);
    generators.Remove(generator);
    delete generator;
}

void cResourceManager::DespawnAll() {
    Guard guard(lock);
    // Works from the end and leaves the prototypes alone, so new generators can be spawned
    // afterwards.
    while (generators.GetCount() > 0) {
        cTextureGenerator* generator = static_cast<cTextureGenerator*>(generators[generators.GetCount() - 1]);
        RemoveChild(generator);
        generators.Remove(generator);
        delete generator;
    }
}

cTextureGenerator* cResourceManager::FindGenerator(const cString& generatorName) const {
    Guard guard(lock);
    return static_cast<cTextureGenerator*>(generators.Find(generatorName));
}

// ---- Editor and scripts ------------------------------------------------------------------------

void cResourceManager::SendMaterialList() {
    cString list;
    {
        // The lock ends with this block: the text is a finished copy by then, and sending it does
        // not hold up other threads. Two materials A and B give "A\r\nB\r\n".
        Guard guard(lock);
        for (int i = 0; i < materials.GetCount(); ++i) {
            list += materials[i]->GetName().GetText();
            list += "\r\n";
        }
    }
    if (gEditorSender) {
        gEditorSender(cString("materiallist"), list.GetText(), list.GetLength());
    }
}

void cResourceManager::RegisterCommands() {
    // The commands are registered once per module type, and a second manager adds none. Without an
    // interpreter there is nothing to register with, so it has to exist before the manager is
    // constructed.
    if (!gInterpreter || gInterpreter->HasModuleCommands(type)) {
        return;
    }
    gInterpreter->AddCommand(this, CMD_LOAD_MATERIAL, "LoadMaterial null");
    gInterpreter->AddCommand(this, CMD_CREATE_MATERIAL, "CreateMaterial null");
    gInterpreter->AddCommand(this, CMD_DESTROY_MATERIAL, "DestroyMaterial null");
    gInterpreter->AddCommand(this, CMD_DESTROY_ALL_MATERIALS, "DestroyAllMaterials");
    // The words after the name stand in the order in which ExecuteCommand reads the arguments: 0
    // is the texture's name, 1 the size, 2 the format, 3 the type and 4 the channel data flag.
    gInterpreter->AddCommand(this, CMD_CREATE_TEXTURE, "CreateTexture null 256 argb32 mipmapped 0");
    gInterpreter->AddCommand(this, CMD_LOAD_TEXTURE, "LoadTexture null mipmapped 0");
    gInterpreter->AddCommand(this, CMD_COPY_TEXTURE, "CopyTexture null null off");
    gInterpreter->AddCommand(this, CMD_CLEAR_TEXTURE, "ClearTexture null FF000000");
    gInterpreter->AddCommand(this, CMD_DESTROY_TEXTURE, "DestroyTexture null");
    gInterpreter->AddCommand(this, CMD_DESTROY_ALL_TEXTURES, "DestroyAllTextures");
    gInterpreter->AddCommand(this, CMD_SPAWN, "Spawn null null");
    gInterpreter->AddCommand(this, CMD_DESPAWN, "Despawn null");
    gInterpreter->AddCommand(this, CMD_DESPAWN_ALL, "DespawnAll");
    gInterpreter->AddCommand(this, CMD_COPY_CHANNEL, "CopyChannel null a null a off");
    gInterpreter->AddCommand(this, CMD_CLEAR_CHANNEL, "ClearChannel null a 0");
    // These numbers have to agree with the constants of cTexture, because ConstantOf hands them on
    // unchanged. Several words share a value, such as "a", "normal" and "off" with 0: the position
    // of the argument decides what it means.
    const struct {
        const char* word;
        int value;
    } constants[] = {{"a8", 1},  {"argb32", 3}, {"normal", 0}, {"mipmapped", 1}, {"temporary", 5},
                     {"a", 0},   {"r", 1},      {"g", 2},      {"b", 3},         {"c", 4},
                     {"all", 5}, {"off", 0},    {"point", 1},  {"linear", 2}};
    for (const auto& constant : constants) {
        gInterpreter->AddConstant(this, constant.value, constant.word);
    }
}

int cResourceManager::ConstantOf(const cCommand* command, int index) const {
    // Without an interpreter the result is -1, below every value in the word table, so inRange
    // refuses it.
    return gInterpreter ? gInterpreter->GetConstant(ArgumentText(command, index), this) : -1;
}

cTexture* cResourceManager::FindForCommand(const cString& textureName) {
    // Does not load: a script has to load or create a texture before it can copy or clear it.
    cTexture* texture = FindTexture(textureName, false);
    if (!texture) {
        Log("'Texture '" + textureName + "' not found. ", LOG_REFUSED);
    }
    return texture;
}

void cResourceManager::ExecuteCommand(cCommand* command) {
    // Held for the whole command, so a texture found at its start cannot be destroyed by another
    // thread before it is used.
    Guard guard(lock);
    const cString& a0 = ArgumentText(command, 0);
    // Script values index tables: words outside them are refused before anything is touched.
    auto inRange = [&](int value, int low, int high, const char* what, int index, const char* verb) {
        if (value >= low && value <= high) {
            return true;
        }
        Log(cString("Cannot ") + verb + " texture '" + a0 + "'. Unknown " + what + " '" +
                ArgumentText(command, index) + "'.",
            LOG_REFUSED);
        return false;
    };
    switch (command->GetId()) {
        case CMD_LOAD_MATERIAL:
            LoadMaterial(a0);
            break;
        case CMD_CREATE_MATERIAL:
            CreateMaterial(a0);
            break;
        case CMD_DESTROY_MATERIAL:
            // Scripts never force: a material still in use is refused and logged.
            DestroyMaterial(a0, false);
            break;
        case CMD_DESTROY_ALL_MATERIALS:
            DestroyAllMaterials(false);
            break;
        case CMD_CREATE_TEXTURE: {
            // The fraction is cut off, so 256.9 gives 256 and 0.5 gives 0, which is refused. The
            // upper limit is the device's own.
            const int size = TruncateToInt(ArgumentFloat(command, 1));
            if (size <= 0 || size > gDeviceInfo.maxTextureSize) {
                Log("Cannot create texture '" + a0 + "'. Size " + NumberText(size) + " is outside 1 to " +
                        NumberText(gDeviceInfo.maxTextureSize) + ".",
                    LOG_REFUSED);
                break;
            }
            const int format = ConstantOf(command, 2);
            const int textureType = ConstantOf(command, 3);
            if (inRange(format, cTexture::FORMAT_A8, cTexture::FORMAT_ARGB32, "format", 2, "create") &&
                inRange(textureType, cTexture::TYPE_NORMAL, cTexture::TYPE_TEMPORARY, "type", 3, "create")) {
                // One size serves for width and height, so scripts can only create square
                // textures.
                CreateTexture(a0, size, size, format, textureType, ArgumentFloat(command, 4) != 0.0f);
            }
            break;
        }
        case CMD_LOAD_TEXTURE: {
            const int textureType = ConstantOf(command, 1);
            if (inRange(textureType, cTexture::TYPE_NORMAL, cTexture::TYPE_TEMPORARY, "type", 1, "load")) {
                // The name doubles as the file name, so the texture is also entered in
                // fileTextures and found whatever the case of a later request.
                LoadTexture(a0, a0, textureType, ArgumentFloat(command, 2) != 0.0f);
            }
            break;
        }
        case CMD_COPY_TEXTURE: {
            cTexture* destination = FindForCommand(a0);
            // Both lookups run before either result is tested, so a script with two wrong names
            // gets both reported.
            cTexture* source = FindForCommand(ArgumentText(command, 1));
            const int filter = ConstantOf(command, 2);
            if (destination && source &&
                inRange(filter, cTexture::FILTER_OFF, cTexture::FILTER_LINEAR, "filter", 2, "copy into")) {
                destination->CopyChannel(source, cTexture::CHANNEL_ALL, cTexture::CHANNEL_ALL, filter);
            }
            break;
        }
        case CMD_CLEAR_TEXTURE:
            if (cTexture* texture = FindForCommand(a0)) {
                // A missing colour clears to 0, which includes an alpha of 0.
                texture->ClearToColor(
                    command->GetArgumentCount() > 1 ? uint32_t(command->GetArgument(1)->GetInt()) : 0u);
            }
            break;
        case CMD_DESTROY_TEXTURE:
            DestroyTexture(a0);
            break;
        case CMD_DESTROY_ALL_TEXTURES:
            // Textures in use are not spared: materials and model groups are detached from them
            // first.
            DestroyAllTextures();
            break;
        case CMD_SPAWN:
            Spawn(a0, ArgumentText(command, 1));
            break;
        case CMD_DESPAWN:
            Despawn(a0);
            break;
        case CMD_DESPAWN_ALL:
            DespawnAll();
            break;
        case CMD_COPY_CHANNEL: {
            cTexture* destination = FindForCommand(a0);
            cTexture* source = FindForCommand(ArgumentText(command, 2));
            // Scripts name the destination and its channel first, then the source and its channel,
            // while CopyChannel takes the source channel before the destination's. Swapping the
            // last two would still compile, as both are ints.
            const int destinationChannel = ConstantOf(command, 1);
            const int sourceChannel = ConstantOf(command, 3);
            const int filter = ConstantOf(command, 4);
            if (destination && source &&
                inRange(destinationChannel, cTexture::CHANNEL_A, cTexture::CHANNEL_ALL, "channel", 1,
                        "copy into") &&
                inRange(sourceChannel, cTexture::CHANNEL_A, cTexture::CHANNEL_ALL, "channel", 3,
                        "copy into") &&
                inRange(filter, cTexture::FILTER_OFF, cTexture::FILTER_LINEAR, "filter", 4, "copy into")) {
                destination->CopyChannel(source, sourceChannel, destinationChannel, filter);
            }
            break;
        }
        case CMD_CLEAR_CHANNEL: {
            cTexture* texture = FindForCommand(a0);
            const int channel = ConstantOf(command, 1);
            if (texture &&
                inRange(channel, cTexture::CHANNEL_A, cTexture::CHANNEL_ALL, "channel", 1, "clear")) {
                // A missing value clears the channel to 0. The channel is checked first, and "all"
                // is within the accepted range.
                texture->ClearChannel(channel, ArgumentFloat(command, 2));
            }
            break;
        }
        default:
            break;
    }
}
