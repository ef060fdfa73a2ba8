// cModel: vertex and index storage, material and texture slots with their records in the resource
// manager, the colour fade and the transform pass.
#include "render/cModel.h"

#include <cmath>
#include <cstring>

#include "base/Color.h"
#include "render/cMaterial.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"

namespace {

// Stores a model's vertices and its index groups, ties each group to a material and textures, and
// carries colour fades and the transform into the frame. Setters for materials and textures first
// give back the old holder's record in the resource manager, then store the pointer and take a new
// record. When the manager itself destroys a resource, its hooks come back through the Forget
// methods, which only clear the pointer. Colour changes merely set a flag; UpdateTransform acts on
// it by calling Build. Groups come into being when a method first names them.
struct cVertexFormat {
    uint32_t code;  // flexible-vertex-format bits
    int stride;     // bytes per vertex; 0: the format holds no vertices
};

// The format number is the row index. The stride adds up the parts: 12 bytes of position, 4 of
// diffuse and 8 of texture coordinates make 24, and 12 more for a normal make 36.
constexpr cVertexFormat VERTEX_FORMAT_TABLE[cModel::VERTEX_FORMATS] = {
    {0x42, 16},                            // position, diffuse
    {0x142, 24},                           // position, diffuse, one texture coordinate set
    {0x112, 0},  {0x52, 0},  {0x152, 36},  // position, normal, diffuse, one texture coordinate set
    {0x212, 0},  {0x242, 0}, {0x252, 0},
};

const cString DEFAULT_MATERIAL("SYSTEM/default");

cResourceManager* Manager() {
    return gResourceManager;
}

// The manager destroys a resource that these groups hold: it has dropped the record already.
void DropMaterial(cModel* model, int group, cMaterial* material) {
    // The pointer is compared so that a group which meanwhile holds another material keeps it.
    if (model->GetGroup(group) && model->GetGroup(group)->material == material) {
        model->ForgetMaterial(group);
    }
}

void DropTexture(cModel* model, int group, int stage, cTexture* texture) {
    if (model->GetGroup(group) && stage >= 0 && stage < cModel::TEXTURE_STAGES &&
        model->GetGroup(group)->textures[stage] == texture) {
        model->ForgetTexture(group, stage);
    }
}

}  // namespace

// Must run before the manager destroys a resource that a model holds, or the model's group would
// keep a dangling pointer.
void cModel::InstallResourceHooks() {
    cResourceManager::SetModelHooks(DropMaterial, DropTexture);
}

uint32_t cModel::VertexFormatCode(int format) {
    return format >= 0 && format < VERTEX_FORMATS ? VERTEX_FORMAT_TABLE[format].code : 0;
}

int cModel::VertexStride(int format) {
    return format >= 0 && format < VERTEX_FORMATS ? VERTEX_FORMAT_TABLE[format].stride : 0;
}

cModel::cModel()
    : vertexData(nullptr), vertexBytesUsed(0), vertexBytesCapacity(0), vertexFormat(0), indexFormat(0),
      visible(true), owner(nullptr), clipWidth(0.0f), clipHeight(0.0f), dirty(false), screenSpace(false),
      drawAsLines(false), billboard(false), billboardRoll(0.0f), colour(0), fadeFrom(0), fadeTo(0),
      fadeDuration(0.0f), fadeElapsed(0.0f) {
    ReserveGroups(1);
}

cModel::~cModel() {
    // Has to come before the groups are freed, because it walks them to give back records and
    // index blocks.
    ReleaseResources();
    groups.Free();
}

// ---------------------------------------------------------------------------------------------------
// Storage

void cModel::ResizeBlock(uint8_t*& data, int& capacity, int& used, int bytes) {
    if (bytes < 0) {
        bytes = 0;
    }
    // With an unchanged size the block stays where it is, so pointers into it remain valid; any
    // other size moves the data to a new block.
    if (bytes == capacity) {
        return;
    }
    uint8_t* block =
        bytes > 0 ? static_cast<uint8_t*>(MemAllocate(static_cast<size_t>(bytes), "cModel.cpp", __LINE__))
                  : nullptr;
    // Copies by capacity, not by used bytes, so data written beyond the used count survives too.
    // Both sizes are above zero whenever the copy runs.
    const int kept = bytes < capacity ? bytes : capacity;
    if (kept > 0) {
        std::memcpy(block, data, static_cast<size_t>(kept));
    }
    if (data) {
        MemFree(data);
    }
    data = block;
    capacity = bytes;
    // Shrinking cuts the used count: a block with 128 bytes used and resized to 96 has 96 used.
    // Growing leaves it unchanged.
    if (used > capacity) {
        used = capacity;
    }
}

void cModel::SetVertexCount(int n) {
    VerticesChanged();
    // Sets the capacity only, measured with the present format's stride, so the format must be
    // chosen first: 10 vertices of stride 24 take 240 bytes.
    ResizeBlock(vertexData, vertexBytesCapacity, vertexBytesUsed, n * GetStride());
}

void cModel::SetUsedVertexCount(int n, bool grow) {
    VerticesChanged();  // the caller writes them next
    const int bytes = n * GetStride();
    // Storage grows but never shrinks here. Without grow, a larger request is cut to the capacity,
    // so the caller must not assume that all n vertices fit.
    if (grow && bytes > vertexBytesCapacity) {
        SetVertexCount(n);
    }
    vertexBytesUsed = bytes < vertexBytesCapacity ? bytes : vertexBytesCapacity;
    if (vertexBytesUsed < 0) {
        vertexBytesUsed = 0;
    }
}

bool cModel::GetBounds(cVector& center, cVector& halfSize) {
    const int stride = GetStride();
    // The cached box is reused while block, used bytes and format are the same. Writing positions
    // in place changes none of these, so such a writer has to invalidate the box through
    // boundsValid.
    if (!boundsValid || boundsData != vertexData || boundsBytes != vertexBytesUsed ||
        boundsFormat != vertexFormat) {
        boundsValid = true;
        boundsData = vertexData;
        boundsBytes = vertexBytesUsed;
        boundsFormat = vertexFormat;
        const int count = stride > 0 && vertexData ? vertexBytesUsed / stride : 0;
        // Every format begins with the position's three floats.
        float low[3] = {0.0f, 0.0f, 0.0f};
        float high[3] = {0.0f, 0.0f, 0.0f};
        bool finite = true;
        for (int i = 0; i < count; ++i) {
            float p[3];
            // Copied out as bytes, because the block is raw storage that holds no float objects to
            // point at.
            std::memcpy(p, vertexData + static_cast<size_t>(i) * static_cast<size_t>(stride), sizeof p);
            for (int k = 0; k < 3; ++k) {
                if (i == 0 || p[k] < low[k]) {
                    low[k] = p[k];
                }
                if (i == 0 || p[k] > high[k]) {
                    high[k] = p[k];
                }
            }
        }
        for (int k = 0; k < 3; ++k) {
            finite = finite && std::isfinite(low[k]) && std::isfinite(high[k]);
        }
        // A failed result is cached as well: an empty model reports false with a zero box and is
        // not scanned again until something changes.
        boundsKnown = count > 0 && finite;
        // In double: the sum of two large coordinates stays finite.
        auto mid = [&](int k) { return static_cast<float>(0.5 * (double(low[k]) + double(high[k]))); };
        auto half = [&](int k) { return static_cast<float>(0.5 * (double(high[k]) - double(low[k]))); };
        // Extents from -1 to 3 on an axis give a centre of 1 and a half size of 2.
        boundsCenter = cVector(mid(0), mid(1), mid(2));
        boundsHalfSize = cVector(half(0), half(1), half(2));
    }
    center = boundsCenter;
    halfSize = boundsHalfSize;
    return boundsKnown;
}

int cModel::GetVertexCount() const {
    const int stride = GetStride();
    // Formats with stride 0 hold no vertices, so the test also prevents a division by zero.
    return stride > 0 ? vertexBytesUsed / stride : 0;
}

void cModel::SetIndexCount(int group, int n) {
    ReserveGroups(group + 1);
    // The reference is taken after ReserveGroups, since adding groups may move the array.
    cIndexGroup& g = groups[group];
    // A change to the index storage opens the group again.
    g.closed = false;
    ResizeBlock(g.indexData, g.indexBytesCapacity, g.indexBytesUsed, n * GetIndexSize());
}

void cModel::SetUsedIndexCount(int group, int n, bool grow) {
    ReserveGroups(group + 1);
    const int bytes = n * GetIndexSize();
    // As with vertices, a request beyond the capacity is cut unless grow is set.
    if (grow && bytes > groups[group].indexBytesCapacity) {
        SetIndexCount(group, n);
    }
    cIndexGroup& g = groups[group];
    g.closed = false;
    g.indexBytesUsed = bytes < g.indexBytesCapacity ? bytes : g.indexBytesCapacity;
    if (g.indexBytesUsed < 0) {
        g.indexBytesUsed = 0;
    }
}

int cModel::GetIndexCount(int group) {
    // Even a query creates the missing groups, so asking about group 5 of a one-group model leaves
    // it with six. This is why these getters are not const.
    ReserveGroups(group + 1);
    return groups[group].indexBytesUsed / GetIndexSize();
}

int cModel::GetIndexBytesUsed(int group) {
    ReserveGroups(group + 1);
    return groups[group].indexBytesUsed;
}

int cModel::GetIndexBytesCapacity(int group) {
    ReserveGroups(group + 1);
    return groups[group].indexBytesCapacity;
}

uint8_t* cModel::GetIndexData(int group) {
    ReserveGroups(group + 1);
    return groups[group].indexData;
}

void cModel::ReserveGroups(int n) {
    while (groups.GetCount() < n) {
        // Bytes of an empty record: the empty name holds no buffer.
        cIndexGroup empty;
        std::memset(static_cast<void*>(&empty), 0, sizeof(empty));
        groups.Add(empty);
    }
}

// ---------------------------------------------------------------------------------------------------
// Resource manager records

cMaterial* cModel::LookUpMaterial(const cString& name) {
    cResourceManager* manager = Manager();
    // The true lets the manager load a material it does not hold yet; the result can still be
    // null.
    return manager ? manager->FindMaterial(name, true) : nullptr;
}

cTexture* cModel::LookUpTexture(const cString& name) {
    cResourceManager* manager = Manager();
    return manager ? manager->FindTexture(name, true) : nullptr;
}

void cModel::TakeMaterialReference(int group, cMaterial* material) {
    cResourceManager* manager = Manager();
    // Taking and dropping both test this flag, so it must not change while a group holds the
    // material, or records and holders no longer match.
    if (manager && material->IsManaged()) {
        manager->AllocateMaterial(this, group, material);
    }
}

void cModel::DropMaterialReference(int group, cMaterial* material) {
    // Only a managed material holds a record of this model.
    cResourceManager* manager = Manager();
    if (manager && material->IsManaged()) {
        manager->ReleaseMaterial(material, this, group);
    }
}

void cModel::TakeTextureReference(int group, int stage, cTexture* texture) {
    // Every texture of the manager's list keeps its holders, managed or not.
    cResourceManager* manager = Manager();
    // The name must lead back to this same object; a texture outside the manager's list, or one
    // whose name belongs to another, gets no record.
    if (manager && manager->FindTexture(texture->GetName(), false) == texture) {
        manager->AllocateTexture(this, group, stage, texture);
    }
}

void cModel::DropTextureReference(int group, int stage, cTexture* texture) {
    cResourceManager* manager = Manager();
    if (manager && manager->FindTexture(texture->GetName(), false) == texture) {
        manager->ReleaseTexture(texture, this, group, stage);
    }
}

// ---------------------------------------------------------------------------------------------------
// Materials and textures

void cModel::SetMaterial(int group, cMaterial* material) {
    // Also creates the group, which makes the index on the next line valid. A null material leaves
    // the group empty.
    ClearMaterial(group);
    groups[group].material = material;
    if (material) {
        TakeMaterialReference(group, material);
    }
}

void cModel::ClearMaterial(int group) {
    ReserveGroups(group + 1);
    if (cMaterial* old = groups[group].material) {
        // The record is released while the pointer still names its holder; a later SetMaterial
        // then starts from an empty slot.
        DropMaterialReference(group, old);
        groups[group].material = nullptr;
    }
}

void cModel::SetAllMaterials(cMaterial* material) {
    for (int i = 0; i < groups.GetCount(); ++i) {
        SetMaterial(i, material);
    }
}

void cModel::SetMaterialByName(int group, const cString& name) {
    ReserveGroups(group + 1);
    if (cMaterial* material = LookUpMaterial(name)) {
        SetMaterial(group, material);
    } else if (name != DEFAULT_MATERIAL) {
        // Falls back one step at most: when the default itself is missing, the comparison ends the
        // recursion and the group keeps its old material.
        SetMaterialByName(group, DEFAULT_MATERIAL);
    }
}

void cModel::SetAllMaterials(const cString& name) {
    for (int i = 0; i < groups.GetCount(); ++i) {
        SetMaterialByName(i, name);
    }
}

void cModel::SetMaterialByGroupName(const cString& groupName, const cString& materialName) {
    const int group = FindGroup(groupName);
    // An unknown group name is ignored and creates no group.
    if (group >= 0) {
        SetMaterialByName(group, materialName);
    }
}

void cModel::SetTexture(int group, cTexture* texture, int stage) {
    // Tested before ClearTexture, so a bad stage neither creates a group nor writes outside the
    // array.
    if (stage < 0 || stage >= TEXTURE_STAGES) {
        return;
    }
    ClearTexture(group, stage);
    groups[group].textures[stage] = texture;
    if (texture) {
        TakeTextureReference(group, stage, texture);
    }
}

void cModel::ClearTexture(int group, int stage) {
    ReserveGroups(group + 1);
    if (stage < 0 || stage >= TEXTURE_STAGES) {
        return;
    }
    if (cTexture* old = groups[group].textures[stage]) {
        DropTextureReference(group, stage, old);
        groups[group].textures[stage] = nullptr;
    }
}

void cModel::SetAllTextures(cTexture* texture) {
    for (int i = 0; i < groups.GetCount(); ++i) {
        // Only stage 0 is replaced; textures on the other stages remain.
        SetTexture(i, texture, 0);
    }
}

void cModel::SetTextureByName(int group, const cString& name, int stage) {
    ReserveGroups(group + 1);
    // There is no fallback as there is for materials: an unknown name leaves the current texture
    // in place.
    if (cTexture* texture = LookUpTexture(name)) {
        SetTexture(group, texture, stage);
    }
}

void cModel::SetAllTexturesByName(const cString& name, int stage) {
    for (int i = 0; i < groups.GetCount(); ++i) {
        SetTextureByName(i, name, stage);
    }
}

cMaterial* cModel::GetMaterial(int group) {
    ReserveGroups(group + 1);
    return groups[group].material;
}

cTexture* cModel::GetTexture(int group, int stage) {
    ReserveGroups(group + 1);
    return stage >= 0 && stage < TEXTURE_STAGES ? groups[group].textures[stage] : nullptr;
}

cString cModel::GetMaterialName(int group) {
    cMaterial* material = GetMaterial(group);
    return material ? material->GetName() : cString();
}

void cModel::SetGroupName(int group, const cString& name) {
    ReserveGroups(group + 1);
    groups[group].name = name;
}

cString cModel::GetGroupName(int group) {
    ReserveGroups(group + 1);
    return groups[group].name;
}

int cModel::FindGroup(const cString& name) const {
    for (int i = 0; i < groups.GetCount(); ++i) {
        // Names need not be unique; the first group that matches wins.
        if (groups[i].name == name) {
            return i;
        }
    }
    return -1;
}

void cModel::ForgetMaterial(int group) {
    // Unlike ClearMaterial it does not call the manager, which would release the record twice, and
    // it creates no group.
    if (group >= 0 && group < groups.GetCount()) {
        groups[group].material = nullptr;
    }
}

void cModel::ForgetTexture(int group, int stage) {
    if (group >= 0 && group < groups.GetCount() && stage >= 0 && stage < TEXTURE_STAGES) {
        groups[group].textures[stage] = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------
// Appearance, placement, frame passes

void cModel::SetColorChanged(uint32_t color) {
    // Setting the same colour again does not mark the model, which saves a needless Build.
    if (color != colour) {
        colour = color;
        dirty = true;
    }
}

void cModel::SetColor(uint32_t color) {
    fadeFrom = 0;
    fadeTo = 0;
    // A duration of zero is what Update takes as no fade running, so a fade in progress stops here
    // and cannot overwrite the new colour.
    fadeDuration = 0.0f;
    fadeElapsed = 0.0f;
    SetColorChanged(color);
}

void cModel::FadeToColor(uint32_t color, float seconds) {
    // Zero stands for no colour in colour and fadeTo, so a fade to it uses FADE_BLACK instead.
    if (color == 0) {
        color = FADE_BLACK;
    }
    if (fadeTo != 0 && color == fadeTo) {
        // The same fade again only ever shortens it.
        if (seconds < fadeDuration - fadeElapsed) {
            fadeElapsed = fadeDuration - seconds;
        }
        return;
    }
    // Starts from the colour shown now, so a fade that interrupts another continues without a
    // jump.
    fadeFrom = colour != 0 ? colour : FADE_BLACK;
    fadeTo = color;
    fadeDuration = seconds;
    fadeElapsed = 0.0f;
}

void cModel::Update(float dt) {
    if (fadeDuration == 0.0f) {
        return;
    }
    fadeElapsed += dt;
    if (fadeElapsed >= fadeDuration) {
        // Saved first, because the reset below clears fadeTo. The end sets the exact target, so a
        // long time step cannot overshoot it.
        const uint32_t target = fadeTo;
        fadeFrom = 0;
        fadeTo = 0;
        fadeDuration = 0.0f;
        fadeElapsed = 0.0f;
        SetColorChanged(target);
        return;
    }
    // The share is below 1 here: 0.5 of 2 seconds mixes in a quarter of the target.
    SetColorChanged(LerpColor(fadeFrom, fadeTo, fadeElapsed / fadeDuration));
}

void cModel::UpdateTransform(const cMatrix& parentWorld, bool flagGroups) {
    // A hidden model keeps its old world matrix and its dirty flag, so a pending colour change is
    // built once it is visible again.
    if (!visible) {
        return;
    }
    // The local matrix comes first, so the model's own placement is applied inside its parent's
    // space.
    world.Multiply(local, parentWorld);
    if (dirty) {
        // Build may rewrite the vertices in place, which the cached bounds could not notice by
        // themselves.
        VerticesChanged();
        Build();
    }
    if (flagGroups) {
        for (int i = 0; i < groups.GetCount(); ++i) {
            // Marks each group for drawing, but only in passes that ask for it.
            groups[i].queued = true;
        }
    }
}

bool cModel::SamplesOpaque(int, const cTexture& texture) const {
    // The answer rests on the texture alone; the unnamed first parameter plays no part.
    return texture.IsOpaque();
}

void cModel::SetPosition(float x, float y, float z) {
    // Changes the local matrix only; the world matrix follows at the next UpdateTransform of a
    // visible model.
    local.SetTranslation(cVector(x, y, z));
}

void cModel::ReleaseResources() {
    for (int i = 0; i < groups.GetCount(); ++i) {
        // Records are given back while the group still exists, since the manager identifies them
        // by model, group and stage.
        ClearMaterial(i);
        for (int stage = 0; stage < TEXTURE_STAGES; ++stage) {
            ClearTexture(i, stage);
        }
        cIndexGroup& g = groups[i];
        if (g.indexData) {
            MemFree(g.indexData);
        }
        g.indexData = nullptr;
        g.indexBytesCapacity = 0;
        g.indexBytesUsed = 0;
        // Empties the name so that its text is released before the group records are dropped.
        g.name = cString();
    }
    // Not even group 0 remains; ReserveGroups creates groups again when they are next named.
    groups.SetCount(0);
    if (vertexData) {
        MemFree(vertexData);
    }
    // Cleared pointers and counts make a second call harmless, as when the destructor follows an
    // explicit release.
    vertexData = nullptr;
    vertexBytesCapacity = 0;
    vertexBytesUsed = 0;
    VerticesChanged();
}
