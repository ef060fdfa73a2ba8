// ModelFiles: a small text model for the cache and loading tests, with the cases that a cache has
// to carry over: a mesh before the bones in the file, siblings of one name, an empty cluster
// between two named ones, vertex colours, a texture path, blended weights and a deformer no node
// has.
#pragma once

#include <string>
#include <vector>

inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

inline const std::string& SmallModelText() {
    static const std::string text = JoinLines({
        "*MESH Body",
        "*PARENT Scene_Root",
        "*VERTICES 4",
        "1 0 0",
        "0 1 0",
        "0 0 1",
        "2 2 2",
        "*NORMALS",
        "0 0 1",
        "0 1 0",
        "1 0 0",
        "0 0 -1",
        "*VERTEXCOLORS",
        "0 0 0 0",
        "255 0 0 255",
        "10 20 30 40",
        "*UVS",
        "0.25 0.25",
        "1 0",
        "*INDICES 4",
        "0 1 2",
        "1 2 3",
        "0 2 3",
        "0 1 3",
        "*CLUSTER Leaf",
        "0",
        "1",
        "*CLUSTER Empty",
        "*CLUSTER Stem",
        "2",
        "3",
        "*TEXTURE C:\\art\\leaf_0001.tga",
        "*DEFORMERS",
        "Root",
        "N",
        "Ghost",
        "*WEIGHTS",
        "1 0 0",
        "0.5 0.5 0",
        "0.25 0.75",
        "0 1 0",
        "*ROOT Root",
        "*NEUTRALPOS 1 2 3",
        "*NEUTRALROT 10 20 30",
        "*PARENT Scene_Root",
        "*BONE N",
        "*NEUTRALPOS 0 1 0",
        "*PARENT Root",
        "*BONE N",
        "*NEUTRALROT 0 90 0",
        "*PARENT Root",
    });
    return text;
}
