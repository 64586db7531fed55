#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "app/desktop/gl_program.h"
#include "engine/ui/rect.h"

namespace app {

// Screen-space triangles for the widgets and the ad overlays, in pixels with the origin at the
// top-left (as the UI lays them out), drawn in the order they were added. Each run of triangles
// samples one texture: a picture (RGBA) or a font atlas (coverage in its red channel).
class UiBatch {
  public:
    struct Vertex {
        glm::vec2 position;
        glm::vec2 uv;
        glm::vec4 color;
    };
    enum class Sampling { Rgba, Coverage };

    bool Init();
    // Starts a frame for a framebuffer of this size.
    void Begin(int width, int height);
    void SetTexture(GLuint texture, Sampling sampling);
    // A rectangle in one colour (with no picture) or tinting the current texture over `uv`.
    void Rect(const engine::Rect& r, const glm::vec4& color);
    void TexturedRect(const engine::Rect& r, const engine::Rect& uv, const glm::vec4& color);
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c);
    // Draws what is queued.
    void Flush();

    // A 1x1 white texture, for plain colours.
    GLuint white() const { return white_; }

  private:
    GlProgram program_;
    StreamBuffer buffer_;
    std::vector<Vertex> vertices_;
    GLuint white_ = 0;
    GLuint texture_ = 0;
    Sampling sampling_ = Sampling::Rgba;
    int width_ = 1, height_ = 1;
};

// A texture from RGBA pixels (rows top to bottom), linear filtering, clamped.
GLuint MakeTexture(int width, int height, const void* rgba);
// A texture holding one coverage byte per pixel.
GLuint MakeCoverageTexture(int width, int height, const void* alpha);

}  // namespace app
