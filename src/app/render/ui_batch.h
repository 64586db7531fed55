#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "app/render/gl_program.h"
#include "engine/ui/rect.h"

namespace app {

// Screen-space triangles for the widgets and the ad overlays, in pixels with the origin at the
// top-left (as the UI lays them out), drawn in the order they were added. Each run of triangles
// samples one texture (a picture, or a font atlas with coverage in its red channel) or none. The
// frame's vertices go up in one upload: refilling a buffer between draws makes a software
// renderer wait for the draws before it.
class UiBatch {
  public:
    struct Vertex {
        glm::vec2 position;
        glm::vec2 uv;
        glm::vec4 color;
    };
    enum class Sampling { Plain, Rgba, Coverage };  // Plain: no texture

    bool Init();
    // Starts a frame for a framebuffer of this size.
    void Begin(int width, int height);
    // Later triangles sample this texture.
    void SetTexture(GLuint texture, Sampling sampling);
    // A rectangle in one colour, or one tinting the current texture over `uv`.
    void Rect(const engine::Rect& r, const glm::vec4& color);
    void TexturedRect(const engine::Rect& r, const engine::Rect& uv, const glm::vec4& color);
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c);
    // Draws what is queued: one upload, then a draw per run of one texture.
    void Flush();

  private:
    struct Run {
        GLuint texture;
        Sampling sampling;
        size_t first;  // vertex index
    };

    GlProgram program_;
    GlProgram plain_;
    StreamBuffer buffer_;
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    int width_ = 1, height_ = 1;
};

// A texture from RGBA pixels (rows top to bottom), linear filtering, clamped.
GLuint MakeTexture(int width, int height, const void* rgba);
// A texture holding one coverage byte per pixel.
GLuint MakeCoverageTexture(int width, int height, const void* alpha);

}  // namespace app
