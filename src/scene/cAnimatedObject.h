// cAnimatedObject: the body that shows a loaded 3D model. A bone whose children are the model's
// nodes; it keeps every node in file order, changes the materials and colour of the mesh nodes'
// skins, and its transform pass fixes the bone nodes' bind matrices before any mesh node deforms.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "base/cString.h"
#include "scene/cBone.h"

class cMaterial;
class cSkin;

class cAnimatedObject : public cBone {
public:
    cAnimatedObject();
    ~cAnimatedObject() override;

    void UpdateTransform(const cMatrix& parentWorld, bool flagGroups) override;

    // Loads "Models/<name>": the text model when there is one (converted into the cache, which then
    // replaces it), else the cache; then scales, tints and poses it. Failures are logged.
    void LoadModel(float newScale, uint32_t tint, const cString& modelName);
    // Loads "Models/<name>" as animation n of the nodes: the text ".oant" when present (converted
    // into the cache ".oan", the text then deleted), else the cache. Key times end up divided by
    // speed (left as they are when speed is not above 0) and positions scaled by the model's
    // scale. Every node ends with a track n, empty when nothing loaded; a negative n loads nothing.
    void LoadAnimation(int n, bool loop, float speed, const cString& animationName);

    // The first node of the node list with that name; null when none has it.
    cBone* FindNode(const cString& nodeName) const;
    // Appends a node to the node list (the loaders attach it to the tree themselves).
    void AddNode(cBone* node) { nodes.Add(node); }
    int GetNodeCount() const { return nodes.GetCount(); }
    cBone* GetNode(int i) const { return i >= 0 && i < nodes.GetCount() ? nodes[i] : nullptr; }
    // The skin of a mesh node (its first model), null for a bone node.
    static cSkin* GetSkin(const cBone* node);

    // Deletes the model: the child bodies, the object's own models, and the nodes that no child
    // list holds (a node whose parent was never found belongs to nobody else).
    void Clear();
    // A parent that deletes its children's trees first: the node list is emptied with the tree, so
    // the destructor never reads a node that is gone.
    void DeleteChildren() override;

    void SetMaterial(cMaterial* material);  // null leaves every group undrawn
    void SetMaterialByName(const cString& materialName);
    void SetMaterialByGroupName(const cString& groupName, const cString& materialName);
    void FadeToColor(uint32_t color, float seconds);
    void SetColor(uint32_t color);
    void InvalidateSkins();
    void SetSkinInterval(int n);

    float GetScale() const { return scale; }
    void SetScale(float value) { scale = value; }

private:
    // Runs op on the skin of every mesh node in node-list order.
    template <typename Op>
    void ForEachSkin(const Op& op) {
        for (int i = 0; i < nodes.GetCount(); ++i) {
            if (cSkin* skin = GetSkin(nodes[i])) {
                op(*skin);
            }
        }
    }
    // Converts the loaded text model into its cache and retires the text; logs why when it cannot.
    void WriteModelCache(const cString& modelName, const cString& textPath, const cString& cachePath);
    // The same for the keys of animation n; keepText leaves the text file in place.
    void WriteAnimationCache(int n, const cString& animationName, const cString& textPath,
                             const cString& cachePath, bool keepText);
    // Deletes the nodes of the list that are not in the body tree below this object.
    void DeleteUnattachedNodes();

    float scale = 1.0f;
    cArray<cBone*> nodes;  // file order; not owned (the body tree owns the attached ones)
};
