// cModelCache: writing and reading the model cache. Integers are int32 and floats IEEE single, both
// little-endian, each field straight behind the previous one.
#include "scene/cModelCache.h"

#include <bit>
#include <cstring>

#include "engine/cConsole.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"
#include "scene/cAnimatedObject.h"
#include "scene/cBone.h"
#include "scene/cModelText.h"
#include "scene/cSkin.h"

static_assert(std::endian::native == std::endian::little,
              "the cache's fields are copied as they lie in memory");

namespace {

constexpr int MATRIX_BYTES = 64;
// Vertices are copied whole, so this has to equal the skin's vertex stride in both Write and
// ReadMesh.
constexpr int VERTEX_BYTES = 36;
// The source vertex is stored as it lies in memory, so changing cSkinSourceVertex changes the
// cache format too.
constexpr int SOURCE_VERTEX_BYTES = static_cast<int>(sizeof(cSkinSourceVertex));
// The smallest node record (empty name, no mesh) with its deformer record (an empty one).
constexpr int64_t MIN_NODE_BYTES = 4 + MATRIX_BYTES + 4 + 4 + 4;
// An index count and two name fields, 260 bytes; the indices themselves come on top.
constexpr int64_t GROUP_FIXED_BYTES = 4 + 2 * cModelCache::NAME_FIELD;

// Fills a buffer sized beforehand.
class cWriter {
public:
    // Has no end to check against: the buffer must hold at least CacheSize bytes, and each field
    // Write adds has to be counted there as well.
    explicit cWriter(uint8_t* out) : at(out) {}
    void Bytes(const void* bytes, int count) {
        if (count > 0) {
            std::memcpy(at, bytes, static_cast<size_t>(count));
            at += count;
        }
    }
    void Int(int32_t value) { Bytes(&value, 4); }
    // A name field: at most NAME_FIELD - 1 bytes of text, then zeros.
    void Name(const cString& text) {
        // A text of 128 bytes or more is cut to 127, so that the zero terminator cName readers
        // look for is still in the field.
        const int length =
            text.GetLength() < cModelCache::NAME_FIELD ? text.GetLength() : cModelCache::NAME_FIELD - 1;
        std::memset(at, 0, cModelCache::NAME_FIELD);
        std::memcpy(at, text.GetText(), static_cast<size_t>(length));
        at += cModelCache::NAME_FIELD;
    }

private:
    uint8_t* at;
};

// Reads counted fields; every read fails once the bytes run out.
class cReader {
public:
    // The position stays between 0 and size, because each read checks Left before it moves on. A
    // failed check leaves the position where it was.
    cReader(const uint8_t* bytes, int count) : data(bytes), size(count) {}
    int64_t Left() const { return size - position; }
    bool Bytes(void* out, int64_t count) {
        if (count < 0 || count > Left()) {
            return false;
        }
        if (count > 0) {
            std::memcpy(out, data + position, static_cast<size_t>(count));
        }
        position += count;
        return true;
    }
    bool Int(int32_t& value) { return Bytes(&value, 4); }
    // A counted text; a zero byte in it is no part of a name the writer could have written.
    bool Text(cString& text, int32_t length) {
        if (length < 0 || length > Left() || std::memchr(data + position, 0, static_cast<size_t>(length))) {
            return false;
        }
        text.Set(reinterpret_cast<const char*>(data + position), length);
        position += length;
        return true;
    }
    // A count of records of at least recordBytes each, all still in the bytes left.
    bool Count(int32_t& value, int64_t recordBytes) {
        // Checked before anything is allocated, so a count cannot ask for more records than the
        // bytes could hold: 1000 vertices need 36000 bytes left. The product is taken in 64 bits
        // so that a large count cannot wrap round and pass.
        return Int(value) && value >= 0 && static_cast<int64_t>(value) * recordBytes <= Left();
    }
    // A name field that holds its zero terminator.
    bool Name(cString& text) {
        if (Left() < cModelCache::NAME_FIELD) {
            return false;
        }
        const char* field = reinterpret_cast<const char*>(data + position);
        // The search stays inside the field, so text without a terminator is refused instead of
        // running into the next field.
        const void* end = std::memchr(field, 0, cModelCache::NAME_FIELD);
        if (!end) {
            return false;
        }
        text.Set(field, static_cast<int>(static_cast<const char*>(end) - field));
        position += cModelCache::NAME_FIELD;
        return true;
    }

private:
    const uint8_t* data;
    int64_t size;
    int64_t position = 0;
};

// Returns -1 for a node directly under the object, without a parent, or whose parent is not in the
// node list. ReadNodes hangs each of these under the object.
int ParentIndex(const cAnimatedObject& object, const cBone* node) {
    const cModule* parent = node->GetParent();
    for (int i = 0; parent && parent != &object && i < object.GetNodeCount(); ++i) {
        if (object.GetNode(i) == parent) {
            return i;
        }
    }
    return -1;
}

// A null bone gives -1, which keeps its place in the deformer list when written.
int IndexOfNode(const cAnimatedObject& object, const cBone* bone) {
    for (int i = 0; bone && i < object.GetNodeCount(); ++i) {
        if (object.GetNode(i) == bone) {
            return i;
        }
    }
    return -1;
}

cString TextureName(cSkin& skin, int group) {
    const cTexture* texture = skin.GetTexture(group, 0);
    return texture ? texture->GetName() : cString();
}

// Adds up exactly what Write puts out, and has to change along with it. One unskinned mesh named
// "Box" with 4 vertices and one group of 6 indices takes 4 + 83 + 156 + 272 = 515 bytes.
int64_t CacheSize(cAnimatedObject& object) {
    int64_t total = 4;
    for (int i = 0; i < object.GetNodeCount(); ++i) {
        cBone* node = object.GetNode(i);
        // The minimum already holds the deformer count, so the skinned case below adds only the
        // indices themselves.
        total += MIN_NODE_BYTES + node->GetName().GetLength();
        if (cSkin* skin = cAnimatedObject::GetSkin(node)) {
            total += 4 + int64_t(skin->GetVertexCount()) * VERTEX_BYTES + 4 + 4;
            for (int g = 0; g < skin->GetGroupCount(); ++g) {
                total += GROUP_FIXED_BYTES + int64_t(skin->GetIndexCount(g)) * 2;
            }
            if (skin->IsSkinned()) {
                total += int64_t(skin->GetVertexCount()) * SOURCE_VERTEX_BYTES +
                         int64_t(skin->GetDeformerCount()) * 4;
            }
        }
    }
    return total;
}

// The node record after the name, matrix and parent: the mesh, when there is one.
bool ReadMesh(cReader& in, cBone& node, cResourceManager* manager) {
    int32_t vertexCount = 0;
    int32_t groupCount = 0;
    if (!in.Count(vertexCount, VERTEX_BYTES)) {
        return false;
    }
    cSkin* skin = NEW cSkin();
    // Attached before anything can fail, so the early returns need no clean-up here: Read clears
    // the object when a read fails.
    node.AddModel(skin);
    skin->SetUsedVertexCount(vertexCount, true);
    if (!in.Bytes(skin->GetVertexData(), int64_t(vertexCount) * VERTEX_BYTES) ||
        !in.Count(groupCount, GROUP_FIXED_BYTES)) {
        return false;
    }
    skin->ReserveGroups(groupCount);
    for (int g = 0; g < groupCount; ++g) {
        int32_t indexCount = 0;
        if (!in.Count(indexCount, 2)) {
            return false;
        }
        skin->SetUsedIndexCount(g, indexCount, true);
        uint16_t* indices = reinterpret_cast<uint16_t*>(skin->GetIndexData(g));
        if (!in.Bytes(indices, int64_t(indexCount) * 2)) {
            return false;
        }
        for (int k = 0; k < indexCount; ++k) {
            // An index has to name a vertex of this mesh, so a mesh without vertices can hold no
            // indices.
            if (indices[k] >= vertexCount) {
                return false;
            }
        }
        cString groupName;
        cString textureName;
        if (!in.Name(groupName) || !in.Name(textureName)) {
            return false;
        }
        if (groupName.GetLength() > 0) {
            skin->SetGroupName(g, groupName);
        }
        // A texture that is not found leaves the group without one; it does not fail the read.
        if (manager && textureName.GetLength() > 0) {
            if (cTexture* texture = manager->FindTexture(textureName, true)) {
                skin->SetTexture(g, texture, 0);
            }
        }
    }
    int32_t skinned = 0;
    if (!in.Int(skinned)) {
        return false;
    }
    if (skinned != 0) {
        // Checks the whole block at once, which is why the reads in the loop need no check of
        // their own.
        if (int64_t(vertexCount) * SOURCE_VERTEX_BYTES > in.Left()) {
            return false;
        }
        for (int v = 0; v < vertexCount; ++v) {
            // Makes the slot; the next line overwrites all of it, influences included.
            skin->AddSourceVertex(0.0f, 0.0f, 0.0f);
            in.Bytes(&skin->GetSourceVertex(v), SOURCE_VERTEX_BYTES);
        }
        skin->EnableSkinning();
    }
    skin->SetAllMaterials(cString("SYSTEM/blendedlighted"));
    node.RegisterMaterialProperties();
    return true;
}

// The deformer record of node i; a mesh that is not skinned has none.
bool ReadDeformers(cReader& in, cAnimatedObject& object, int i) {
    // Runs after all nodes and meshes exist, since a deformer may name any node, including one
    // later in the list.
    int32_t count = 0;
    if (!in.Count(count, 4)) {
        return false;
    }
    cSkin* skin = cAnimatedObject::GetSkin(object.GetNode(i));
    // Past this test a count above 0 guarantees a skin, so the loop can use it without asking
    // again.
    if (count > 0 && (!skin || !skin->IsSkinned())) {
        return false;
    }
    for (int d = 0; d < count; ++d) {
        int32_t index = 0;
        // Cannot run out of bytes: Count has already made sure that four per entry are left.
        in.Int(index);
        if (index < -1 || index >= object.GetNodeCount()) {
            return false;
        }
        // Entries are added in file order and -1 is accepted too, because the influences refer to
        // entries by their position in this list.
        skin->AddDeformer(object.GetNode(index));
    }
    if (!skin) {
        return true;
    }
    // Every influence names an entry of the list or none.
    for (int v = 0; v < skin->GetSourceVertexCount(); ++v) {
        for (const cSkinSourceVertex::cInfluence& influence : skin->GetSourceVertex(v).influences) {
            if (influence.deformer < -1 || influence.deformer >= count) {
                return false;
            }
        }
    }
    return true;
}

// Reads in the order Write puts out: a record for each node with its mesh, then the deformer
// records. A count of 0 nodes is valid and leaves the object empty.
bool ReadNodes(cAnimatedObject& object, cReader& in) {
    cResourceManager* manager = gRenderer ? gRenderer->GetResourceManager() : nullptr;
    int32_t nodeCount = 0;
    if (!in.Count(nodeCount, MIN_NODE_BYTES)) {
        return false;
    }
    for (int i = 0; i < nodeCount; ++i) {
        int32_t nameLength = 0;
        if (!in.Count(nameLength, 1)) {
            return false;
        }
        cString name;
        cMatrix local;
        int32_t parentIndex = 0;
        int32_t hasMesh = 0;
        // The parent has to come earlier in the list, so it already exists when AddChild needs it
        // and no loop can form. Node 0 can only have -1, which stands for the object itself.
        if (!in.Text(name, nameLength) || !in.Bytes(local.m, MATRIX_BYTES) || !in.Int(parentIndex) ||
            !in.Int(hasMesh) || parentIndex < -1 || parentIndex >= i) {
            return false;
        }
        cBone* node = NEW cBone();
        node->SetName(name);
        // Listed before its mesh is read, so a node whose mesh fails is already part of the object
        // that Read clears.
        object.AddNode(node);
        node->SetLocalMatrix(local);
        if (hasMesh != 0 && !ReadMesh(in, *node, manager)) {
            return false;
        }
        // The keys the text load gives: bones before meshes in every child list once sorted.
        node->SetKey(hasMesh != 0 ? 0 : 1);
        cModule* parent = parentIndex == -1 ? static_cast<cModule*>(&object) : object.GetNode(parentIndex);
        parent->AddChild(node);
    }
    for (int i = 0; i < nodeCount; ++i) {
        if (!ReadDeformers(in, object, i)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void cModelCache::Write(cAnimatedObject& object, cArray<uint8_t>& bytes) {
    // The writer works straight into this buffer, so it has to have its full size before the first
    // field.
    bytes.SetCount(static_cast<int>(CacheSize(object)));
    cWriter out(bytes.GetData());
    out.Int(object.GetNodeCount());
    for (int i = 0; i < object.GetNodeCount(); ++i) {
        cBone* node = object.GetNode(i);
        out.Int(node->GetName().GetLength());
        out.Bytes(node->GetName().GetText(), node->GetName().GetLength());
        out.Bytes(node->GetLocalMatrix().m, MATRIX_BYTES);
        out.Int(ParentIndex(object, node));
        cSkin* skin = cAnimatedObject::GetSkin(node);
        out.Int(skin ? 1 : 0);
        if (!skin) {
            continue;
        }
        out.Int(skin->GetVertexCount());
        out.Bytes(skin->GetVertexData(), skin->GetVertexCount() * VERTEX_BYTES);
        out.Int(skin->GetGroupCount());
        for (int g = 0; g < skin->GetGroupCount(); ++g) {
            out.Int(skin->GetIndexCount(g));
            out.Bytes(skin->GetIndexData(g), skin->GetIndexCount(g) * 2);
            out.Name(skin->GetGroupName(g));
            out.Name(TextureName(*skin, g));
        }
        out.Int(skin->IsSkinned() ? 1 : 0);
        if (skin->IsSkinned()) {
            // As many source vertices as vertices: the text load pads the list to the count.
            cSkinSourceVertex none{};
            // Zeroed influences would name deformer 0; -1 marks them as naming none.
            for (cSkinSourceVertex::cInfluence& influence : none.influences) {
                influence.deformer = -1;
            }
            for (int v = 0; v < skin->GetVertexCount(); ++v) {
                out.Bytes(v < skin->GetSourceVertexCount() ? &skin->GetSourceVertex(v) : &none,
                          SOURCE_VERTEX_BYTES);
            }
        }
    }
    // A second loop, so that the deformer records follow all the node records, as ReadNodes
    // expects. Nodes without a skinned mesh still write a count of 0, which keeps record i with
    // node i.
    for (int i = 0; i < object.GetNodeCount(); ++i) {
        cSkin* skin = cAnimatedObject::GetSkin(object.GetNode(i));
        const int count = skin && skin->IsSkinned() ? skin->GetDeformerCount() : 0;
        out.Int(count);
        for (int d = 0; d < count; ++d) {
            out.Int(IndexOfNode(object, skin->GetDeformer(d)));
        }
    }
}

bool cModelCache::Read(cAnimatedObject& object, const uint8_t* data, int size, const cString& name) {
    // Null data counts as zero bytes, so the node count fails and the read is refused like any
    // other short cache.
    cReader in(data, data ? size : 0);
    if (ReadNodes(object, in)) {
        // Only now are all children attached, so the lists can be put in the same order as after a
        // text load.
        cModelText::SortNodes(object);
        return true;
    }
    object.Log("Cannot read model cache '" + name + "'.", LOG_REFUSED);
    // A failed read may leave some nodes listed and meshes half filled; clearing drops them all.
    object.Clear();
    return false;
}
