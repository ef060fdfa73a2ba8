// cModel: the drawable mesh. A block of vertices, index groups each with a material and eight
// texture slots, a local and a world matrix and a colour with a timed fade. Model kinds derive from
// it and fill vertices and indices in Build; the owning body passes its world matrix down every
// frame and the renderer draws the queued groups. Material and texture references are recorded
// with the resource manager per model, group and stage.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "base/cMatrix.h"
#include "base/cString.h"
#include "base/cTracked.h"

class cBody;
class cMaterial;
class cTexture;

class cModel : public cTracked {
public:
    static constexpr int TEXTURE_STAGES = 8;
    static constexpr int VERTEX_FORMATS = 8;
    static constexpr uint32_t FADE_BLACK = 0x01000000u;  // a fade target of 0 would mean no fade

    // One index group: its indices and what it is drawn with.
    struct cIndexGroup {
        uint8_t* indexData;  // tracked memory; null while empty
        int indexBytesUsed;  // bytes holding indices to draw
        int indexBytesCapacity;
        cMaterial* material;  // null: the group is not drawn
        cTexture* textures[TEXTURE_STAGES];
        bool queued;  // to be drawn this frame; the renderer clears it
        // Its triangles close a surface wound outward (every edge shared by two of them in
        // opposite directions), or make a doubled sheet (every triangle has a twin wound the other
        // way at exactly its corners): where its material draws opaque, no back face shows past
        // its front faces.
        bool closed;
        cString name;  // its own allocation, freed by ReleaseResources
    };

    cModel();
    virtual ~cModel();  // ReleaseResources, then the groups array

    virtual void Build() { dirty = false; }
    virtual void Update(float dt);  // advances the colour fade
    virtual void UpdateTransform(const cMatrix& parentWorld, bool flagGroups);

    // Vertex and index storage; sizes are in vertices and indices.
    void SetVertexCount(int n);
    void SetUsedVertexCount(int n, bool grow);
    int GetVertexCount() const;  // 0 for a format without a stride
    void SetIndexCount(int group, int n);
    void SetUsedIndexCount(int group, int n, bool grow);  // the group is no longer known closed
    int GetIndexCount(int group);
    void ReserveGroups(int n);
    // Writable vertices: the bounds are made again from them before the next drawing.
    uint8_t* GetVertexData() {
        VerticesChanged();
        return vertexData;
    }
    const uint8_t* ReadVertexData() const { return vertexData; }
    uint8_t* GetIndexData(int group);
    int GetGroupCount() const { return groups.GetCount(); }
    int GetVertexFormat() const { return vertexFormat; }
    void SetVertexFormat(int format) {
        vertexFormat = format;
        VerticesChanged();
    }
    int GetIndexFormat() const { return indexFormat; }
    void SetIndexFormat(int format) { indexFormat = format == 1 ? 1 : 0; }
    int GetVertexBytesUsed() const { return vertexBytesUsed; }
    int GetVertexBytesCapacity() const { return vertexBytesCapacity; }
    int GetIndexBytesUsed(int group);
    int GetIndexBytesCapacity(int group);
    int GetStride() const { return VertexStride(vertexFormat); }
    int GetIndexSize() const { return indexFormat == 1 ? 4 : 2; }
    // Code that rewrites the vertices in place (not through GetVertexData or a size change) says so.
    void VerticesChanged() { boundsValid = false; }
    // The box around every used vertex's position in the model's own space, made from the vertices
    // at the first call after they changed; false without vertices or with a position that is not
    // finite (nothing is known of where the model lies).
    bool GetBounds(cVector& center, cVector& halfSize);
    // The group record, or null outside 0 .. count - 1 (no group is created).
    cIndexGroup* GetGroup(int group) {
        return group >= 0 && group < groups.GetCount() ? &groups[group] : nullptr;
    }

    // The vertex-format table: flexible-vertex-format code and stride (0 for the formats that hold
    // no vertices, and for indices outside the table).
    static uint32_t VertexFormatCode(int format);
    static int VertexStride(int format);
    static int IndexFormatCode(int indexFormat) { return indexFormat == 1 ? 102 : 101; }

    // Materials and textures
    void SetMaterial(int group, cMaterial* material);
    void ClearMaterial(int group);
    void SetAllMaterials(cMaterial* material);
    void SetMaterialByName(int group, const cString& name);
    void SetAllMaterials(const cString& name);
    void SetMaterialByGroupName(const cString& groupName, const cString& materialName);
    void SetTexture(int group, cTexture* texture, int stage);
    void ClearTexture(int group, int stage);
    void SetAllTextures(cTexture* texture);
    void SetTextureByName(int group, const cString& name, int stage);
    void SetAllTexturesByName(const cString& name, int stage);
    cMaterial* GetMaterial(int group);
    cTexture* GetTexture(int group, int stage);
    cString GetMaterialName(int group);  // empty without a material
    void SetGroupName(int group, const cString& name);
    cString GetGroupName(int group);
    int FindGroup(const cString& name) const;  // -1 when no group has that name
    // The resource manager drops a resource it destroys: the slot is emptied, no record released.
    void ForgetMaterial(int group);
    void ForgetTexture(int group, int stage);
    // Lets the resource manager empty the model slots that hold what it destroys; installed before
    // the manager is made.
    static void InstallResourceHooks();

    // Appearance and placement
    void SetColor(uint32_t color);
    void FadeToColor(uint32_t color, float seconds);
    uint32_t GetColor() const { return colour; }
    void SetVisible(bool value) { visible = value; }
    bool IsVisible() const { return visible; }
    void Invalidate() { dirty = true; }
    bool IsDirty() const { return dirty; }
    // Every drawn vertex's colour has alpha 0xFF (kept by the model kinds that know it).
    bool HasOpaqueVertices() const { return opaqueVertices; }
    // Every drawn vertex's alpha is 0xFE or more: a fade to the colour a model has leaves its 0xFF
    // at 0xFE (255 x 255 >> 8), which lets a thousandth of what lies under it through.
    bool HasNearlyOpaqueVertices() const { return nearlyOpaqueVertices; }
    // Every texel the group's texture coordinates sample from the texture has alpha 0xFF; a model
    // that knows no more than the texture asks the whole texture.
    virtual bool SamplesOpaque(int group, const cTexture& texture) const;
    void SetScreenSpace() { screenSpace = true; }
    bool IsScreenSpace() const { return screenSpace; }
    void SetBillboard(bool value) { billboard = value; }
    bool IsBillboard() const { return billboard; }
    void SetBillboardRoll(float radians) { billboardRoll = radians; }
    float GetBillboardRoll() const { return billboardRoll; }
    void SetDrawAsLines(bool value) { drawAsLines = value; }
    bool IsDrawnAsLines() const { return drawAsLines; }
    void SetClipSize(float width, float height) {
        clipWidth = width;
        clipHeight = height;
    }
    float GetClipWidth() const { return clipWidth; }
    float GetClipHeight() const { return clipHeight; }
    void SetPosition(float x, float y, float z);
    void SetLocalMatrix(const cMatrix& matrix) { local = matrix; }
    const cMatrix& GetLocalMatrix() const { return local; }
    const cMatrix& GetWorldMatrix() const { return world; }
    void SetWorldMatrix(const cMatrix& matrix) { world = matrix; }  // the renderer turns billboards
    // True the first time only: a model that cannot be drawn is reported once.
    bool TakeFirstRefusal() {
        bool first = !refusalLogged;
        refusalLogged = true;
        return first;
    }
    cBody* GetOwner() const { return owner; }
    void SetOwner(cBody* body) { owner = body; }

    // Gives back every material and texture reference and frees all storage; no group is left.
    void ReleaseResources();

protected:
    // Resizes a block of tracked memory to bytes, keeping the old bytes up to the smaller size.
    static void ResizeBlock(uint8_t*& data, int& capacity, int& used, int bytes);
    void SetColorChanged(uint32_t color);  // stores the colour, dirty when it changed

    uint8_t* vertexData;  // tracked memory ("cModel.cpp"); null while empty
    cArray<cIndexGroup> groups;
    int vertexBytesUsed;
    int vertexBytesCapacity;
    int vertexFormat;  // index into the vertex-format table
    int indexFormat;   // 0: 16-bit, 1: 32-bit indices
    bool visible;
    cMatrix local;
    cMatrix world;
    cBody* owner;     // not owned
    float clipWidth;  // interface units; clipHeight 0 = no clipping
    float clipHeight;
    bool dirty;        // Build runs before the next drawing
    bool screenSpace;  // built for the interface's y-down space
    bool drawAsLines;
    bool billboard;
    float billboardRoll;  // radians
    uint32_t colour;      // ARGB
    uint32_t fadeFrom;    // ARGB
    uint32_t fadeTo;      // ARGB; 0 = no fade
    float fadeDuration;   // seconds; 0 = no fade
    float fadeElapsed;    // seconds
    bool refusalLogged = false;
    bool opaqueVertices = false;
    bool nearlyOpaqueVertices = false;

private:
    // GetBounds' box and what it was made from: a new block, count or format makes it again too.
    bool boundsValid = false;
    bool boundsKnown = false;
    const uint8_t* boundsData = nullptr;
    int boundsBytes = 0;
    int boundsFormat = -1;
    cVector boundsCenter;
    cVector boundsHalfSize;

    // The only places that talk to the resource manager.
    void TakeMaterialReference(int group, cMaterial* material);
    void DropMaterialReference(int group, cMaterial* material);
    void TakeTextureReference(int group, int stage, cTexture* texture);
    void DropTextureReference(int group, int stage, cTexture* texture);
    static cMaterial* LookUpMaterial(const cString& name);
    static cTexture* LookUpTexture(const cString& name);
};
