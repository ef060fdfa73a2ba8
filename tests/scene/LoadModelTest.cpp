// Tests of cAnimatedObject::LoadModel on disk: the text model is converted into its cache and
// deleted, and later loads read the cache to the same model; a missing or broken model leaves the
// object empty and not saveable; a read-only folder or file keeps the text and writes nothing; a
// failed write loses nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ModelDump.h"
#include "engine/InterpreterFixture.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/RecordingAdapter.h"
#include "render/cRenderer.h"
#include "scene/ModelFiles.h"
#include "scene/cAnimatedObject.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;
const std::string kText = "Data/Models/Bugs/small.o3dt";
const std::string kCache = "Data/Models/Bugs/small.o3d";

// Two dumps alike, numbers within 1e-5: the posed matrices and vertices come from sines and matrix
// products whose last bits differ between builds.
bool SameDump(const std::string& a, const std::string& b) {
    std::istringstream left(a);
    std::istringstream right(b);
    std::string x;
    std::string y;
    while (left >> x) {
        if (!(right >> y)) {
            return false;
        }
        char* endX = nullptr;
        char* endY = nullptr;
        const double u = std::strtod(x.c_str(), &endX);
        const double v = std::strtod(y.c_str(), &endY);
        const bool numbers = *endX == 0 && *endY == 0 && endX != x.c_str() && endY != y.c_str();
        if (numbers ? std::fabs(u - v) > 1e-5 * (1.0 + std::fabs(u)) : x != y) {
            return false;
        }
    }
    return !(right >> y);
}

class LoadModelTest : public InterpreterFixture {
protected:
    void SetUp() override {
        InterpreterFixture::SetUp();
        boxes = 0;
        plat::SetMessageBoxHook([this](const char*, const char*) { ++boxes; });
        WriteBytes(kText, SmallModelText());
        // A renderer on the recording backend: its resource manager names the textures.
        plat::UseRecordingBackend(std::make_shared<plat::RecordingState>());
        renderer = NEW cRenderer();
        renderer->Init();
        ASSERT_TRUE(renderer->InitDevice(cString("LoadModelTest"), 64, 64, true));
        log.Clear();
    }
    void TearDown() override {
        delete renderer;
        plat::SetGfxAdapterFactory(nullptr);
        plat::SetWriteFailureForTesting(false);
        plat::SetMessageBoxHook(nullptr);
        // Writable again, so the folder can go.
        for (const char* path : {"Data/Models/Bugs", "Data/Models/Bugs/small.o3dt"}) {
            if (std::filesystem::exists(path)) {
                std::filesystem::permissions(path, std::filesystem::perms::owner_all);
            }
        }
        InterpreterFixture::TearDown();
    }
    // Loads the model into a fresh object and returns the object's dump.
    std::string Load(float scale = 1.0f, uint32_t tint = WHITE, const char* name = "Bugs/small") {
        cAnimatedObject object;
        object.LoadModel(scale, tint, name);
        std::string dump;
        DumpModel(object, dump);
        nodeCount = object.GetNodeCount();
        saveable = object.IsSaveable();
        objectName = object.GetName().GetText();
        object.Clear();
        return dump;
    }
    // The lines logged that contain part, each with its level.
    std::vector<int> LevelsOf(const std::string& part) const {
        std::vector<int> levels;
        const cConsole* console = log.GetConsole();
        cConsoleLine line;
        for (int distance = console->GetLineCount(); distance >= 1; --distance) {
            if (console->GetLine(distance, line) &&
                std::string(line.text.GetText()).find(part) != std::string::npos) {
                levels.push_back(line.level);
            }
        }
        return levels;
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    cRenderer* renderer = nullptr;
    int boxes = 0;
    int nodeCount = 0;
    bool saveable = false;
    std::string objectName;
};

TEST_F(LoadModelTest, TheTextBecomesItsCacheAndLoadsAlikeFromIt) {
    const std::string fromText = Load();
    EXPECT_EQ(nodeCount, 4);
    EXPECT_TRUE(saveable);
    EXPECT_EQ(objectName, "Bugs.small");
    EXPECT_FALSE(Exists(kText));
    EXPECT_TRUE(Exists(kCache));
    const std::string fromCache = Load();
    EXPECT_EQ(fromCache, fromText);
    EXPECT_TRUE(saveable);
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(LevelsOf("model").empty());
}

TEST_F(LoadModelTest, TheRenamedObjectStaysFindableInItsParent) {
    cModule parent;
    cModule a;
    cModule z;
    a.SetName("C");
    z.SetName("D");
    cAnimatedObject object;
    object.SetName("M");
    parent.AddChild(&a);
    parent.AddChild(&object);
    parent.AddChild(&z);
    object.LoadModel(1.0f, WHITE, "Bugs/small");
    EXPECT_EQ(parent.FindChild("Bugs.small"), &object);
    EXPECT_EQ(parent.FindChild("C"), &a);
    EXPECT_EQ(parent.FindChild("D"), &z);
    object.Clear();
    for (cModule* child : {&a, &z, static_cast<cModule*>(&object)}) {
        parent.RemoveChild(child);
    }
}

// A body that deletes its subtree takes the loaded model's nodes with it: the object never reads
// them afterwards (the sanitizer build would see it), whether it was loaded once or twice.
TEST_F(LoadModelTest, AParentDeletesAnObjectWithALoadedModelCleanly) {
    for (int loads : {1, 2}) {
        cBody parent;
        cAnimatedObject* object = NEW cAnimatedObject();
        parent.AddChild(object);
        for (int i = 0; i < loads; ++i) {
            object->Clear();
            WriteBytes(kText, SmallModelText());
            object->LoadModel(1.0f, WHITE, "Bugs/small");
        }
        ASSERT_GT(object->GetNodeCount(), 0);
        parent.DeleteChildren();
        EXPECT_EQ(parent.GetChildCount(), 0);
    }
}

TEST_F(LoadModelTest, TheCacheKeepsTheModelUnscaledAndUntinted) {
    // A first load scaled and tinted green writes the cache; a plain load of it is a plain text load.
    const std::string scaled = Load(2.0f, 0xFF00FF00u);
    const std::string fromCache = Load();
    EXPECT_NE(scaled, fromCache);
    WriteBytes(kText, SmallModelText());
    std::filesystem::remove(kCache);
    EXPECT_EQ(Load(), fromCache);
}

TEST_F(LoadModelTest, TheEdgeCasesMatchTheirGoldenDump) {
    // The small model and a plain mesh whose white vertex the tint turns green, loaded twice at
    // scale 2 and tinted: from the text, then from the cache, which holds the model unscaled.
    WriteBytes(kText,
               SmallModelText() + JoinLines({"*MESH Plain", "*PARENT Scene_Root", "*VERTICES 2", "1 1 1",
                                             "2 2 2", "*VERTEXCOLORS", "255 255 255 128", "255 0 0 255"}));
    const std::string fromText = Load(2.0f, 0xFF00FF00u);
    const std::string fromCache = Load(2.0f, 0xFF00FF00u);
    EXPECT_EQ(fromCache, fromText);
    const std::string goldenPath = std::string(QUILLIMET_SCENE_GOLDEN_DIR) + "/edge_cases.dump";
    if (std::getenv("QUILLIMET_WRITE_GOLDEN")) {
        WriteBytes(goldenPath, fromText);
    }
    EXPECT_TRUE(SameDump(fromText, ReadBytes(goldenPath)))
        << fromText << "regenerate with QUILLIMET_WRITE_GOLDEN=1";
}

TEST_F(LoadModelTest, AMissingModelLeavesTheObjectEmptyAndNotSaveable) {
    Load(1.0f, WHITE, "Bugs/none");
    EXPECT_EQ(nodeCount, 0);
    EXPECT_FALSE(saveable);
    EXPECT_EQ(LevelsOf("Cannot find model 'Bugs/none'."), std::vector<int>{LOG_REFUSED});
}

TEST_F(LoadModelTest, ABrokenCacheCountsAsNotFound) {
    std::filesystem::remove(kText);
    WriteBytes(kCache, std::string("\x05\x00\x00\x00garbage", 11));
    Load();
    EXPECT_EQ(nodeCount, 0);
    EXPECT_FALSE(saveable);
    EXPECT_EQ(LevelsOf("Cannot read model cache 'Bugs/small'.").size(), 1u);
    EXPECT_TRUE(Exists(kCache));  // left for whoever can mend it
}

TEST_F(LoadModelTest, AReadOnlyFolderOrFileKeepsTheTextAndWritesNoCache) {
    for (const std::string& path : {std::string("Data/Models/Bugs"), kText}) {
        SCOPED_TRACE(path);
        log.Clear();
        WriteBytes(kText, SmallModelText());
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                      std::filesystem::perms::group_read | std::filesystem::perms::others_read);
        const std::string first = Load();
        const std::string second = Load();
        EXPECT_EQ(nodeCount, 4);
        EXPECT_EQ(first, second);
        EXPECT_TRUE(Exists(kText));
        EXPECT_FALSE(Exists(kCache));
        // One level-2 line a load, no box.
        EXPECT_EQ(LevelsOf("Read-only"), (std::vector<int>{LOG_MISSING, LOG_MISSING}));
        EXPECT_EQ(boxes, 0);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
}

TEST_F(LoadModelTest, ATextCutShortLoadsAsFarAsItGoesAndStays) {
    const std::string whole = SmallModelText();
    const size_t rows = whole.find("0 0 1\r\n");  // two of the four vertex rows
    for (const std::string& cut : {whole.substr(0, whole.size() / 2), whole.substr(0, rows)}) {
        SCOPED_TRACE(cut.size());
        log.Clear();
        WriteBytes(kText, cut);
        const std::string first = Load();
        EXPECT_GE(nodeCount, 1);
        EXPECT_EQ(ReadBytes(kText), cut);
        EXPECT_FALSE(Exists(kCache));
        EXPECT_EQ(LevelsOf("Model text 'Bugs/small' is cut short"), std::vector<int>{LOG_MISSING});
        EXPECT_EQ(Load(), first);  // from the text again
        EXPECT_FALSE(Exists(kCache));
    }
}

TEST_F(LoadModelTest, AFailedWriteLosesNothing) {
    WriteBytes(kCache, "old cache");
    plat::SetWriteFailureForTesting(true);
    const std::string failed = Load();
    plat::SetWriteFailureForTesting(false);
    EXPECT_EQ(nodeCount, 4);
    EXPECT_EQ(ReadBytes(kText), SmallModelText());
    EXPECT_EQ(ReadBytes(kCache), "old cache");
    EXPECT_EQ(LevelsOf("Cannot write model cache 'Bugs/small'.").size(), 1u);
    EXPECT_EQ(boxes, 0);
    // The next load converts it after all, to the same model.
    EXPECT_EQ(Load(), failed);
    EXPECT_FALSE(Exists(kText));
    EXPECT_EQ(Load(), failed);
}

}  // namespace
