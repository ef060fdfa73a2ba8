// Rig: modeltool's generated test model, in the file axes of the text formats. A root and two
// chained bones a unit apart up y; a 1 x 3 x 1 box standing on the root, skinned so that its
// weights blend across both joints; normals, vertex colours and uvs; two named clusters, the
// sides textured with a striped texture and the caps plain. Its animation bends both bones to and
// fro about z, keying every node, and loops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* RIG_MODEL = "test/rig";           // Models/test/rig.o3dt
constexpr const char* RIG_ANIMATION = "test/rig_bend";  // Models/test/rig_bend.oant
constexpr const char* RIG_TEXTURE = "rig_strip";        // Textures/rig_strip.otx
constexpr int RIG_TEXTURE_SIZE = 32;

std::string RigModelText();
std::string RigAnimationText();
// The texture's texels, BGRA, top row first: bands across v.
std::vector<uint8_t> RigTexture();
