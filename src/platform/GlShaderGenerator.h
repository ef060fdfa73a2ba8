// GlShaderGenerator: the GLSL 3.30 vertex and fragment shaders that reproduce the fixed-function
// stages for one state key. Lighting is computed per vertex in camera space and the colours are
// interpolated; the texture stages, the specular sum, fog and the alpha test run per pixel.
//
// The vertex shader takes its inputs at fixed locations and ends with the device's clip
// conventions: clip depth 0..w becomes GL's -w..w, y is flipped (the target is stored top row
// first) and the half-pixel offset moves pixel centres onto integer coordinates.
#pragma once

#include <string>

#include "platform/GlStateKey.h"

namespace plat {

class GlShaderGenerator {
public:
    // Vertex attribute locations; a key's shader declares only the inputs it reads.
    static constexpr unsigned ATTRIB_POSITION = 0;  // 3 floats
    static constexpr unsigned ATTRIB_DIFFUSE = 1;   // 4 bytes B, G, R, A, normalised (GL_BGRA)
    static constexpr unsigned ATTRIB_TEXCOORD = 2;  // 2 floats
    static constexpr unsigned ATTRIB_NORMAL = 3;    // 3 floats

    // Texture stage s samples texture unit s through the sampler uniform "uTexture<s>".
    static std::string VertexShader(const GlStateKey& key);
    static std::string FragmentShader(const GlStateKey& key);
};

}  // namespace plat
