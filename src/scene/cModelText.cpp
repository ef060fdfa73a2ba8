// cModelText: the two passes over a text model and the finish of a loaded model. File axes are
// turned into the engine's while reading: x negated, triangles wound the other way, v flipped and
// the y and z angles negated.
#include "scene/cModelText.h"

#include <cstring>

#include "base/MathUtil.h"
#include "base/cArray.h"
#include "base/cMatrix.h"
#include "base/cString.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "scene/cAnimatedObject.h"
#include "scene/cBone.h"
#include "scene/cSkin.h"
#include "scene/cTextLineReader.h"

namespace {

// Number 0 holds the triangles no cluster claims, which leaves 1 to 31 for named clusters.
constexpr int MAX_CLUSTERS = 32;
constexpr int MAX_INDEX = 65535;  // groups hold 16-bit indices

// Shared by both passes: the first handles vertices to clusters, the second deformers and weights.
// Each ignores the rows of the other.
enum class eMode { NONE, VERTICES, NORMALS, COLOURS, UVS, INDICES, CLUSTER, DEFORMERS, WEIGHTS };

const cString& Keyword(const cCommand& command) {
    return command.GetCommandName();
}

// Argument readings shared with the animation file.
auto& Value = cTextLineReader::Value;
auto& IntValue = cTextLineReader::IntValue;
auto& Text = cTextLineReader::Text;
auto& IsNodeKeyword = cTextLineReader::IsNodeKeyword;

// The offset is in bytes from the start of vertex i, not in floats.
float* VertexFloats(cSkin& skin, int i, int offset) {
    return reinterpret_cast<float*>(skin.GetVertexData() + i * skin.GetStride() + offset);
}

// The texture name of a "*TEXTURE" path: the nine characters before the last four (an extension),
// or as many of them as the path has.
cString TextureName(const cString& path) {
    // "a/b/stone0001.tga" has 17 characters, so start is 4, count is 9 and the name is
    // "stone0001". "wall.tga" gives "wall", and a path of four characters or fewer gives an empty
    // name, which FinishMesh does not look up.
    const int length = path.GetLength();
    const int start = length > 13 ? length - 13 : 0;
    const int count = length - 4 - start;
    return count > 0 ? path.Mid(start, count) : cString();
}

// Creates the nodes in file order and fills the meshes with vertices, triangles and groups. A
// section keyword sets the mode, and the "*DATA" rows after it go where the mode says. Triangles
// are only collected on the way and become index groups in FinishMesh, when the next node starts
// or the file ends. Parents and deformers are left to the second pass, since they may name nodes
// that come later.
class cFirstPass {
public:
    cFirstPass(cAnimatedObject& owner, int bytes) : object(owner), budget(bytes) {}

    // left: the bytes of the file after this line.
    void Line(const cCommand& command, int left) {
        // The order of the tests matters: a node line ends the mesh before it, pose lines apply to
        // any node, and the rest only to a mesh.
        const cString& keyword = Keyword(command);
        if (IsNodeKeyword(keyword)) {
            StartNode(keyword, Text(command, 0));
            return;
        }
        if (!node) {
            return;
        }
        if (keyword == "*NEUTRALPOS") {
            // Changes a copy and puts it back, so a rotation read earlier survives.
            cMatrix local = node->GetLocalMatrix();
            local.SetTranslation(cVector(-Value(command, 0), Value(command, 1), Value(command, 2)));
            node->SetLocalMatrix(local);
        } else if (keyword == "*NEUTRALROT") {
            cMatrix local = node->GetLocalMatrix();
            // Kept aside and set again after the rotation, so the position and rotation lines may
            // come in either order.
            const cVector translation = local.GetTranslation();
            const float toRadians = cTextLineReader::DEGREES_TO_RADIANS;
            local.SetRotationEuler(Value(command, 0) * toRadians, -Value(command, 1) * toRadians,
                                   -Value(command, 2) * toRadians);
            local.SetTranslation(translation);
            node->SetLocalMatrix(local);
        }
        if (!mesh) {
            return;
        }
        if (keyword == "*DATA") {
            Row(command);
        } else if (keyword == "*VERTICES") {
            Vertices(IntValue(command, 0), left);
        } else if (keyword == "*INDICES") {
            Indices(IntValue(command, 0), left);
        } else if (keyword == "*NORMALS") {
            SetMode(eMode::NORMALS);
        } else if (keyword == "*VERTEXCOLORS") {
            SetMode(eMode::COLOURS);
        } else if (keyword == "*UVS") {
            SetMode(eMode::UVS);
        } else if (keyword == "*CLUSTER") {
            Cluster(Text(command, 0));
        } else if (keyword == "*TEXTURE") {
            // Belongs to the current cluster, or to group 0 before the first "*CLUSTER". The mode
            // stays as it is, so rows after this line still go to the open section.
            if (cluster < MAX_CLUSTERS) {
                textureNames[cluster] = TextureName(Text(command, 0));
            }
        } else {
            // Any other keyword ends the open section, so rows that belong to an unknown one are
            // not taken for vertices or indices.
            SetMode(eMode::NONE);
        }
    }

    // The last mesh has no node line after it, so it is finished here.
    void End() {
        EndSection();
        FinishMesh();
    }
    bool WantsData() const { return mesh && mode != eMode::NONE; }
    // Whether every vertex and triangle count had its rows.
    bool Complete() const { return complete; }

private:
    // The mesh before has to be finished while node still points to its owner. The order in which
    // nodes are added here is the order the second pass counts on.
    void StartNode(const cString& keyword, const cString& name) {
        FinishMesh();
        node = NEW cBone();
        node->SetName(name);
        object.AddNode(node);
        mesh = nullptr;
        if (keyword == "*MESH") {
            mesh = NEW cSkin();
            node->AddModel(mesh);
        }
    }

    void SetMode(eMode value) {
        // Has to come before the change of mode: it compares the old section's rows with the old
        // section's count.
        EndSection();
        mode = value;
        row = 0;
    }

    // A counted section that ends before its rows were all given was cut short.
    void EndSection() {
        // A count of 4 vertices with 3 rows leaves row at 3 and marks the file incomplete. Rows
        // beyond the count do no harm; Row ignores them.
        if ((mode == eMode::VERTICES && row < vertexCount) || (mode == eMode::INDICES && row < triangles)) {
            complete = false;
        }
    }

    // Each row takes at least one byte, so a count beyond the bytes after its line, or beyond what
    // the counts before it left of the file, cannot be met; the section is refused.
    bool CountAllowed(int count, int left, const char* what) {
        SetMode(eMode::NONE);  // the section before ends here, against its own count
        // The budget is shared by all counts of the file. In a file of 1000 bytes a first count of
        // 600 leaves 400, so a later 450 is refused even when 500 bytes follow its line.
        if (count >= 0 && count <= left && count <= budget) {
            budget -= count;
            return true;
        }
        char text[256];
        FormatText(text, "Refused %s count %d of '", what, count);
        object.Log(cString(text) + node->GetName() + "'.", LOG_REFUSED);
        // The mode stays NONE, so the rows of a refused section are skipped. Loading goes on, but
        // Read will return false.
        complete = false;
        return false;
    }

    void Vertices(int count, int left) {
        if (!CountAllowed(count, left, "vertex")) {
            return;
        }
        const int before = mesh->GetVertexCount();
        mesh->SetUsedVertexCount(count, true);
        if (count > before) {
            // Rows missing from the count leave zeros.
            std::memset(mesh->GetVertexData() + before * mesh->GetStride(), 0,
                        static_cast<size_t>((count - before) * mesh->GetStride()));
        }
        // Set only once the count is accepted; it bounds the rows of all the vertex sections and
        // the indices in TriangleValid.
        vertexCount = count;
        SetMode(eMode::VERTICES);
    }

    void Indices(int count, int left) {
        if (!CountAllowed(count, left, "triangle")) {
            return;
        }
        triangles = count;
        indices.SetCount(count * 3);
        clusters.SetCount(count * 3);
        // A triangle whose row is missing stays 0, 0, 0, and all triangles start in cluster 0
        // until a cluster row claims them.
        for (int i = 0; i < count * 3; ++i) {
            indices[i] = 0;
            clusters[i] = 0;
        }
        haveIndices = true;
        cluster = 0;
        SetMode(eMode::INDICES);
    }

    void Cluster(const cString& name) {
        // Without an index list there is nothing to assign; past the last number nothing is kept.
        if (!haveIndices || cluster + 1 >= MAX_CLUSTERS) {
            SetMode(eMode::NONE);
            // MAX_CLUSTERS marks a cluster too many, so a "*TEXTURE" after it is dropped instead
            // of changing cluster 31. The triangles it lists stay where they were.
            if (haveIndices) {
                cluster = MAX_CLUSTERS;
            }
            return;
        }
        ++cluster;
        clusterNames[cluster] = name;
        SetMode(eMode::CLUSTER);
    }

    void Row(const cCommand& command) {
        // Rows carry no number of their own: their position after the section's keyword says which
        // vertex or triangle they describe.
        const int r = row;
        switch (mode) {
            case eMode::NONE:
            case eMode::DEFORMERS:
            case eMode::WEIGHTS:
                return;
            case eMode::VERTICES:
                if (r < vertexCount) {
                    // Negating x mirrors the model. The normals are negated in the same way, and
                    // the winding of the triangles is turned to match.
                    const float x = -Value(command, 0);
                    const float y = Value(command, 1);
                    const float z = Value(command, 2);
                    float* p = VertexFloats(*mesh, r, 0);
                    p[0] = x;
                    p[1] = y;
                    p[2] = z;
                    // Vertices start white, and a later colour section replaces that. Finish tints
                    // only what is still white.
                    const uint32_t white = 0xFFFFFFFFu;
                    std::memcpy(mesh->GetVertexData() + r * mesh->GetStride() + cSkin::COLOUR_OFFSET, &white,
                                4);
                    SourcePosition(r, x, y, z);
                }
                break;
            case eMode::NORMALS:
                if (r < vertexCount) {
                    const cVector n(-Value(command, 0), Value(command, 1), Value(command, 2));
                    float* p = VertexFloats(*mesh, r, cSkin::NORMAL_OFFSET);
                    p[0] = n.x;
                    p[1] = n.y;
                    p[2] = n.z;
                    // The skin keeps its own copy of the unposed normal next to the one in the
                    // vertex.
                    mesh->SetSourceNormal(r, n);
                }
                break;
            case eMode::COLOURS:
                if (r < vertexCount) {
                    const uint32_t red = static_cast<uint32_t>(IntValue(command, 0)) & 0xFF;
                    const uint32_t green = static_cast<uint32_t>(IntValue(command, 1)) & 0xFF;
                    const uint32_t blue = static_cast<uint32_t>(IntValue(command, 2)) & 0xFF;
                    const uint32_t alpha = static_cast<uint32_t>(IntValue(command, 3)) & 0xFF;
                    // Packed as A, R, G, B from the top: the row 255 128 0 255 gives 0xFFFF8000.
                    uint32_t colour = alpha << 24 | red << 16 | green << 8 | blue;
                    // A row of four zeros becomes opaque white. Black with any alpha above 0 stays
                    // black.
                    if (colour == 0) {
                        colour = 0xFFFFFFFFu;
                    }
                    std::memcpy(mesh->GetVertexData() + r * mesh->GetStride() + cSkin::COLOUR_OFFSET, &colour,
                                4);
                }
                break;
            case eMode::UVS:
                if (r < vertexCount) {
                    float* p = VertexFloats(*mesh, r, cSkin::UV_OFFSET);
                    p[0] = Value(command, 0);
                    // The file's v runs the other way: 0.25 becomes 0.75.
                    p[1] = 1.0f - Value(command, 1);
                }
                break;
            case eMode::INDICES:
                if (r < triangles) {
                    indices[r * 3] = IntValue(command, 0);
                    // The second and third corners change places, so 0 1 2 is stored as 0 2 1.
                    // This makes up for the mirrored x, which would otherwise turn each triangle's
                    // front to the back.
                    indices[r * 3 + 1] = IntValue(command, 2);
                    indices[r * 3 + 2] = IntValue(command, 1);
                }
                break;
            case eMode::CLUSTER: {
                // Cluster rows hold a triangle number, so here the row counter plays no part. A
                // number outside the list is ignored, and a triangle named twice goes to the later
                // cluster.
                const int t = IntValue(command, 0);
                if (t >= 0 && t < triangles) {
                    clusters[t * 3] = clusters[t * 3 + 1] = clusters[t * 3 + 2] = cluster;
                }
                break;
            }
        }
        ++row;
    }

    // The source vertex of row r, appended in row order; rows skipped leave zero positions.
    void SourcePosition(int r, float x, float y, float z) {
        while (mesh->GetSourceVertexCount() < r) {
            mesh->AddSourceVertex(0.0f, 0.0f, 0.0f);
        }
        // The usual case: rows come in order, so each one extends the list by one.
        if (mesh->GetSourceVertexCount() == r) {
            mesh->AddSourceVertex(x, y, z);
            return;
        }
        // The row already has a source vertex, as when a mesh has a second vertex section; only
        // its position is replaced.
        float* p = mesh->GetSourceVertex(r).position;
        p[0] = x;
        p[1] = y;
        p[2] = z;
    }

    // Tested when the mesh is finished, not when the row is read, so the index section may come
    // before the vertices. The upper limit keeps the cast to 16 bits exact.
    bool TriangleValid(int t) const {
        for (int k = 0; k < 3; ++k) {
            const int index = indices[t * 3 + k];
            if (index < 0 || index >= vertexCount || index > MAX_INDEX) {
                return false;
            }
        }
        return true;
    }

    // Turns the collected triangles into one index group per cluster that has any, then resets the
    // state for the next mesh. Without an open mesh it does nothing, so calling it for each node
    // line is fine.
    void FinishMesh() {
        if (!mesh) {
            return;
        }
        EndSection();
        // Rows that were missing get source vertices at the origin, so each vertex has one.
        while (mesh->GetSourceVertexCount() < vertexCount) {
            mesh->AddSourceVertex(0.0f, 0.0f, 0.0f);
        }
        cResourceManager* manager = gRenderer ? gRenderer->GetResourceManager() : nullptr;
        // Brings the mark for too many clusters back to the last real number, which keeps the loop
        // inside the name arrays.
        const int last = cluster < MAX_CLUSTERS ? cluster : MAX_CLUSTERS - 1;
        int g = 0;
        for (int c = 0; c <= last; ++c) {
            int count = 0;
            // Counts first, because the group has to be sized before it can be filled. The loop
            // below repeats the same test, so both must stay alike.
            for (int t = 0; t < triangles; ++t) {
                if (clusters[t * 3] == c && TriangleValid(t)) {
                    count += 3;
                }
            }
            mesh->SetUsedIndexCount(g, count, true);
            uint16_t* out = reinterpret_cast<uint16_t*>(mesh->GetIndexData(g));
            int n = 0;
            for (int t = 0; t < triangles; ++t) {
                if (clusters[t * 3] == c && TriangleValid(t)) {
                    for (int k = 0; k < 3; ++k) {
                        out[n++] = static_cast<uint16_t>(indices[t * 3 + k]);
                    }
                }
            }
            mesh->SetGroupName(g, c == 0 ? cString() : clusterNames[c]);
            if (manager && textureNames[c].GetLength() > 0) {
                if (cTexture* texture = manager->FindTexture(textureNames[c], true)) {
                    mesh->SetTexture(g, texture, 0);
                }
            }
            // An empty cluster does not use up its group; the next cluster fills it again. With
            // nothing in cluster 0 and two triangles in cluster 1, group 0 ends up with cluster
            // 1's name and 6 indices.
            if (count != 0) {
                ++g;
            }
        }
        indices.Free();
        clusters.Free();
        triangles = 0;
        haveIndices = false;
        cluster = 0;
        // Cleared so that the next mesh's rows and indices are not measured against this one's
        // count.
        vertexCount = 0;
        // Comes after the groups have their names and textures.
        node->RegisterMaterialProperties();
        mesh = nullptr;
    }

    cAnimatedObject& object;
    int budget;  // bytes of the file not yet claimed by a count
    bool complete = true;
    cBone* node = nullptr;
    cSkin* mesh = nullptr;
    eMode mode = eMode::NONE;
    int row = 0;
    int vertexCount = 0;
    int triangles = 0;
    bool haveIndices = false;
    cArray<int> indices;   // three per triangle, already wound (a, c, b)
    cArray<int> clusters;  // the cluster number of each index
    int cluster = 0;
    // Cluster and texture names by cluster number; kept for the whole load.
    cString clusterNames[MAX_CLUSTERS];
    cString textureNames[MAX_CLUSTERS];
};

// Reads the file again once all nodes exist, and resolves what goes by name: parents and
// deformers. It also adds the weights, which need the source vertices the first pass made and the
// deformers listed before them.
class cSecondPass {
public:
    explicit cSecondPass(cAnimatedObject& owner) : object(owner) {}

    void Line(const cCommand& command, int) {
        const cString& keyword = Keyword(command);
        if (IsNodeKeyword(keyword)) {
            // The nth node line names the nth node of the list: a name two nodes share finds each.
            node = object.GetNode(nodeIndex++);
            mesh = keyword == "*MESH" ? cAnimatedObject::GetSkin(node) : nullptr;
            if (mesh) {
                // Set here because the first pass has created all the mesh's groups by now.
                mesh->SetAllMaterials(cString("SYSTEM/blendedlighted"));
            }
            return;
        }
        if (!node) {
            return;
        }
        if (keyword == "*PARENT") {
            Attach(Text(command, 0));
            return;
        }
        if (!mesh) {
            return;
        }
        if (keyword == "*DATA") {
            Row(command);
        } else if (keyword == "*DEFORMERS") {
            mode = eMode::DEFORMERS;
            // Rows count from 0 in each section, so weight row n belongs to source vertex n.
            row = 0;
        } else if (keyword == "*WEIGHTS") {
            mode = eMode::WEIGHTS;
            row = 0;
        } else {
            mode = eMode::NONE;
        }
    }

    // Sorting waits until all nodes hang in the tree.
    void End() { cModelText::SortNodes(object); }
    // Only the two sections this pass reads count; rows of the geometry sections are of no use to
    // it.
    bool WantsData() const { return mesh && (mode == eMode::DEFORMERS || mode == eMode::WEIGHTS); }

private:
    void Attach(const cString& name) {
        // The key is set even when the parent is refused below. SortNodes orders by it: 0 for a
        // mesh, 1 for a bone.
        node->SetKey(mesh ? 0 : 1);
        cModule* parent = nullptr;
        if (name == "Scene_Root") {
            parent = &object;
        } else {
            parent = object.FindNode(name);
            if (!parent) {
                // The node stays in the node list but is not attached, and the load goes on.
                // Read's result does not change either, as it rests on the first pass and the line
                // end.
                object.Log(cString("Cannot find parent '") + name + "' of '" + node->GetName() + "'.",
                           LOG_REFUSED);
                return;
            }
        }
        // A node sits in one child list, and never below itself.
        if (node->GetParent() || parent == node || node->HasDescendant(parent)) {
            object.Log(cString("Refused parent '") + name + "' of '" + node->GetName() + "'.", LOG_REFUSED);
            return;
        }
        parent->AddChild(node);
    }

    void Row(const cCommand& command) {
        if (mode == eMode::DEFORMERS) {
            const cString name = Text(command, 0);
            cBone* bone = object.FindNode(name);
            // Added even when no bone was found: column i of a weight row belongs to deformer i,
            // so leaving one out would shift all the weights after it.
            mesh->AddDeformer(bone);
            if (bone) {
                mesh->EnableSkinning();
            } else {
                object.Log(cString("Cannot find deformer '") + name + "' of '" + node->GetName() + "'.",
                           LOG_REFUSED);
            }
        } else if (mode == eMode::WEIGHTS) {
            // Rows beyond the source vertices are ignored.
            if (row < mesh->GetSourceVertexCount()) {
                const int count = mesh->GetDeformerCount();
                for (int i = 0; i < count; ++i) {
                    mesh->AddBoneWeight(row, mesh->GetDeformer(i), Value(command, i));
                }
            }
        } else {
            return;
        }
        ++row;
    }

    cAnimatedObject& object;
    int nodeIndex = 0;
    cBone* node = nullptr;
    cSkin* mesh = nullptr;
    eMode mode = eMode::NONE;
    int row = 0;
};

// Each pass gets a reader of its own and so starts at the top of the file. End has to run after
// the last line, since no further line closes what is still open.
template <typename Pass>
void RunPass(Pass& pass, const uint8_t* data, int size) {
    cTextLineReader reader(data, size);
    cCommand command;
    while (reader.Next(command, pass)) {
        pass.Line(command, reader.GetLeft());
    }
    pass.End();
}

}  // namespace

// The first pass has to be complete before the second begins, because nodes are matched by their
// place in the list. False means that a count was refused or not met, or that the file does not
// end at a line end. What was built stays in the object either way.
bool cModelText::Read(cAnimatedObject& object, const uint8_t* data, int size) {
    if (!data || size < 0) {
        size = 0;
    }
    cFirstPass first(object, size);
    RunPass(first, data, size);
    cSecondPass second(object);
    RunPass(second, data, size);
    return first.Complete() && cTextLineReader::EndsAtLineEnd(data, size);
}

// The object's own list is sorted here and each child sorts the tree below it. Both the text load
// and the cache read end with this, which gives them the same order.
void cModelText::SortNodes(cAnimatedObject& object) {
    object.GetChildren().EnableKeyOrder();
    object.GetChildren().SortByKey();
    for (int i = 0; i < object.GetChildCount(); ++i) {
        object.GetChild(i)->SortTree();
    }
}

// Works in place on positions and colours, so it may run only once per load: a second call would
// scale the model again.
void cModelText::Finish(cAnimatedObject& object, float scale, uint32_t tint) {
    for (int i = 0; i < object.GetNodeCount(); ++i) {
        cBone* node = object.GetNode(i);
        cMatrix local = node->GetLocalMatrix();
        // The distance between nodes has to grow with the meshes, or the parts would no longer fit
        // together.
        local.SetTranslation(local.GetTranslation() * scale);
        node->SetLocalMatrix(local);
        cSkin* skin = cAnimatedObject::GetSkin(node);
        if (!skin) {
            continue;
        }
        for (int v = 0; v < skin->GetVertexCount(); ++v) {
            float* p = VertexFloats(*skin, v, 0);
            p[0] *= scale;
            p[1] *= scale;
            p[2] *= scale;
            uint8_t* colourBytes = skin->GetVertexData() + v * skin->GetStride() + cSkin::COLOUR_OFFSET;
            uint32_t colour;
            std::memcpy(&colour, colourBytes, 4);
            // Only pure white takes the tint, and the alpha is kept: 0x80FFFFFF with tint 0x336699
            // becomes 0x80336699. Other colours stay as the model has them.
            if ((colour & 0xFFFFFFu) == 0xFFFFFFu) {
                colour = (colour & 0xFF000000u) | (tint & 0xFFFFFFu);
                std::memcpy(colourBytes, &colour, 4);
            }
        }
        // The source positions are a second copy of the mesh that skinning starts from, so they
        // need the same scale as the vertices.
        if (skin->IsSkinned()) {
            for (int v = 0; v < skin->GetSourceVertexCount(); ++v) {
                float* p = skin->GetSourceVertex(v).position;
                p[0] *= scale;
                p[1] *= scale;
                p[2] *= scale;
            }
            // Stays hidden during the first UpdateTransform and is shown again before the second,
            // when the nodes already have their new transforms.
            skin->SetVisible(false);
        }
        // Comes after the colours and positions of this skin are final.
        skin->ExamineSurface();
    }
    cMatrix local = object.GetLocalMatrix();
    // Saved across the change of rotation, so the object stays where it was placed.
    const cVector translation = local.GetTranslation();
    // A quarter turn about x, applied once to the object, so the nodes and vertices below it keep
    // the model's own axes.
    local.SetRotationEuler(-HALF_PI, 0.0f, 0.0f);
    local.SetTranslation(translation);
    object.SetLocalMatrix(local);
    // The object is updated as if it had no parent above it.
    cMatrix identity;
    identity.SetIdentity();
    object.UpdateTransform(identity, false);
    for (int i = 0; i < object.GetNodeCount(); ++i) {
        if (cSkin* skin = cAnimatedObject::GetSkin(object.GetNode(i)); skin && skin->IsSkinned()) {
            skin->SetVisible(true);
        }
    }
    object.UpdateTransform(identity, false);
    object.Update(1.0f, 0.0f);
}
