// cModelBuilder: one model's node tree and meshes, written as a text model. Nodes are bones or mesh
// nodes, each at a neutral position relative to its parent (no parent: the model's root) with a
// neutral turn; a mesh node holds one cMeshBuilder and its cluster names (cluster 0 is unnamed). All
// clusters take the model's texture unless one is named for a cluster. A mesh may be skinned: every
// vertex then gets its weights for the mesh's deformer bones from a function of its position.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Geometry.h"
#include "cMeshBuilder.h"

class cModelBuilder {
public:
    struct Node {
        std::string name;
        int parent = -1;
        Vec3 position;  // relative to the parent, authoring axes
        Vec3 turn;      // degrees about the authoring x, y, z axes (one axis at a time reads best)
        bool mesh = false;
        cMeshBuilder geometry;
        std::vector<std::string> clusters;  // names of clusters 1, 2, ...
        std::vector<std::string> clusterTextures;
        std::vector<std::string> deformers;
        std::function<std::vector<float>(Vec3)> weights;
    };

    cModelBuilder(std::string name, std::string texture)
        : modelName(std::move(name)), texture(std::move(texture)) {}

    int Bone(const std::string& name, int parent, Vec3 position);
    int Mesh(const std::string& name, int parent, Vec3 position);
    cMeshBuilder& Geometry(int node) { return nodes[size_t(node)].geometry; }
    // The number of a named cluster of a mesh node, added when new; cluster 0 for an empty name.
    int Cluster(int node, const std::string& name, const std::string& clusterTexture = "");
    // Makes a mesh skinned by the named bones with weights from the function.
    void Skin(int node, std::vector<std::string> bones, std::function<std::vector<float>(Vec3)> weights);
    void SetTurn(int node, Vec3 turn) { nodes[size_t(node)].turn = turn; }

    const std::string& Name() const { return modelName; }
    const std::vector<Node>& Nodes() const { return nodes; }
    int Find(const std::string& name) const;
    // The node's neutral position in model space (parents' turns are not applied: they are zero
    // wherever this is asked).
    Vec3 ModelPosition(int node) const;
    int TriangleCount() const;
    std::string Text() const;

private:
    std::string modelName;
    std::string texture;
    std::vector<Node> nodes;
};

// Numbers in the files: "%g", with -0 written as 0.
void AppendNumber(std::string& out, float value);
// File axes from authoring axes: x negated and the up and forward axes exchanged.
Vec3 FileAxes(Vec3 p);
// File angles (degrees) from authoring turns.
Vec3 FileAngles(Vec3 turn);
