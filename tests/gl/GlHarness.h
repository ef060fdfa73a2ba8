// GlHarness: a GL 3.3 core context on SDL's offscreen driver (Mesa's llvmpipe) with a small target,
// for drawing through the fixed-function stages without a device: it streams vertices of a vertex
// format to the attribute locations the generated shaders read, makes textures and reads pixels
// back top row first (the generated shaders flip y as the device's target does).
#pragma once

#include <SDL2/SDL.h>
// Must stand before the GL header: it makes glcorearb.h declare the functions themselves, so the
// calls below link directly instead of going through loaded pointers.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/GfxTypes.h"
#include "platform/GlFixedFunction.h"
#include "platform/GlShaderGenerator.h"

// Check IsReady before any GL method, since the constructor gives up at the first failure and
// leaves the reason in GetError. The framebuffer and vertex array it binds stay bound, so Clear,
// Draw and the pixel reads work on the same target without binding it again.
class GlHarness {
public:
    // Opens the context and a width x height RGBA8 target with a depth buffer; IsReady tells.
    GlHarness(int width, int height) : width(width), height(height) {
        // Set before SDL_Init, which reads the driver choice. The last argument 0 keeps a value
        // already in the environment, so a run can pick another driver from outside.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        // SDL reads these attributes when it creates the window and context, so they must be set
        // first.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("gl", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // A failed window leaves the context null too, so one check covers both failures.
        context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
        if (context == nullptr) {
            error = SDL_GetError();
            return;
        }
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(2, renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  renderbuffers[1]);
        // On this path the context exists, so the destructor still frees the framebuffer and
        // renderbuffers. The names not yet generated are 0, which the glDelete calls ignore.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "incomplete framebuffer";
            return;
        }
        glViewport(0, 0, width, height);
        // A core profile cannot draw without a bound vertex array. This one also remembers the
        // attribute setup and the index buffer binding from one Draw to the next.
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        ready = true;
    }
    ~GlHarness() {
        // GL objects can be deleted only while their context lives, so they go first, then the
        // context, its window and SDL itself.
        if (context != nullptr) {
            for (GLuint texture : textures) {
                glDeleteTextures(1, &texture);
            }
            glDeleteBuffers(1, &vertexBuffer);
            glDeleteBuffers(1, &indexBuffer);
            glDeleteVertexArrays(1, &vertexArray);
            glDeleteRenderbuffers(2, renderbuffers);
            glDeleteFramebuffers(1, &framebuffer);
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }
    // A copy would delete the same GL names, context and window a second time.
    GlHarness(const GlHarness&) = delete;
    GlHarness& operator=(const GlHarness&) = delete;

    bool IsReady() const { return ready; }
    const std::string& GetError() const { return error; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

    void Clear(uint32_t argb) {
        // Unpacks ARGB into GL's R, G, B, A order: 0x11223344 clears to red 0x22, green 0x33, blue
        // 0x44, alpha 0x11.
        glClearColor(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                     float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // A texture of ARGB texels, rows top first, bound to the unit of a stage.
    GLuint MakeTexture(int w, int h, const std::vector<uint32_t>& argb, bool linear, bool wrap) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glActiveTexture(GL_TEXTURE0 + SCRATCH_UNIT);  // the stages' bindings stay
        glBindTexture(GL_TEXTURE_2D, texture);
        // BGRA with the REV type reads each texel as one 0xAARRGGBB word, so 0xFFFF0000 is red.
        // The vector must hold w x h texels; its first row lands at t = 0.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
        // The minifying filter must be one without mipmaps: GL's default expects a full chain, and
        // this texture with its single level would count as incomplete.
        GLint filter = linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        GLint address = wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, address);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, address);
        glActiveTexture(GL_TEXTURE0);
        // The harness owns the texture and deletes it in the destructor. The caller passes the
        // returned name to BindTexture to put it on a stage.
        textures.push_back(texture);
        return texture;
    }
    static void BindTexture(int stage, GLuint texture) {
        glActiveTexture(GLenum(GL_TEXTURE0 + stage));
        glBindTexture(GL_TEXTURE_2D, texture);
        glActiveTexture(GL_TEXTURE0);
    }

    // Vertices laid out as the format says; a triangle list of 16-bit indices. False when the
    // fixed-function stages refused to draw.
    bool Draw(plat::GlFixedFunction& fixed, const void* vertices, uint32_t vertexCount,
              const std::vector<uint16_t>& indices) {
        uint32_t fvf = fixed.GetState().fvf;
        uint32_t stride = plat::GfxVertexStride(fvf);
        // Runs before the uploads, so a refusal leaves the buffers and attributes of the previous
        // draw untouched.
        if (!fixed.Apply(uint32_t(width), uint32_t(height))) {
            return false;
        }
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        // Copies the vertices into a fresh store, so the caller's array need only live until Draw
        // returns.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * stride), vertices, GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STREAM_DRAW);
        using G = plat::GlShaderGenerator;
        // Grows with each attribute present, so the calls below must follow the order of the
        // fields in the vertex. With all four the offsets are 0, 12, 24 and 28, 36 bytes in total;
        // without a normal the colour moves to 12.
        size_t offset = 0;
        auto attribute = [&](unsigned location, bool present, GLint size, GLenum type, bool normalised,
                             size_t bytes) {
            if (!present) {
                // The vertex array keeps enabled attributes between draws. One left on from an
                // earlier format would read this buffer with the old stride and offset.
                glDisableVertexAttribArray(location);
                return;
            }
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, size, type, normalised ? GL_TRUE : GL_FALSE, GLsizei(stride),
                                  reinterpret_cast<const void*>(offset));
            offset += bytes;
        };
        attribute(G::ATTRIB_POSITION, true, 3, GL_FLOAT, false, 12);
        attribute(G::ATTRIB_NORMAL, (fvf & plat::GFX_FVF_NORMAL) != 0, 3, GL_FLOAT, false, 12);
        // GL_BGRA in place of a size swaps the bytes of a little-endian ARGB word, stored B, G, R,
        // A, into RGBA for the shader. GL accepts it only with normalised values.
        attribute(G::ATTRIB_DIFFUSE, (fvf & plat::GFX_FVF_DIFFUSE) != 0, GL_BGRA, GL_UNSIGNED_BYTE, true, 4);
        attribute(G::ATTRIB_TEXCOORD, (fvf & plat::GFX_FVF_TEX1) != 0, 2, GL_FLOAT, false, 8);
        // The null pointer is an offset of 0 into the bound index buffer.
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        return true;
    }

    // R, G, B, A of a pixel, row 0 at the top.
    std::vector<uint8_t> Pixel(int x, int y) const {
        std::vector<uint8_t> rgba(4);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
    std::vector<uint8_t> ReadAll() const {
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        // An RGBA row is a multiple of 4 bytes, so GL's default pack alignment adds no padding.
        // Pixel (x, y) starts at (y x width + x) x 4: in an 8 x 8 target, (4, 4) is at byte 144.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

private:
    // The last of the 16 fragment texture units that GL 3.3 guarantees. A texture bound to stage
    // 15 would be displaced by the next MakeTexture.
    static constexpr GLenum SCRATCH_UNIT = 15;

    int width, height;
    bool ready = false;
    std::string error;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0, renderbuffers[2] = {}, vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    std::vector<GLuint> textures;
};
