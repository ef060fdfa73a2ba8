// cModelText: the text model reader (".o3dt"). Two passes over the bytes of the file: the first
// builds the nodes, their meshes and index groups, the second attaches the nodes and binds the
// skins to their deformer bones. Finish then scales, tints and poses the loaded object.
#pragma once

#include <cstdint>

class cAnimatedObject;

class cModelText {
public:
    // Builds the nodes of the text model held in data into the object's node list and tree. False
    // when the text was cut short (a vertex or triangle count without its rows, a count the file's
    // bytes cannot hold, or a last line without its CR LF): what there is still loads, but it is
    // no model to convert.
    static bool Read(cAnimatedObject& object, const uint8_t* data, int size);
    // Orders every child list of the model by key, bone nodes (key 1) before mesh nodes (key 0).
    static void SortNodes(cAnimatedObject& object);
    // Scales and tints every node, turns the object into the engine's axes and runs the first
    // transform passes and update, so that bones hold their bind matrices and skins their pose.
    static void Finish(cAnimatedObject& object, float scale, uint32_t tint);
};
