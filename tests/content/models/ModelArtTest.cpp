// Checks of the generated models and clips in the build's Data against the model and clip rows of
// tests/content/art-names.txt: every listed model and clip is there as the platform finds it (folders in
// any case), loads through the engine's readers without a log line, has its row's nodes and
// clusters, names only nine-character textures and stays within 100 to 1,500 triangles and 32
// clusters; every clip keys exactly its own model's nodes at 15 frames a second, and a loop ends on
// its first pose; Data/Models holds caches only, each of them listed. Models stand upright (up is
// -Z) and face +Y, and every item script's detector sphere sits on its model. meshgen writes the same
// bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/InterpreterFixture.h"
#include "platform/RecordingAdapter.h"
#include "render/cRenderer.h"
#include "render/cTexture.h"
#include "scene/cAnimatedObject.h"
#include "scene/cAnimationTrack.h"
#include "scene/cSkin.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;
// The model textures: they come from the texture generator; where the build has none yet the
// check reads placeholders of the same names (the texture rows of the art names check them).
const char* const MODEL_TEXTURES[] = {"pal_bug01", "pal_flw01", "pal_itm01", "pal_wld01", "pal_wld02",
                                      "grass_g01", "grass_g02", "grass_g03", "grass_g04", "belt_0001"};

struct ModelRow {
    std::string name;
    std::vector<std::string> nodes;
    std::vector<std::string> clusters;
};
struct ClipRow {
    std::string name;
    std::string model;
    bool loop = false;
};

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        parts.push_back(part);
    }
    return parts;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Colour comes from the textures (a skin's build replaces vertex colours anyway) and every triangle
// has one normal: all vertices white, and each triangle's three normals alike.
bool WhiteAndFlat(cSkin& skin) {
    const uint8_t* data = skin.GetVertexData();
    const int stride = skin.GetStride();
    for (int v = 0; v < skin.GetVertexCount(); ++v) {
        uint32_t colour = 0;
        std::memcpy(&colour, data + v * stride + cSkin::COLOUR_OFFSET, 4);
        if (colour != 0xFFFFFFFFu) {
            return false;
        }
    }
    for (int g = 0; g < skin.GetGroupCount(); ++g) {
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(skin.GetIndexData(g));
        for (int i = 0; i + 2 < skin.GetIndexCount(g); i += 3) {
            float normals[3][3];
            for (int k = 0; k < 3; ++k) {
                std::memcpy(normals[k], data + indices[i + k] * stride + cSkin::NORMAL_OFFSET, 12);
            }
            for (int k = 1; k < 3; ++k) {
                for (int c = 0; c < 3; ++c) {
                    // A skinned mesh renormalises its blended normals: alike within rounding.
                    if (std::fabs(normals[k][c] - normals[0][c]) > 1e-4f) {
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

// Loaded groups clamp their textures: texture coordinates outside 0 to 1 smear the edge texels
// (a tiled ground showed one lighter cross of real texture along its axes). Only a model that a
// script puts under a wrapping material may leave the texture.
const char* const WRAPPED_MODELS[] = {"Items/belt"};

bool InsideTexture(cSkin& skin) {
    const uint8_t* data = skin.GetVertexData();
    const int stride = skin.GetStride();
    for (int v = 0; v < skin.GetVertexCount(); ++v) {
        float uv[2];
        std::memcpy(uv, data + v * stride + cSkin::UV_OFFSET, 8);
        for (const float t : uv) {
            if (!(t >= -1e-4f && t <= 1.0001f)) {
                return false;
            }
        }
    }
    return true;
}

class ModelArtTest : public InterpreterFixture {
protected:
    void SetUp() override {
        InterpreterFixture::SetUp();
        ReadRows();
        // A data folder of the build's models and the model textures.
        const std::filesystem::path built = std::filesystem::path(QUILLIMET_BUILD_DIR) / "Data";
        std::filesystem::create_directories("Data/Textures");
        std::filesystem::create_directory_symlink(built / "Models", "Data/Models");
        for (const char* texture : MODEL_TEXTURES) {
            const std::filesystem::path file = built / "Textures" / (std::string(texture) + ".otx");
            const std::string local = std::string("Data/Textures/") + texture + ".otx";
            if (std::filesystem::exists(file)) {
                std::filesystem::create_symlink(file, local);
            } else {
                const int32_t header[4] = {1, 1, 1, 1};
                std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
                bytes += std::string("\xFF\xFF\xFF\xFF", 4);
                WriteBytes(local, bytes);
            }
        }
        plat::UseRecordingBackend(std::make_shared<plat::RecordingState>());
        renderer = NEW cRenderer();
        renderer->Init();
        ASSERT_TRUE(renderer->InitDevice(cString("ModelArtTest"), 64, 64, true));
        log.Clear();
    }
    void TearDown() override {
        delete renderer;
        plat::SetGfxAdapterFactory(nullptr);
        InterpreterFixture::TearDown();
    }

    void ReadRows() {
        std::ifstream in(QUILLIMET_ART_NAMES_MODELS);
        ASSERT_TRUE(in) << QUILLIMET_ART_NAMES_MODELS;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            std::istringstream words(line);
            std::string kind;
            if (!(words >> kind) || kind[0] == '#') {
                continue;
            }
            if (kind == "model") {
                ModelRow row;
                words >> row.name;
                std::string field;
                while (words >> field) {
                    if (field.rfind("nodes=", 0) == 0) {
                        row.nodes = SplitCommas(field.substr(6));
                    } else if (field.rfind("clusters=", 0) == 0) {
                        row.clusters = SplitCommas(field.substr(9));
                    } else {
                        ADD_FAILURE() << "unknown field in: " << line;
                    }
                }
                models.push_back(row);
            } else if (kind == "clip") {
                ClipRow row;
                std::string loop;
                words >> row.name >> row.model >> loop;
                EXPECT_TRUE(loop == "loop" || loop == "once") << line;
                row.loop = loop == "loop";
                clips.push_back(row);
            } else if (kind != "texture" && kind != "absent") {
                ADD_FAILURE() << "unknown row: " << line;
            }
        }
    }

    // The log lines since the last call, cleared.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> lines = log.Lines();
        log.Clear();
        return lines;
    }

    cRenderer* renderer = nullptr;
    std::vector<ModelRow> models;
    std::vector<ClipRow> clips;
};

TEST_F(ModelArtTest, EveryModelLoadsWithItsNodesAndClusters) {
    ASSERT_FALSE(models.empty());
    for (const ModelRow& row : models) {
        SCOPED_TRACE(row.name);
        cAnimatedObject object;
        object.LoadModel(1.0f, WHITE, cString(row.name.c_str()));
        EXPECT_GT(object.GetNodeCount(), 0) << "model " << row.name << " not in Data";
        EXPECT_EQ(TakeLog(), std::vector<std::string>()) << "model " << row.name;
        for (const std::string& node : row.nodes) {
            EXPECT_NE(object.FindNode(cString(node.c_str())), nullptr)
                << "model " << row.name << " lacks node " << node;
        }
        std::set<std::string> groups;
        int triangles = 0;
        for (int i = 0; i < object.GetNodeCount(); ++i) {
            cSkin* skin = cAnimatedObject::GetSkin(object.GetNode(i));
            if (!skin) {
                continue;
            }
            EXPECT_LE(skin->GetGroupCount(), 32) << row.name;
            EXPECT_TRUE(WhiteAndFlat(*skin))
                << row.name << " node " << object.GetNode(i)->GetName().GetText();
            const bool wrapped = std::find(std::begin(WRAPPED_MODELS), std::end(WRAPPED_MODELS), row.name) !=
                                 std::end(WRAPPED_MODELS);
            EXPECT_TRUE(wrapped || InsideTexture(*skin))
                << row.name << " node " << object.GetNode(i)->GetName().GetText() << " leaves its texture";
            for (int g = 0; g < skin->GetGroupCount(); ++g) {
                groups.insert(skin->GetGroupName(g).GetText());
                triangles += skin->GetIndexCount(g) / 3;
                const cTexture* texture = skin->GetTexture(g, 0);
                ASSERT_NE(texture, nullptr) << row.name << " group " << g;
                EXPECT_EQ(texture->GetName().GetLength(), 9)
                    << row.name << ": " << texture->GetName().GetText();
            }
        }
        for (const std::string& cluster : row.clusters) {
            EXPECT_EQ(groups.count(cluster), 1u) << "model " << row.name << " lacks cluster " << cluster;
        }
        EXPECT_GE(triangles, 100) << row.name;
        EXPECT_LE(triangles, 1500) << row.name;
        object.Clear();
    }
}

// Every node's key at frame f of a clip, read back from the cache through the engine.
TEST_F(ModelArtTest, EveryClipKeysExactlyItsModelsNodes) {
    ASSERT_FALSE(clips.empty());
    for (const ClipRow& row : clips) {
        SCOPED_TRACE(row.name);
        cAnimatedObject object;
        object.LoadModel(1.0f, WHITE, cString(row.model.c_str()));
        object.LoadAnimation(0, row.loop, 1.0f, cString(row.name.c_str()));
        EXPECT_EQ(TakeLog(), std::vector<std::string>()) << "clip " << row.name;
        ASSERT_GT(object.GetNodeCount(), 0) << row.model;
        // The cache was written against this model's node list: one record per node.
        const std::string cache = std::string(QUILLIMET_BUILD_DIR) + "/Data/Models/";
        std::FILE* file = nullptr;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(cache)) {
            const std::string relative = entry.path().string().substr(cache.size());
            if (Lower(relative) == Lower(row.name + ".oan")) {
                file = std::fopen(entry.path().c_str(), "rb");
            }
        }
        ASSERT_NE(file, nullptr) << "clip " << row.name << " not in Data";
        int32_t records = -1;
        EXPECT_EQ(std::fread(&records, 4, 1, file), 1u);
        std::fclose(file);
        EXPECT_EQ(records, object.GetNodeCount()) << "clip " << row.name << " was made for other nodes";
        EXPECT_FALSE(object.HasTrack(0) && object.GetTrack(0)->GetKeyCount() > 0)
            << "keys on the object itself";
        for (int i = 0; i < object.GetNodeCount(); ++i) {
            cBone* node = object.GetNode(i);
            const cAnimationTrack* track = node->GetTrack(0);
            const int count = track->GetKeyCount();
            ASSERT_GE(count, 2) << row.name << ": node " << node->GetName().GetText() << " not keyed";
            for (int k = 0; k < count; ++k) {
                const float frames = track->GetKey(k).time * 15.0f;
                EXPECT_NEAR(frames, std::round(frames), 1e-3) << row.name << " key " << k;
            }
            if (row.loop) {
                // The same pose at both ends: the same matrix, whatever the angles' turns.
                cMatrix first;
                cMatrix last;
                const cAnimationKey& a = track->GetKey(0);
                const cAnimationKey& b = track->GetKey(count - 1);
                first.SetRotationEuler(a.rotation[0], a.rotation[1], a.rotation[2]);
                last.SetRotationEuler(b.rotation[0], b.rotation[1], b.rotation[2]);
                for (int e = 0; e < 16; ++e) {
                    EXPECT_NEAR(first.m[e], last.m[e], 1e-3) << row.name << ": " << node->GetName().GetText();
                }
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(a.position[c], b.position[c], 1e-3)
                        << row.name << ": " << node->GetName().GetText();
                }
            }
        }
        object.Clear();
    }
}

// Loading writes nothing because the build left only caches, and every cache is one of the rows.
TEST_F(ModelArtTest, DataHoldsOnlyTheListedCaches) {
    std::set<std::string> listed;
    for (const ModelRow& row : models) {
        listed.insert(Lower(row.name + ".o3d"));
    }
    for (const ClipRow& row : clips) {
        listed.insert(Lower(row.name + ".oan"));
    }
    const std::string root = std::string(QUILLIMET_BUILD_DIR) + "/Data/Models/";
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string relative = entry.path().string().substr(root.size());
        if (relative.rfind("test/", 0) == 0) {
            continue;  // the model tool's test rig
        }
        const std::string extension = entry.path().extension().string();
        EXPECT_TRUE(extension == ".o3d" || extension == ".oan") << relative << " is no cache";
        EXPECT_EQ(listed.count(Lower(relative)), 1u) << relative << " is in no row";
        found.insert(Lower(relative));
    }
    for (const std::string& name : listed) {
        EXPECT_EQ(found.count(name), 1u) << name << " missing from Data";
    }
}

// Models face +Y and stand with up at -Z, as bodies aim them: checked on nodes the code uses.
TEST_F(ModelArtTest, ModelsFaceForwardAndStandUpright) {
    const struct {
        const char* model;
        const char* node;
        const char* reference;  // null: the model's origin
        float dy;               // sign of the node's offset along Y (0: not checked)
        float dz;               // sign along Z
    } cases[] = {
        {"Bugs/bee", "head", "body", 1, 0},      {"Bugs/bee", "grab", "body", 0, 1},  // below the body
        {"Bugs/runner", "head", "body", 1, 0},   {"Flowers/daisy_03", "nektar", nullptr, 0, -1},
        {"Items/faucet", "ref", nullptr, 0, -1}, {"Props/can_small", "water_pos", "can", 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.node);
        cAnimatedObject object;
        object.LoadModel(1.0f, WHITE, cString(c.model));
        const cBone* node = object.FindNode(cString(c.node));
        ASSERT_NE(node, nullptr);
        const cVector from =
            c.reference ? object.FindNode(cString(c.reference))->GetWorldPosition() : cVector();
        const cVector at = node->GetWorldPosition();
        if (c.dy != 0) {
            EXPECT_GT((at.y - from.y) * c.dy, 0.5f);
        }
        if (c.dz != 0) {
            EXPECT_GT((at.z - from.z) * c.dz, 0.5f);
        }
        EXPECT_NEAR(at.x - from.x, 0.0f, 1e-3);
        object.Clear();
    }
}

// The item scripts' models with the detector sphere that their ref node and RefOffset
// give: a pointer on the item's drawn picture must land in its own sphere, not in the one of an item
// in front of it. So the sphere's middle lies inside the model's box (up is -Z).
TEST_F(ModelArtTest, EveryItemsDetectorSphereSitsOnItsModel) {
    const std::filesystem::path items = std::filesystem::path(QUILLIMET_BUILD_DIR) / "Data/Scripts/Items";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(items)) {
        std::ifstream in(entry.path());
        std::string line, model;
        float offset = 0.0f;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string sp, name;
            words >> sp >> name;
            if (name == "Model") {
                words >> model;
            } else if (name == "RefOffset") {
                words >> offset;
            }
        }
        const std::string item = entry.path().stem().string();
        SCOPED_TRACE(item + " " + model);
        cAnimatedObject object;
        object.LoadModel(1.0f, WHITE, cString(model.c_str()));
        const cBone* ref = nullptr;
        for (int i = 0; i < object.GetNodeCount() && !ref; ++i) {
            if (std::string(object.GetNode(i)->GetName().GetText()).rfind("ref", 0) == 0) {
                ref = object.GetNode(i);
            }
        }
        if (!ref) {
            object.Clear();
            continue;  // decor: no detector
        }
        cVector low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
        for (int i = 0; i < object.GetNodeCount(); ++i) {
            const cSkin* skin = cAnimatedObject::GetSkin(object.GetNode(i));
            if (!skin) {
                continue;
            }
            const uint8_t* data = const_cast<cSkin*>(skin)->GetVertexData();
            for (int v = 0; v < skin->GetVertexCount(); ++v) {
                cVector p;
                std::memcpy(&p, data + v * skin->GetStride(), 12);
                p = p * object.GetNode(i)->GetWorldMatrix();
                low = cVector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
                high = cVector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
            }
        }
        const cVector centre = ref->GetWorldPosition() + cVector(0.0f, 0.0f, offset);
        const bool inside = centre.x >= low.x && centre.x <= high.x && centre.y >= low.y &&
                            centre.y <= high.y && centre.z >= low.z && centre.z <= high.z;
        EXPECT_TRUE(inside) << item << ": the detector sphere's middle (" << centre.x << ", " << centre.y
                            << ", " << centre.z << ") lies off its model's box (" << low.x << ", " << low.y
                            << ", " << low.z << ") to (" << high.x << ", " << high.y << ", " << high.z << ")";
        ++checked;
        object.Clear();
    }
    EXPECT_GT(checked, 40);
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two runs into two folders write the same files byte for byte, and the list names each of them.
TEST(MeshgenTest, WritesTheSameBytesTwice) {
    TempFolder one;
    TempFolder two;
    for (const TempFolder* folder : {&one, &two}) {
        const std::string command = std::string(MESHGEN_BINARY) + " " + folder->Path() + "/Data " +
                                    folder->Path() + "/list.txt > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(one.Path())) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string relative = entry.path().string().substr(one.Path().size());
        EXPECT_EQ(ReadAll(entry.path()), ReadAll(two.Path() + relative)) << relative;
        ++files;
    }
    std::istringstream list(ReadAll(one / "list.txt"));
    std::string line;
    int named = 0;
    while (std::getline(list, line)) {
        std::istringstream words(line);
        std::string model;
        std::string clip;
        words >> model;
        EXPECT_TRUE(std::filesystem::exists(one / ("Data/Models/" + model + ".o3dt"))) << model;
        if (words >> clip) {
            EXPECT_TRUE(std::filesystem::exists(one / ("Data/Models/" + clip + ".oant"))) << clip;
        }
        ++named;
    }
    EXPECT_GT(files, 200);
    EXPECT_GT(named, 100);
}

}  // namespace
