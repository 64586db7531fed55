#pragma once

#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "app/render/font.h"
#include "app/render/ui_batch.h"
#include "engine/ui/rect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
class GameObject;
class Image;
class World;
}  // namespace engine

namespace app {

// The outline of a radial fill of `r` (any y direction) from `startDegrees` over `sweepDegrees`
// (counter-clockwise positive, in the same space): points on the rectangle's border, corners
// included, that a fan from the centre fills. Empty for no sweep.
std::vector<glm::vec2> RadialOutline(const engine::Rect& r, float startDegrees, float sweepDegrees);

// Draws the widgets of the enabled canvases in their draw order: images (colours, pictures and
// their fills) and labels, scaled from each canvas's reference resolution to the window.
class UiRenderer {
  public:
    // False after an error line when the shader does not build. A missing font leaves labels
    // blank after its error line.
    bool Init(const std::string& fontPath);
    void Begin(int width, int height) { batch_.Begin(width, height); }
    void DrawWidgets(engine::World& world);
    void Flush() { batch_.Flush(); }

    // For overlays drawn on top: a plain rectangle and a label, in screen pixels.
    void Rect(const engine::Rect& r, const glm::vec4& color) { batch_.Rect(r, color); }
    void Label(const std::string& text, const engine::Rect& box, engine::Text::Alignment alignment,
               float pixelSize, const glm::vec4& color);

  private:
    struct Texture {
        GLuint texture = 0;  // 0: could not be loaded (warned once)
        float aspect = 1.f;
    };

    void DrawObject(const engine::GameObject& object, const engine::RectTransform::Frame& frame);
    void DrawImage(const engine::Image& image, const engine::RectTransform::Frame& frame);
    const Texture& TextureFor(const std::string& path);

    UiBatch batch_;
    Font font_;
    std::map<std::string, Texture> pictures_;
};

}  // namespace app
