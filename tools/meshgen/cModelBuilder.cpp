// cModelBuilder: the node tree and the text model.
#include "cModelBuilder.h"

#include <cstdio>

// Grows one flat list of nodes and turns it into text in a single pass. Bone and Mesh append a
// node and return its index, which the other calls take to add clusters, skinning or geometry.
// Everything is kept in authoring axes until Text writes it, when FileAxes and FileAngles convert
// each triple and AppendNumber prints each value. Text changes nothing, so the tree has to be
// complete before it is called.
void AppendNumber(std::string& out, float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value == 0.0f ? 0.0f : value));
    out += text;
}

Vec3 FileAxes(Vec3 p) {
    // Exchanging two axes and negating the third are two reflections, which together make a
    // rotation. Triangles therefore keep their winding and need no reordering; (1, 2, 3) becomes
    // (-1, 3, 2).
    return {-p.x, p.z, p.y};
}

// The loader turns file angles (x, y, z) into the engine's (x, -y, -z), whose axes are right, up and
// forward; a right-handed turn about the authoring x axis is a negative engine x angle, about the
// authoring y (forward) axis a negative engine z angle and about the authoring z (up) axis a
// negative engine y angle.
Vec3 FileAngles(Vec3 turn) {
    // A turn of (10, 20, 30) is written as (-10, 30, 20), which the loader makes (-10, -30, -20).
    return {-turn.x, turn.z, turn.y};
}

namespace {

void AppendTriple(std::string& out, const char* keyword, Vec3 v) {
    out += keyword;
    // Each value brings its own leading space, so an empty keyword gives a line that starts with a
    // space.
    for (float value : {v.x, v.y, v.z}) {
        out += ' ';
        AppendNumber(out, value);
    }
    out += "\r\n";
}

void AppendTexture(std::string& out, const std::string& texture) {
    out += "*TEXTURE C:\\art\\models\\" + texture + ".tga\r\n";
}

}  // namespace

int cModelBuilder::Bone(const std::string& name, int parent, Vec3 position) {
    Node node;
    node.name = name;
    node.parent = parent;
    node.position = position;
    // Growing the vector may move the nodes, so a reference taken from Geometry must not be used
    // after another node is added. Indices stay valid, because nodes are only ever appended.
    nodes.push_back(std::move(node));
    return int(nodes.size()) - 1;
}

int cModelBuilder::Mesh(const std::string& name, int parent, Vec3 position) {
    const int index = Bone(name, parent, position);
    // Bone has just put the new node last, so back() is that node.
    nodes.back().mesh = true;
    return index;
}

int cModelBuilder::Cluster(int node, const std::string& name, const std::string& clusterTexture) {
    if (name.empty()) {
        return 0;
    }
    Node& n = nodes[size_t(node)];
    // A known name returns its old number and keeps its first texture; a texture passed on a later
    // call is ignored. Asking for "a", "b" and "a" on a new mesh gives 1, 2 and 1.
    for (size_t i = 0; i < n.clusters.size(); ++i) {
        if (n.clusters[i] == name) {
            return int(i) + 1;
        }
    }
    n.clusters.push_back(name);
    // Both lists grow together, even for an empty texture, because Text reads them with the same
    // index.
    n.clusterTextures.push_back(clusterTexture);
    return int(n.clusters.size());
}

void cModelBuilder::Skin(int node, std::vector<std::string> bones,
                         std::function<std::vector<float>(Vec3)> weights) {
    // An empty bone list leaves the mesh unskinned, since Text tests this list. With bones, the
    // function must be callable: Text calls it for every corner.
    nodes[size_t(node)].deformers = std::move(bones);
    nodes[size_t(node)].weights = std::move(weights);
}

int cModelBuilder::Find(const std::string& name) const {
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].name == name) {
            return int(i);
        }
    }
    return -1;
}

Vec3 cModelBuilder::ModelPosition(int node) const {
    Vec3 p;
    // The walk ends at the first negative parent, so a node must never be its own ancestor.
    for (int i = node; i >= 0; i = nodes[size_t(i)].parent) {
        p = p + nodes[size_t(i)].position;
    }
    return p;
}

int cModelBuilder::TriangleCount() const {
    int count = 0;
    for (const Node& node : nodes) {
        count += node.geometry.TriangleCount();
    }
    return count;
}

std::string cModelBuilder::Text() const {
    std::string out;
    for (const Node& node : nodes) {
        out += (node.mesh ? "*MESH " : "*BONE ") + node.name + "\r\n";
        AppendTriple(out, "*NEUTRALPOS", FileAxes(node.position));
        AppendTriple(out, "*NEUTRALROT", FileAngles(node.turn));
        // The parent is written by name, not by index, so nodes that share a name cannot be told
        // apart in the text.
        out += "*PARENT " + (node.parent < 0 ? std::string("Scene_Root") : nodes[size_t(node.parent)].name) +
               "\r\n";
        if (!node.mesh) {
            continue;
        }
        const auto& triangles = node.geometry.Triangles();
        const int vertices = int(triangles.size()) * 3;
        out += "*VERTICES " + std::to_string(vertices) + "\r\n";
        for (const auto& t : triangles) {
            for (const auto& c : t.c) {
                AppendTriple(out, "", FileAxes(c.position));
            }
        }
        out += "*NORMALS\r\n";
        for (const auto& t : triangles) {
            // The flat normal is repeated so that there is one per vertex, in the order of the
            // vertices above.
            for (int i = 0; i < 3; ++i) {
                AppendTriple(out, "", FileAxes(t.normal));
            }
        }
        out += "*UVS\r\n";
        for (const auto& t : triangles) {
            for (const auto& c : t.c) {
                AppendNumber(out, c.u);
                out += ' ';
                AppendNumber(out, 1.0f - c.v);  // the file's v runs up the texture
                out += "\r\n";
            }
        }
        out += "*INDICES " + std::to_string(triangles.size()) + "\r\n";
        for (size_t i = 0; i < triangles.size(); ++i) {
            // Vertices were written triangle by triangle, so triangle 2 has the indices 6, 7 and
            // 8.
            const size_t v = i * 3;
            out += std::to_string(v) + ' ' + std::to_string(v + 1) + ' ' + std::to_string(v + 2) + "\r\n";
        }
        AppendTexture(out, texture);
        // Index c holds cluster c + 1. Triangles of cluster 0 appear in no list; only the model's
        // texture line above is written for them.
        for (size_t c = 0; c < node.clusters.size(); ++c) {
            out += "*CLUSTER " + node.clusters[c] + "\r\n";
            AppendTexture(out, node.clusterTextures[c].empty() ? texture : node.clusterTextures[c]);
            for (size_t i = 0; i < triangles.size(); ++i) {
                if (triangles[i].cluster == int(c) + 1) {
                    out += std::to_string(i) + "\r\n";
                }
            }
        }
        if (node.deformers.empty()) {
            continue;
        }
        out += "*DEFORMERS\r\n";
        for (const std::string& bone : node.deformers) {
            out += bone + "\r\n";
        }
        out += "*WEIGHTS\r\n";
        // The pointer difference gives the node's index, which works only because the loop
        // variable is a reference into nodes and not a copy.
        const Vec3 origin = ModelPosition(int(&node - nodes.data()));
        for (const auto& t : triangles) {
            for (const auto& c : t.c) {
                // Corners are stored relative to their node, so the origin is added to give the
                // function a model space position, still in authoring axes. Its weights should
                // follow the order of the deformers, as nothing here sorts or counts them.
                const std::vector<float> w = node.weights(c.position + origin);
                for (size_t i = 0; i < w.size(); ++i) {
                    if (i) {
                        out += ' ';
                    }
                    AppendNumber(out, w[i]);
                }
                out += "\r\n";
            }
        }
    }
    return out;
}
