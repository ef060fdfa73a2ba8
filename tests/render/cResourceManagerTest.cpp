// The resource manager: finding and loading, records, destruction and the purge, the built-in
// materials and brand logos, the commands with their refusals, the holders of destroyed resources
// and the two threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "PictureWriter.h"
#include "render/ManagerFixture.h"

namespace {

using cResourceManagerTest = ManagerFixture;

// With its second argument true, FindMaterial goes on from its list to a script named after the
// material. A miss gives null and a warning, while a hit leaves the new material in the list,
// where later lookups, loads and creations of that name meet it.
TEST_F(cResourceManagerTest, FindMaterialLoadsItsScriptOrLogsItMissing) {
    // The log is emptied before each attempt, so one line per attempt shows that a failed lookup
    // is not remembered: the second one searches and warns again. Textures differ, as the next
    // test shows.
    for (int attempt = 0; attempt < 2; ++attempt) {
        log.Clear();
        EXPECT_EQ(manager->FindMaterial("gone", true), nullptr);
        EXPECT_EQ(CountLogged("ResourceManager[RESOURCEMANAGER]: Warning: Material 'gone' not found."), 1);
    }
    // The script runs with the new material as the current module.
    WriteData("Materials/mine.osc", {"AssignLocalToStage nothing 0"});
    // The script's one command names a local texture that the new material does not have. The
    // warning carries the prefix of mine, which proves both that the script ran and that it ran
    // against this material.
    cMaterial* material = manager->FindMaterial("mine", true);
    ASSERT_NE(material, nullptr);
    EXPECT_TRUE(material->IsManaged());
    EXPECT_EQ(material->GetParent(), manager);
    EXPECT_TRUE(Logged("mine[MATERIAL]: Warning: Local texture 'nothing' not found."));
    // With false the lookup does not load, so getting the same pointer back shows that the first
    // call listed the material under its name.
    EXPECT_EQ(manager->FindMaterial("mine", false), material);
    // Loading and creating both refuse a listed name and leave the first material as it is.
    // CreateMaterial then returns null, not the existing material, so its result has to be
    // checked.
    manager->LoadMaterial("mine");
    EXPECT_TRUE(Logged("Warning: Cannot load material 'mine'. Name already exists."));
    EXPECT_EQ(manager->CreateMaterial("mine"), nullptr);
    EXPECT_TRUE(Logged("Warning: Cannot create material 'mine'. Name already exists."));
}

// A lookup that may load gives back a texture even when the file is missing: an empty one of width
// 0 without a device texture. Only a lookup with false can answer null here.
TEST_F(cResourceManagerTest, FindTextureAlwaysYieldsAManagedMipmappedTexture) {
    // Sixteen bytes are 2 by 2 texels of four bytes each. The 4 by 4 file in the thread test needs
    // 64 by the same sum.
    const std::vector<uint8_t> texels(16, 0x80);
    WriteBytes("Data/Textures/there.otx", OtxBytes(2, 2, 2, 2, texels));
    cTexture* there = manager->FindTexture("there", true);
    ASSERT_NE(there, nullptr);
    EXPECT_TRUE(there->IsManaged());
    EXPECT_EQ(there->GetType(), cTexture::TYPE_MIPMAPPED);
    EXPECT_EQ(there->GetWidth(), 2);
    // Clearing the device log drops the calls made for the texture that did load, so the check for
    // CreateTexture lines below speaks of the missing one alone.
    state->ClearLog();
    cTexture* missing = manager->FindTexture("missing", true);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->IsManaged());
    EXPECT_EQ(missing->GetType(), cTexture::TYPE_MIPMAPPED);
    EXPECT_EQ(missing->GetWidth(), 0);
    EXPECT_EQ(missing->GetD3DTexture(), nullptr);
    missing->Prepare();  // an empty texture never reaches the device
    EXPECT_TRUE(state->GetLogStartingWith({"CreateTexture"}).empty());
    // The empty texture is listed like a loaded one, so a second lookup returns that same object
    // and does not make another.
    EXPECT_EQ(manager->FindTexture("missing", true), missing);
    EXPECT_EQ(manager->FindTexture("other", false), nullptr);
    // The missing file is named once, however often it is asked for again.
    Command("LoadTexture missing");
    // Two lookups and one LoadTexture command have asked for the missing file by now, and the log
    // holds a single line about it.
    EXPECT_EQ(
        CountLogged(
            "ResourceManager[RESOURCEMANAGER]: Warning: Texture file 'Textures/missing.otx' not found."),
        1);
    // The count covers any line with this path, so it also shows that a successful load does not
    // report the file.
    EXPECT_EQ(CountLogged("Textures/there.otx"), 0);
}

// The file system matches names whatever their case: a lookup that differs from a loaded file's
// name in case alone gets the texture loaded from it, as long as that texture stands for the file.
TEST_F(cResourceManagerTest, OneFileIsLoadedOnceWhateverTheCaseOfItsName) {
    WriteBytes("Data/Textures/Fonts/face.otx", OtxBytes(2, 2, 2, 2, std::vector<uint8_t>(16, 0x40)));
    // LoadTexture takes the texture's name first and the file's name second. They are equal here,
    // but the manager keeps them apart: the test of holders loads a texture called held from a
    // file called file.
    cTexture* loaded = manager->LoadTexture("Fonts/face", "Fonts/face", cTexture::TYPE_MIPMAPPED, false);
    ASSERT_EQ(loaded->GetWidth(), 2);
    // No texture is listed as fonts/FACE. The match comes from the file that the lookup would
    // otherwise load, so it needs the second argument to be true.
    EXPECT_EQ(manager->FindTexture("fonts/FACE", true), loaded);
    EXPECT_EQ(manager->FindTexture("fonts/face", false), nullptr) << "a plain lookup takes the name as it is";
    // Gone or rebuilt from something else, it no longer stands for the file: the file loads afresh.
    manager->DestroyTexture("Fonts/face");
    // The new texture bears the name as it was asked for, not the spelling on disk, and its width
    // of 2 shows that the file was found despite the difference in case.
    cTexture* again = manager->FindTexture("fonts/face", true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetName(), "fonts/face");
    EXPECT_EQ(again->GetWidth(), 2);
    // Creating under a listed name rebuilds that texture, here as 4 by 4 without the file. The
    // next lookup must therefore load a second texture, and the widths tell the two apart: 4 for
    // the rebuilt one, 2 for the one from the file.
    manager->CreateTexture("fonts/face", 4, 4, cTexture::FORMAT_ARGB32, cTexture::TYPE_NORMAL, false);
    cTexture* fresh = manager->FindTexture("Fonts/Face", true);
    EXPECT_EQ(fresh->GetName(), "Fonts/Face");
    EXPECT_EQ(fresh->GetWidth(), 2);
    // Textures made by the commands are not managed.
    Command("CreateTexture made");
    Command("LoadTexture there");
    EXPECT_FALSE(manager->FindTexture("made", false)->IsManaged());
    EXPECT_FALSE(manager->FindTexture("there", false)->IsManaged());
}

// Allocating writes a record of the user on the resource and returns the resource, or null when it
// is refused. Releasing looks for an equal record, so a caller has to repeat the values it
// allocated with.
TEST_F(cResourceManagerTest, AllocationRecords) {
    cMaterial* material = manager->CreateMaterial("m");
    // Release works by value and not by count. The pair of model 1 and group 0 goes in twice, the
    // pair with group 1 once; a single release of group 0 takes out both of its entries and leaves
    // 1.
    EXPECT_EQ(manager->AllocateMaterial(Model(1), 0, material), material);
    EXPECT_EQ(manager->AllocateMaterial(Model(1), 0, material), material);
    EXPECT_EQ(manager->AllocateMaterial(Model(1), 1, material), material);
    manager->ReleaseMaterial(material, Model(1), 0);  // both equal records go
    EXPECT_EQ(material->GetUsers().GetCount(), 1);
    // The remaining record is for group 1, so a release for group 0 finds no match and warns.
    manager->ReleaseMaterial(material, Model(1), 0);
    EXPECT_TRUE(Logged("Warning: Releasing non-allocated material 'm'."));

    // This material is built directly and never added to the manager, so both calls turn it away.
    // Its name is read back from the object, which keeps the test free of whatever default name
    // the constructor gives.
    cMaterial loose;
    EXPECT_EQ(manager->AllocateMaterial(Model(1), 0, &loose), nullptr);
    EXPECT_TRUE(Logged("Warning: Cannot allocate material '" + std::string(loose.GetName().GetText()) +
                       "'. Not managed."));
    manager->ReleaseMaterial(&loose, Model(1), 0);
    EXPECT_TRUE(Logged("Warning: Cannot release material '" + std::string(loose.GetName().GetText()) +
                       "'. Not managed."));

    // Every listed texture keeps records, loaded on demand or not; one outside the list is refused.
    cTexture* made = manager->CreateTexture("made", 4, 4, 3, 0, false);
    // A texture record holds the model and two numbers. The texture is accepted although
    // CreateTexture leaves its managed flag off: for allocation, the words "Not managed" in the
    // warnings below mean that a texture is outside the manager's list.
    EXPECT_EQ(manager->AllocateTexture(Model(2), 3, 1, made), made);
    EXPECT_EQ(manager->AllocateTexture(Model(2), 3, 1, made), made);
    manager->ReleaseTexture(made, Model(2), 3, 1);
    EXPECT_EQ(made->GetModelUsers().GetCount(), 0);
    manager->ReleaseTexture(made, Model(2), 3, 1);
    EXPECT_TRUE(Logged("Warning: Releasing non-allocated texture 'made'."));
    cTexture outside;
    outside.SetName("outside");
    EXPECT_EQ(manager->AllocateTexture(Model(2), 0, 0, &outside), nullptr);
    EXPECT_TRUE(Logged("Warning: Cannot allocate texture 'outside'. Not managed."));
    manager->ReleaseTexture(&outside, Model(2), 0, 0);
    EXPECT_TRUE(Logged("Warning: Cannot release texture 'outside'. Not managed."));
}

// A material with allocation records is protected from the ordinary destroy calls. Only the forced
// form removes it, and then the model has to be told, since it would otherwise keep a pointer to a
// deleted material.
TEST_F(cResourceManagerTest, DestroyingMaterials) {
    cMaterial* used = manager->CreateMaterial("used");
    manager->CreateMaterial("free");
    manager->AllocateMaterial(Model(5), 2, used);
    Command("DestroyMaterial used");
    EXPECT_TRUE(Logged("Warning: Cannot destroy material 'used'. Still allocated."));
    EXPECT_EQ(manager->FindMaterial("used", false), used);
    Command("DestroyMaterial nothing");
    EXPECT_TRUE(Logged("Warning: Cannot destroy material 'nothing'. Material not found."));
    cMaterial loose;
    // The refusal matters for memory as well: loose lives on the stack and is destroyed at the end
    // of this scope, so the manager must not delete it.
    EXPECT_FALSE(manager->DestroyMaterial(&loose, true));
    EXPECT_TRUE(Logged("Warning: Cannot destroy material '" + std::string(loose.GetName().GetText()) +
                       "'. Not managed."));
    Command("DestroyAllMaterials");  // not forced: the used one stays
    // The material called free has no records and goes, so the one left is used.
    EXPECT_EQ(manager->GetMaterialCount(), 1);
    // Forced: the model lets go of its group first.
    manager->DestroyAllMaterials(true);
    EXPECT_TRUE(Logged("Warning: Material 'used' still allocated. Destroying by force."));
    EXPECT_EQ(manager->GetMaterialCount(), 0);
    // The entry gives the name, the model and the group. Model(5) appears as 80, sixteen times its
    // number, and the group is the 2 from the allocation above.
    EXPECT_EQ(Dropped(), std::vector<std::string>{"material used 80/2"});
}

// A refused AddMaterial does not take ownership. The material stays unmanaged and the caller still
// has to delete it.
TEST_F(cResourceManagerTest, AddMaterialOnATakenName) {
    manager->CreateMaterial("taken");
    cMaterial* second = NEW cMaterial();
    manager->AddMaterial(second, "taken");
    // The refusal is logged twice, once under the plain ResourceManager prefix and once as a
    // warning of the module, and both lines are expected.
    EXPECT_TRUE(Logged("ResourceManager: Cannot add material 'taken'. Name already exists."));
    EXPECT_TRUE(Logged(
        "ResourceManager[RESOURCEMANAGER]: Warning: Cannot add material 'taken'. Name already exists."));
    EXPECT_FALSE(second->IsManaged());
    EXPECT_EQ(manager->GetMaterialCount(), 1);
    // This delete is correct only because the add was refused. Had the manager listed the
    // material, the list would be left with a dangling pointer.
    delete second;
}

// The purge drops materials without users and textures that nobody holds. Each texture that must
// survive has exactly one reason to: a material's stage, a model's record or the persistent flag,
// so losing any one of these checks fails the test.
TEST_F(cResourceManagerTest, PurgeKeepsSystemMaterialsAndTexturesInUse) {
    manager->Init();
    cMaterial* kept = manager->CreateMaterial("kept");
    manager->CreateMaterial("dropped");
    manager->AllocateMaterial(Model(1), 0, kept);
    cTexture* onStage = manager->CreateTexture("onstage", 4, 4, 3, 0, false);
    kept->SetStageTexture(0, onStage);
    manager->AllocateTexture(Model(1), 0, 0, manager->CreateTexture("bymodel", 4, 4, 3, 0, false));
    manager->CreateTexture("persistent", 4, 4, 3, 0, false)->SetPersistent(true);
    // A purge that removes entries while it walks the list can step over the one that moves into
    // the gap. These two sit side by side, so such a skip would leave the second one behind.
    manager->CreateTexture("unused_a", 4, 4, 3, 0, false);
    manager->CreateTexture("unused_b", 4, 4, 3, 0, false);  // two neighbours without records
    // No file of this name exists, so this is the empty texture of a failed load. It is managed,
    // which does not save it from the purge.
    manager->FindTexture("unused_c", true)->GetModelUsers();
    manager->DestroyUnusedMaterials();
    // The 33 are the 32 built-in materials, which have no records in this test, and kept, which
    // has one.
    EXPECT_EQ(manager->GetMaterialCount(), 33);
    EXPECT_EQ(manager->FindMaterial("dropped", false), nullptr);
    EXPECT_NE(manager->FindMaterial("kept", false), nullptr);
    for (const char* name : {"onstage", "bymodel", "persistent"}) {
        EXPECT_NE(manager->FindTexture(name, false), nullptr) << name;
    }
    // The lookup must not load here: with true it would make an empty texture and the result would
    // never be null.
    for (const char* name : {"unused_a", "unused_b", "unused_c"}) {
        EXPECT_EQ(manager->FindTexture(name, false), nullptr) << name;
    }
}

TEST_F(cResourceManagerTest, TheThirtyTwoBuiltInMaterials) {
    manager->Init();
    const char* names[] = {"SYSTEM/default",
                           "SYSTEM/blended",
                           "SYSTEM/blendedgui",
                           "SYSTEM/blendedguiwrap",
                           "SYSTEM/a_blended",
                           "SYSTEM/xblended",
                           "SYSTEM/xblendedlighted",
                           "SYSTEM/b_creek_01",
                           "SYSTEM/yblended",
                           "SYSTEM/yblendednormal",
                           "SYSTEM/zblended",
                           "SYSTEM/yblendednotexture",
                           "SYSTEM/xadditive",
                           "SYSTEM/zadditive",
                           "SYSTEM/lighted",
                           "SYSTEM/lightedwrap",
                           "SYSTEM/a_conveyor_01",
                           "SYSTEM/lightedbright",
                           "SYSTEM/lightedbright_red",
                           "SYSTEM/blendedlighted",
                           "SYSTEM/blendedlightedbright",
                           "SYSTEM/a_metal_01",
                           "SYSTEM/a_metal_02",
                           "SYSTEM/a_plastic_01",
                           "SYSTEM/a_metal_03",
                           "SYSTEM/b_metal_03",
                           "SYSTEM/z_metal_03",
                           "SYSTEM/a_glass_01",
                           "SYSTEM/a_glass_02",
                           "SYSTEM/x_glass_01",
                           "SYSTEM/blendedlightedbright_red",
                           "SYSTEM/blendedlightedambient"};
    // The count and the loop belong together. The 32 names are distinct, so finding each one in a
    // list of 32 shows that Init adds no other material.
    EXPECT_EQ(manager->GetMaterialCount(), 32);
    for (const char* name : names) {
        cMaterial* material = manager->FindMaterial(name, false);
        ASSERT_NE(material, nullptr) << name;
        EXPECT_TRUE(material->IsManaged()) << name;
        EXPECT_EQ(material->GetParent(), manager) << name;
    }
    // The parent link runs one way: each material names the manager as its parent, yet the manager
    // does not count it as a child. Generators, in contrast, are real children.
    EXPECT_EQ(manager->GetChildCount(), 0);  // resources stay out of the child list
    // Search gives the position in the material list, which follows the names and not the order of
    // creation. The second character decides between b_creek_01 and blended: an underscore is 0x5F
    // and a small l is 0x6C, so the underscore comes first.
    auto at = [this](const char* name) { return manager->GetMaterialList().Search(name); };
    EXPECT_LT(at("SYSTEM/a_blended"), at("SYSTEM/b_creek_01"));
    EXPECT_LT(at("SYSTEM/b_creek_01"), at("SYSTEM/blended"));

    cMaterial* gui = manager->FindMaterial("SYSTEM/blendedguiwrap", false);
    EXPECT_TRUE(gui->IsInterface());
    EXPECT_EQ(gui->GetRenderStates().addressU, plat::GFX_TADDRESS_WRAP);
    EXPECT_EQ(gui->GetRenderStates().zWrite, 0);
    cMaterial* additive = manager->FindMaterial("SYSTEM/xadditive", false);
    EXPECT_TRUE(additive->IsTwoSided());
    EXPECT_EQ(additive->GetRenderStates().destinationBlend, plat::GFX_BLEND_ONE);
    // This one blends and still writes depth, unlike blendedguiwrap above, which has depth writes
    // off. Its alpha reference of 0x40 is 64 on a scale of 255, about a quarter.
    cMaterial* y = manager->FindMaterial("SYSTEM/yblended", false);
    EXPECT_EQ(y->GetRenderStates().alphaBlend, 1);
    EXPECT_EQ(y->GetRenderStates().zWrite, 1);
    EXPECT_EQ(y->GetRenderStates().alphaReference, 0x40);
    EXPECT_FALSE(y->IsTwoSided());
    cMaterial* notexture = manager->FindMaterial("SYSTEM/yblendednotexture", false);
    EXPECT_EQ(notexture->GetStageState(0)->colorOp, plat::GFX_TOP_MODULATE4X);
    EXPECT_EQ(notexture->GetStageState(0)->alphaArg2, plat::GFX_TA_TFACTOR);
    // Alpha argument 2 reads this factor: its top byte 0x80 is 128 of 255, about half, over white.
    // The cast keeps the comparison unsigned, since the top bit is set and a signed value would be
    // negative.
    EXPECT_EQ(uint32_t(notexture->GetRenderStates().textureFactor), 0x80FFFFFFu);
    cMaterial* red = manager->FindMaterial("SYSTEM/blendedlightedbright_red", false);
    // Read as alpha, red, green and blue, this is opaque with red 4, green 1 and blue 0, a very
    // faint red glow.
    EXPECT_EQ(red->GetColors().emissive, 0xFF040100u);
    EXPECT_EQ(red->GetColors().power, 50.0f);
    EXPECT_TRUE(red->IsTwoSided());
    EXPECT_EQ(red->GetRenderStates().zWrite, 1);
    // Depth is switched off altogether here, not just the writing of it.
    EXPECT_EQ(manager->FindMaterial("SYSTEM/zblended", false)->GetRenderStates().zEnable, 0);
    EXPECT_EQ(manager->FindMaterial("SYSTEM/lighted", false)->GetColors().ambient, 0xFF303030u);
    EXPECT_EQ(manager->FindMaterial("SYSTEM/RenderTarget", false), nullptr);  // none of the 32
}

TEST_F(cResourceManagerTest, ReflectionStageByConfiguredWidth) {
    const std::vector<uint8_t> texels(16, 0x40);
    WriteBytes("Data/Textures/glass_reflection_01.otx", OtxBytes(2, 2, 2, 2, texels));
    WriteBytes("Data/Textures/glass_reflection_02.otx", OtxBytes(2, 2, 2, 2, texels));
    // The width has to be set before Init, because Init builds the materials and decides there
    // whether they get a reflection stage. At 800 stage 1 stays without a texture and the two
    // pictures are not even loaded; at 0, further down, both are.
    manager->SetConfiguredScreenWidth(800);
    manager->Init();
    cMaterial* metal = manager->FindMaterial("SYSTEM/a_metal_01", false);
    EXPECT_EQ(metal->GetStageTexture(1), nullptr);
    EXPECT_EQ(metal->GetStageState(1)->texCoordIndex, 0);
    EXPECT_EQ(manager->FindTexture("glass_reflection_01", false), nullptr);
    EXPECT_EQ(manager->FindTexture("glass_reflection_02", false), nullptr);
    // The built-in materials have to be built again for the new width to count. The pointer in
    // metal belongs to the first set, so it is looked up anew after the second Init.
    manager->Shutdown();

    manager->SetConfiguredScreenWidth(0);
    manager->Init();
    cTexture* first = manager->FindTexture("glass_reflection_01", false);
    cTexture* second = manager->FindTexture("glass_reflection_02", false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->IsManaged());
    EXPECT_EQ(first->GetType(), cTexture::TYPE_MIPMAPPED);
    EXPECT_NE(first->GetD3DTexture(), nullptr);
    metal = manager->FindMaterial("SYSTEM/a_metal_01", false);
    EXPECT_EQ(metal->GetStageTexture(1), first);
    const cStageState* stage = metal->GetStageState(1);
    // Sphere mapping makes the coordinates from the surface's direction to the viewer, so the
    // reflection needs no texture coordinates of its own in the model.
    EXPECT_EQ(uint32_t(stage->texCoordIndex), uint32_t(plat::GFX_TCI_SPHEREMAP));
    EXPECT_EQ(stage->colorArg1, plat::GFX_TA_CURRENT);
    EXPECT_EQ(stage->colorArg2, plat::GFX_TA_TEXTURE);
    // Colour is the result of stage 0 plus the reflection, while alpha is passed on from stage 0.
    // The reflection can brighten the metal but cannot change how transparent it is.
    EXPECT_EQ(stage->colorOp, plat::GFX_TOP_ADD);
    EXPECT_EQ(stage->alphaOp, plat::GFX_TOP_SELECTARG1);
    EXPECT_EQ(stage->alphaArg1, plat::GFX_TA_CURRENT);
    // Setting a stage texture makes a link in both directions: the texture also records the
    // material and the stage number. The tests of the purge and of holders depend on the manager
    // knowing who shows a texture.
    EXPECT_TRUE(first->GetMaterialUsers().Contains(cTexture::cMaterialUser{metal, 1}));
    // The glass takes the second picture, and its stage 1 works alpha out with the diffuse colour,
    // where the metal just passes alpha through.
    cMaterial* glass = manager->FindMaterial("SYSTEM/x_glass_01", false);
    EXPECT_EQ(glass->GetStageTexture(1), second);
    EXPECT_EQ(glass->GetStageState(1)->colorArg1, plat::GFX_TA_CURRENT);
    EXPECT_EQ(glass->GetStageState(1)->alphaArg1, plat::GFX_TA_DIFFUSE);  // only colour argument 1 changes
    EXPECT_EQ(glass->GetStageState(1)->alphaOp, plat::GFX_TOP_MODULATE);
    EXPECT_EQ(manager->FindMaterial("SYSTEM/b_metal_03", false)->GetStageState(1)->alphaOp,
              plat::GFX_TOP_SELECTARG1);
    EXPECT_EQ(manager->FindMaterial("SYSTEM/a_metal_03", false)->GetStageState(1)->colorOp,
              plat::GFX_TOP_MODULATE4X);
    manager->DestroyUnusedMaterials();  // a texture on a material's stage is never purged
    EXPECT_EQ(manager->FindTexture("glass_reflection_01", false), first);
}

TEST_F(cResourceManagerTest, BrandLogos) {
    manager->Init();
    // The reflections are counted although this test writes no files for them, because a failed
    // load still lists an empty texture. A missing logo adds no texture.
    EXPECT_EQ(manager->GetTextureCount(), 2);  // the two reflections only: no branding folder
    // The line is written for each of the three numbers before it is known whether there is a
    // picture, so it appears even without the folder.
    for (const char* line : {"Loading brand logo 1.", "Loading brand logo 2.", "Loading brand logo 3."}) {
        EXPECT_TRUE(Logged(line)) << line;
    }
    const std::vector<std::string> lines = log.Lines();
    // Being the last line, it shows that the logos are dealt with before Init reports that it has
    // finished.
    EXPECT_NE(lines.back().find("Initialized."), std::string::npos);
    manager->Shutdown();

    // The pictures have four bytes per pixel: 4 by 2 makes 32 bytes and 2 by 2 makes 16. There is
    // no splash2, so the lookups below show that a gap does not shift the numbers: splash3 still
    // becomes brandlogo3.
    ASSERT_TRUE(WritePng("branding/splash1.jpg", 4, 2, std::vector<uint8_t>(32, 200)));  // decoded by content
    ASSERT_TRUE(WritePng("branding/splash3.jpg", 2, 2, std::vector<uint8_t>(16, 100)));
    log.Clear();
    manager->Init();
    cTexture* first = manager->FindTexture("brandlogo1", false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetContentWidth(), 4);
    EXPECT_FALSE(first->IsManaged());
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(manager->FindTexture("brandlogo2", false), nullptr);
    EXPECT_NE(manager->FindTexture("brandlogo3", false), nullptr);
    // The log was cleared before this Init, so the three lines are its own. Without that the first
    // Init would bring the count to 6.
    EXPECT_EQ(CountLogged("Loading brand logo"), 3);
}

TEST_F(cResourceManagerTest, TextureCommands) {
    // The arguments are name, size, format, type and the flag for channel data. One size serves
    // both sides, so 64 gives 64 by 64.
    Command("CreateTexture t 64 a8 normal 1");
    cTexture* t = manager->FindTexture("t", false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetWidth(), 64);
    EXPECT_EQ(t->GetHeight(), 64);
    EXPECT_EQ(t->GetFormat(), cTexture::FORMAT_A8);
    EXPECT_EQ(t->GetType(), cTexture::TYPE_NORMAL);
    EXPECT_TRUE(t->HasChannelData());
    Command("CreateTexture d");  // the template: 256, argb32, mipmapped, no channel data
    cTexture* d = manager->FindTexture("d", false);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetWidth(), 256);
    EXPECT_EQ(d->GetType(), cTexture::TYPE_MIPMAPPED);
    EXPECT_FALSE(d->HasChannelData());

    // Sizes from 1 to 4096 are accepted, both ends included. An unknown word for a format, type,
    // channel or filter is refused with a warning and not replaced by the default that a missing
    // word gets.
    const struct {
        const char* line;
        const char* warning;
    } refused[] = {
        {"CreateTexture x 256 bogus", "Cannot create texture 'x'. Unknown format 'bogus'."},
        {"CreateTexture x 256 argb32 sideways", "Cannot create texture 'x'. Unknown type 'sideways'."},
        {"CreateTexture x 0", "Cannot create texture 'x'. Size 0 is outside 1 to 4096."},
        {"CreateTexture x 4097", "Cannot create texture 'x'. Size 4097 is outside 1 to 4096."},
        {"CreateTexture x -5", "Cannot create texture 'x'. Size -5 is outside 1 to 4096."},
        {"LoadTexture x sideways", "Cannot load texture 'x'. Unknown type 'sideways'."},
        {"ClearChannel t q 1", "Cannot clear texture 't'. Unknown channel 'q'."},
        {"CopyChannel d b t z", "Cannot copy into texture 'd'. Unknown channel 'z'."},
        {"CopyChannel d a t a sharp", "Cannot copy into texture 'd'. Unknown filter 'sharp'."},
        {"CopyTexture d t sharp", "Cannot copy into texture 'd'. Unknown filter 'sharp'."},
    };
    for (const auto& c : refused) {
        log.Clear();
        Command(c.line);
        EXPECT_TRUE(Logged(std::string("ResourceManager[RESOURCEMANAGER]: Warning: ") + c.warning)) << c.line;
        // A refused command must leave no texture behind, so the arguments have to be checked
        // before one is made. The lookup passes false, as true would make the very texture it
        // looks for.
        EXPECT_EQ(manager->FindTexture("x", false), nullptr) << c.line;
    }

    log.Clear();
    Command("ClearTexture d 80402010");
    // The colour is hexadecimal in the order alpha, red, green, blue, and each byte is divided by
    // 256, not 255: 0x80 is 128 / 256 = 0.5 and 0x10 is 16 / 256 = 0.0625.
    EXPECT_FLOAT_EQ(d->GetPlane(cTexture::CHANNEL_A)[0], 0.5f);
    EXPECT_FLOAT_EQ(d->GetPlane(cTexture::CHANNEL_B)[0], 16.0f / 256.0f);
    Command("ClearChannel d r 0.75");
    EXPECT_FLOAT_EQ(d->GetPlane(cTexture::CHANNEL_R)[5], 0.75f);
    // The order is target, target channel, source, source channel, filter. The whole red channel
    // is 0.75, so shrinking 256 to 64 gives 0.75 whichever texels are picked.
    Command("CopyChannel t a d r point");  // 256 into 64, red into the alpha texture
    EXPECT_FLOAT_EQ(t->GetPlane(cTexture::CHANNEL_A)[0], 0.75f);
    Command("CreateTexture e 256 argb32 temporary 1");
    Command("CopyTexture e d");
    // Alpha is still 0.5 from ClearTexture, because ClearChannel changed only red.
    EXPECT_FLOAT_EQ(manager->FindTexture("e", false)->GetPlane(cTexture::CHANNEL_A)[7], 0.5f);

    // Missing textures: each one looked up is named, and nothing is copied.
    log.Clear();
    Command("CopyTexture d nosource");
    EXPECT_TRUE(Logged("Warning: 'Texture 'nosource' not found. "));
    // Both names are looked up before the command gives up, so the log names the missing target
    // and the missing source.
    Command("CopyChannel nodest a nosource2 a");
    EXPECT_TRUE(Logged("'Texture 'nodest' not found. "));
    EXPECT_TRUE(Logged("'Texture 'nosource2' not found. "));
    Command("ClearTexture nothing");
    EXPECT_TRUE(Logged("'Texture 'nothing' not found. "));
    Command("ClearChannel nothing2 a 1");
    EXPECT_TRUE(Logged("'Texture 'nothing2' not found. "));

    Command("DestroyTexture t");
    EXPECT_EQ(manager->FindTexture("t", false), nullptr);
    log.Clear();
    Command("DestroyTexture t");  // names nothing: no change, no line
    // Destroying an unknown texture is silent, whereas DestroyMaterial warns about an unknown
    // name.
    EXPECT_TRUE(log.Lines().empty());
    Command("DestroyAllTextures");
    EXPECT_EQ(manager->GetTextureCount(), 0);
}

TEST_F(cResourceManagerTest, MaterialCommands) {
    Command("CreateMaterial SYSTEM/made");
    EXPECT_NE(manager->FindMaterial("SYSTEM/made", false), nullptr);
    Command("CreateMaterial SYSTEM/made");
    EXPECT_TRUE(Logged("Warning: Cannot create material 'SYSTEM/made'. Name already exists."));
    Command("LoadMaterial absent");
    EXPECT_TRUE(Logged("Warning: Material 'absent' not found."));
    // The SYSTEM/ prefix gives no protection from this command: a material without users goes
    // whatever its name.
    Command("DestroyMaterial SYSTEM/made");
    EXPECT_EQ(manager->FindMaterial("SYSTEM/made", false), nullptr);
    Command("CreateMaterial one");
    Command("CreateMaterial two");
    Command("DestroyAllMaterials");
    EXPECT_EQ(manager->GetMaterialCount(), 0);
}

TEST_F(cResourceManagerTest, Generators) {
    Command("Spawn x Nothing");
    EXPECT_TRUE(
        Logged("Warning: ResourceManager: Cannot spawn generator. Generator class 'Nothing' not found."));
    // A failed spawn must not leave a half-made generator among the children.
    EXPECT_EQ(manager->GetChildCount(), 0);
    log.Clear();
    Command("Despawn x");
    Command("DespawnAll");
    EXPECT_TRUE(log.Lines().empty());

    // The prototype stands for a class, and its name is the one that Spawn looks up in its second
    // argument. AddGeneratorClass is given the object, and the test does not delete it afterwards.
    cTestGenerator* prototype = NEW cTestGenerator();
    prototype->SetName("Noise");
    manager->AddGeneratorClass(prototype);
    Command("Spawn first Noise");
    Command("Spawn second Noise");
    cTextureGenerator* first = manager->FindGenerator("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetParent(), manager);
    EXPECT_EQ(manager->FindChild("first"), first);  // scripts reach generators by path
    // A generator and a texture of one name never meet.
    manager->CreateTexture("first", 4, 4, 3, 0, false);
    EXPECT_EQ(manager->FindGenerator("first"), first);
    EXPECT_EQ(manager->FindTexture("first", false)->GetName(), "first");
    Command("Despawn first");
    EXPECT_EQ(manager->FindGenerator("first"), nullptr);
    Command("DespawnAll");
    // The generator called second was still there and goes now. The count of 0 also shows that
    // neither the prototype nor the texture called first is a child.
    EXPECT_EQ(manager->GetChildCount(), 0);
}

// Materials and textures are listed separately, so a shared name is neither refused nor altered.
// The lookups may load, yet they return the listed objects, since the list is searched first.
TEST_F(cResourceManagerTest, NamesOfTheTwoKindsNeverMeet) {
    cMaterial* material = manager->CreateMaterial("shared");
    cTexture* texture = manager->CreateTexture("shared", 4, 4, 3, 0, false);
    EXPECT_EQ(material->GetName(), "shared");
    EXPECT_EQ(texture->GetName(), "shared");
    EXPECT_EQ(manager->FindMaterial("shared", true), material);
    EXPECT_EQ(manager->FindTexture("shared", true), texture);
}

// Direct3D 9 cannot reset a device while textures in its default pool exist, and dynamic textures
// and render targets live there. The manager releases these before a reset and makes them again
// after it; the other types keep their device texture.
TEST_F(cResourceManagerTest, ReleaseDeviceTexturesTouchesOnlyDynamicAndRenderTargets) {
    for (int type = 0; type <= 4; ++type) {
        // Prepare gives each texture its device texture, so that there is something to release.
        // The names t0 to t4 carry the type number.
        manager->CreateTexture("t" + cString(type, 0), 4, 4, 3, type, false)->Prepare();
    }
    state->ClearLog();
    manager->ReleaseDeviceTextures();
    EXPECT_EQ(state->GetLogStartingWith({"ReleaseTexture"}).size(), 2u);
    EXPECT_EQ(manager->FindTexture("t2", false)->GetD3DTexture(), nullptr);
    EXPECT_EQ(manager->FindTexture("t3", false)->GetD3DTexture(), nullptr);
    EXPECT_NE(manager->FindTexture("t1", false)->GetD3DTexture(), nullptr);
    manager->RecreateDeviceTextures();
    // The log still holds the release lines, but it was cleared after the first creations, so both
    // CreateTexture lines come from the re-creation. Usage 0x200 means dynamic and 0x1 render
    // target in Direct3D 9, so the dynamic one is made first.
    const std::vector<std::string> created = state->GetLogStartingWith({"CreateTexture"});
    ASSERT_EQ(created.size(), 2u);
    EXPECT_NE(created[0].find("0x00000200"), std::string::npos);
    EXPECT_NE(created[1].find("0x00000001"), std::string::npos);
}

TEST_F(cResourceManagerTest, SendMaterialList) {
    // The sender below captures nothing, so it can only reach a static variable. A static outlives
    // the test, hence the clearing before use.
    static std::string sent;
    sent.clear();
    cResourceManager::SetEditorSender([](const cString& message, const void* data, int size) {
        sent =
            std::string(message.GetText()) + ":" + std::string(static_cast<const char*>(data), size_t(size));
    });
    manager->CreateMaterial("b");
    manager->CreateMaterial("a");
    manager->SendMaterialList();
    // The sender is set on the class and not on this manager, so it would stay in place for later
    // tests.
    cResourceManager::SetEditorSender(nullptr);
    // The materials were created as b, then a, and are sent in the order of the list. Each name
    // ends with a line break, the last one too, and the size is the 6 bytes of text without a
    // closing zero.
    EXPECT_EQ(sent, "materiallist:a\r\nb\r\n");
}

// Holders of a texture that is destroyed or rebuilt never keep a freed pointer (run under ASan).
TEST_F(cResourceManagerTest, HoldersOfDestroyedOrRebuiltTextures) {
    cMaterial* material = manager->CreateMaterial("holder");
    WriteBytes("Data/Textures/file.otx", OtxBytes(2, 2, 2, 2, std::vector<uint8_t>(16, 9)));

    cTexture* texture = manager->CreateTexture("held", 4, 4, 3, 0, false);
    material->SetStageTexture(0, texture);
    manager->AllocateTexture(Model(3), 1, 0, texture);
    texture->SetPersistent(true);
    // Rebuilt in place: the same object, records and persistent flag kept, new contents.
    EXPECT_EQ(manager->LoadTexture("held", "file", 1, false), texture);
    // Rebuilding in place is what keeps this pointer good: the stage and the model's record still
    // refer to the same object, and neither has to be told.
    EXPECT_EQ(material->GetStageTexture(0), texture);
    EXPECT_EQ(texture->GetWidth(), 2);
    EXPECT_EQ(texture->GetModelUsers().GetCount(), 1);
    EXPECT_TRUE(texture->IsPersistent());
    EXPECT_NE(texture->GetD3DTexture(), nullptr);
    // The flag is set by hand so that the rebuild has something to reset. Records and persistence
    // describe how a texture is used and survive a reload, but the managed flag starts again from
    // the value of a fresh texture.
    texture->SetManaged(true);
    EXPECT_EQ(manager->CreateTexture("held", 8, 8, 3, 0, false), texture);
    EXPECT_FALSE(texture->IsManaged());  // what a new one would have
    EXPECT_EQ(texture->GetWidth(), 8);
    // Update runs after each change, so that a freed texture it still followed would be reported.
    material->Update(0.0f);

    // Destroyed: the material empties its stage, the model is told.
    manager->DestroyTexture("held");
    EXPECT_EQ(material->GetStageTexture(0), nullptr);
    // Model(3) appears as 48, sixteen times 3, followed by the 1 and the 0 of the allocation.
    EXPECT_EQ(Dropped(), std::vector<std::string>{"texture held 48/1/0"});
    material->Update(0.0f);

    material->SetStageTexture(2, manager->CreateTexture("again", 4, 4, 3, 0, false));
    Command("DestroyAllTextures");
    EXPECT_EQ(material->GetStageTexture(2), nullptr);
    material->Update(0.0f);

    // A local texture destroyed by the manager leaves its material's list.
    cTexture* local = material->CreateLocalTexture("local", cTexture::TYPE_NORMAL);
    material->AssignLocalToStage("local", 1);
    Command("DestroyTexture holder/local");
    EXPECT_EQ(material->GetLocalTextures().GetCount(), 0);
    EXPECT_EQ(material->GetStageTexture(1), nullptr);
    (void)local;

    // The purge never frees a texture a material or model holds.
    material->SetStageTexture(0, manager->CreateTexture("kept", 4, 4, 3, 0, false));
    manager->AllocateMaterial(Model(3), 0, material);  // in use, so the purge keeps the material too
    manager->DestroyUnusedMaterials();
    ASSERT_NE(material->GetStageTexture(0), nullptr);
    material->Update(0.0f);
}

// The job thread finds, loads and purges while the main thread draws frames with the lists.
using cResourceManagerThreads = ManagerFixture;

TEST_F(cResourceManagerThreads, JobThreadLoadsWhileMainThreadDraws) {
    WriteBytes("Data/Textures/shared.otx", OtxBytes(4, 4, 4, 4, std::vector<uint8_t>(64, 3)));
    // At this width the built-in materials get no reflection stage, so the textures in play are
    // those the job thread asks for.
    manager->SetConfiguredScreenWidth(800);
    manager->Init();
    std::atomic<bool> done{false};
    std::thread job([&] {
        for (int i = 0; i < 200; ++i) {
            // Odd rounds ask for the file and even rounds for the missing one. Nobody holds
            // either, so the purge at the end of the round drops it and the next request has to
            // load again.
            cTexture* texture = manager->FindTexture(i % 2 ? "shared" : "missing", true);
            (void)texture;
            manager->FindMaterial("absent", true);
            cMaterial* material = manager->FindMaterial("SYSTEM/default", true);
            (void)material;
            manager->DestroyUnusedMaterials();
        }
        done = true;
    });
    // The second condition keeps the drawing going for ten frames even if the job thread finishes
    // before the first one.
    int frames = 0;
    while (!done || frames < 10) {
        device->BeginScene();
        {
            // The lock covers the whole walk and not just single calls, because a purge between
            // reading the count and using a pointer could free the material or its texture. The
            // mutex is recursive, so methods of the manager may take it again on this thread.
            std::lock_guard<std::recursive_mutex> guard(manager->GetLock());
            for (int i = 0; i < manager->GetMaterialCount(); ++i) {
                cMaterial* material = manager->GetMaterial(i);
                material->Update(0.016f);
                for (int stage = 0; stage < 2; ++stage) {
                    cTexture* texture = material->GetStageTexture(stage);
                    device->SetTexture(uint32_t(stage), texture ? texture->GetD3DTexture() : nullptr);
                }
            }
        }
        // The scene ends and is presented outside the lock, which gives the job thread room to
        // work between frames.
        device->EndScene();
        device->Present();
        ++frames;
    }
    // Joining first means that the count below is read with no other thread at work. It is back to
    // the 32 built-in materials: the failed lookups of absent left nothing behind.
    job.join();
    EXPECT_GE(frames, 10);
    EXPECT_EQ(manager->GetMaterialCount(), 32);
}

}  // namespace
