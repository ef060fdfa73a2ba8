// ModelDump: one line per fact, indented under its node, in a fixed order.
#include "ModelDump.h"

#include "AppendFormat.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "render/cTexture.h"
#include "scene/cAnimatedObject.h"
#include "scene/cBone.h"
#include "scene/cSkin.h"

namespace {

// Writes a loaded model as text that can be compared between runs. DumpModel prints the object,
// then walks the nodes by index, giving each its place in the tree and its matrices, and hands
// those with a skin to Mesh. Pointers to modules pass through Place, which turns them into
// "object" or a node index, so no address reaches the output. Every float goes through DumpFloat,
// and everything is appended to one string.
void Floats(std::string& out, const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        out += ' ';
        DumpFloat(values[i], out);
    }
}

int IndexOf(const cAnimatedObject& object, const cModule* module) {
    for (int i = 0; i < object.GetNodeCount(); ++i) {
        if (object.GetNode(i) == module) {
            return i;
        }
    }
    // Place turns this into "other", so a module that is not a node of the object is still
    // reported.
    return -1;
}

// Where a module hangs: "object", "node <i>", "none", or "other" for a body outside the model.
std::string Place(const cAnimatedObject& object, const cModule* module) {
    if (!module) {
        return "none";
    }
    // The object itself is tested before the search, which looks only at its nodes.
    if (module == &object) {
        return "object";
    }
    const int i = IndexOf(object, module);
    return i >= 0 ? "node " + std::to_string(i) : "other";
}

// The child list in name order and, when the list keeps one, in key order (bones before meshes).
void Children(const cAnimatedObject& object, cModule& module, std::string& out) {
    out += "children";
    for (int i = 0; i < module.GetChildCount(); ++i) {
        out += ' ' + Place(object, module.GetChild(i));
    }
    // The second list is left out when the key order is not in use, so its presence in the dump is
    // itself a fact about the list.
    if (module.GetChildren().IsKeyOrderInUse()) {
        out += " by key";
        for (int i = 0; i < module.GetChildCount(); ++i) {
            out += ' ' + Place(object, module.GetChildren().GetByKey(i));
        }
    }
    out += '\n';
}

void Mesh(const cAnimatedObject& object, cSkin& skin, std::string& out) {
    const int vertexCount = skin.GetVertexCount();
    AppendFormat(out, "  vertices %d\n", vertexCount);
    for (int v = 0; v < vertexCount; ++v) {
        // Vertices are interleaved raw bytes, one stride apart, with the position at offset 0. The
        // fields are copied out with memcpy, which needs no alignment and breaks no aliasing rule.
        const uint8_t* vertex = skin.GetVertexData() + v * skin.GetStride();
        float position[3], normal[3], uv[2];
        uint32_t colour;
        std::memcpy(position, vertex, sizeof position);
        std::memcpy(normal, vertex + cSkin::NORMAL_OFFSET, sizeof normal);
        std::memcpy(&colour, vertex + cSkin::COLOUR_OFFSET, sizeof colour);
        std::memcpy(uv, vertex + cSkin::UV_OFFSET, sizeof uv);
        AppendFormat(out, "    %d p", v);
        Floats(out, position, 3);
        out += " n";
        Floats(out, normal, 3);
        // The colour is printed as one 32-bit number with leading zeros, so its digits follow the
        // value and not the order of the bytes in memory.
        AppendFormat(out, " c %08" PRIX32 " uv", colour);
        Floats(out, uv, 2);
        out += '\n';
    }
    AppendFormat(out, "  groups %d\n", skin.GetGroupCount());
    for (int g = 0; g < skin.GetGroupCount(); ++g) {
        const cTexture* texture = skin.GetTexture(g, 0);
        // A group without a texture prints an empty name.
        AppendFormat(out, "    group %d name \"%s\" texture \"%s\" indices %d\n", g,
                     skin.GetGroupName(g).GetText(), texture ? texture->GetName().GetText() : "",
                     skin.GetIndexCount(g));
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(skin.GetIndexData(g));
        for (int k = 0; k < skin.GetIndexCount(g); k += 3) {
            out += "     ";
            // The second bound matters when the count is not a multiple of three: 7 indices give
            // lines of 3, 3 and 1, without reading past the end.
            for (int j = k; j < k + 3 && j < skin.GetIndexCount(g); ++j) {
                AppendFormat(out, " %u", unsigned(indices[j]));
            }
            out += '\n';
        }
    }
    AppendFormat(out, "  skinned %d\n", skin.IsSkinned() ? 1 : 0);
    AppendFormat(out, "  deformers %d\n", skin.GetDeformerCount());
    for (int d = 0; d < skin.GetDeformerCount(); ++d) {
        cBone* bone = skin.GetDeformer(d);
        // A missing deformer keeps its line, with "none" and an empty name, so the numbers of
        // those after it do not shift.
        AppendFormat(out, "    %d %s \"%s\"\n", d, Place(object, bone).c_str(),
                     bone ? bone->GetName().GetText() : "");
    }
    // Source vertices matter only to a skinned mesh: the cache keeps them for no other.
    const int sourceCount = skin.IsSkinned() ? skin.GetSourceVertexCount() : 0;
    // An unskinned mesh prints "weights 0" and skips the loop, even if it holds source vertices.
    AppendFormat(out, "  weights %d\n", sourceCount);
    for (int v = 0; v < sourceCount; ++v) {
        const cSkinSourceVertex& source = skin.GetSourceVertex(v);
        AppendFormat(out, "    %d p", v);
        Floats(out, source.position, 3);
        out += " n";
        Floats(out, source.normal, 3);
        out += " w";
        for (const cSkinSourceVertex::cInfluence& influence : source.influences) {
            // Each influence is written as deformer:weight, such as 2:0.5, in its stored order.
            AppendFormat(out, " %d:", int(influence.deformer));
            DumpFloat(influence.weight, out);
        }
        out += '\n';
    }
}

}  // namespace

void DumpFloat(float value, std::string& out) {
    char text[32];
    // Nine significant digits are enough to tell any two different floats apart and to read the
    // same one back; 0.1f prints as 0.100000001.
    std::snprintf(text, sizeof text, "%.9g", double(value));
    out += text;
}

void DumpModel(cAnimatedObject& object, std::string& out) {
    AppendFormat(out, "object \"%s\" saveable %d scale ", object.GetName().GetText(),
                 object.IsSaveable() ? 1 : 0);
    DumpFloat(object.GetScale(), out);
    out += "\n  local";
    Floats(out, object.GetLocalMatrix().m, 16);
    out += "\n  ";
    Children(object, object, out);
    AppendFormat(out, "nodes %d\n", object.GetNodeCount());
    for (int i = 0; i < object.GetNodeCount(); ++i) {
        cBone* node = object.GetNode(i);
        // A null skin marks a plain bone. The same pointer chooses the word in the node's line and
        // whether Mesh runs below.
        cSkin* skin = cAnimatedObject::GetSkin(node);
        AppendFormat(out, "node %d \"%s\" %s parent %s key %d\n", i, node->GetName().GetText(),
                     skin ? "mesh" : "bone", Place(object, node->GetParent()).c_str(), node->GetKey());
        out += "  ";
        Children(object, *node, out);
        out += "  local";
        Floats(out, node->GetLocalMatrix().m, 16);
        out += "\n  world";
        // World matrices are not computed here, so the caller must run the transform pass first if
        // they are to match the current pose, as DumpAnimation does.
        Floats(out, node->GetWorldMatrix().m, 16);
        out += "\n  bind";
        Floats(out, node->GetBindMatrix().m, 16);
        out += '\n';
        if (skin) {
            Mesh(object, *skin, out);
        }
    }
}
