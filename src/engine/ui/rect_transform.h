#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas;
template <class T>
class TypeBuilder;

// The layout rectangle of a widget inside its parent's rectangle, in canvas units (y up):
//  - anchorMin / anchorMax: corners of the anchor box, as fractions of the parent's rectangle;
//  - sizeDelta: what the rectangle adds to the anchor box's size (its size when the anchors meet);
//  - pivot: the point of the rectangle, as a fraction of its size, that anchoredPosition places;
//  - anchoredPosition: the pivot's offset from the anchor box's own pivot point.
// The object's local scale (x and y) scales the rectangle about its pivot, children included.
// Rotation and the transform's position play no part in widget layout.
class RectTransform : public Component {
  public:
    // Where an object's rectangle lies. `rect` is in the object's own unscaled coordinates (those
    // of its parent's rectangle); `scale` and `offset` map them to canvas units, and the canvas
    // maps its units to screen pixels.
    struct Frame {
        Rect rect;
        glm::vec2 scale{1.f};
        glm::vec2 offset{0.f};
        float pixelsPerUnit = 1.f;
        float screenHeight = 0.f;

        Rect CanvasRect() const;
        Rect ScreenRect() const;
        glm::vec2 ScreenToCanvas(const glm::vec2& screenPoint) const;
        glm::vec2 CanvasToScreen(const glm::vec2& canvasPoint) const;
    };

    const glm::vec2& anchorMin() const { return anchorMin_; }
    void setAnchorMin(const glm::vec2& v) { anchorMin_ = v; }
    const glm::vec2& anchorMax() const { return anchorMax_; }
    void setAnchorMax(const glm::vec2& v) { anchorMax_ = v; }
    const glm::vec2& pivot() const { return pivot_; }
    void setPivot(const glm::vec2& v) { pivot_ = v; }
    const glm::vec2& anchoredPosition() const { return anchoredPosition_; }
    void setAnchoredPosition(const glm::vec2& v) { anchoredPosition_ = v; }
    const glm::vec2& sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(const glm::vec2& v) { sizeDelta_ = v; }

    // Design-time wiring of single coordinates.
    void SetAnchoredPositionX(float x) { anchoredPosition_.x = x; }
    void SetAnchoredPositionY(float y) { anchoredPosition_.y = y; }

    // Computed through the parents up to the outermost canvas (or the screen when there is none).
    Frame ComputeFrame() const { return FrameOf(gameObject()); }
    Rect CanvasRect() const { return ComputeFrame().CanvasRect(); }
    Rect ScreenRect() const { return ComputeFrame().ScreenRect(); }

    static Frame FrameOf(const GameObject& object);
    // The frame of a canvas: the whole screen.
    static Frame RootFrame(const Canvas& canvas);
    // The frame of `child` inside its parent's frame. An object without a RectTransform fills its
    // parent's rectangle.
    static Frame ChildFrame(const Frame& parent, const GameObject& child);

    static void Describe(TypeBuilder<RectTransform>& t);

  private:
    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 anchoredPosition_{0.f};
    glm::vec2 sizeDelta_{100.f};
};

}  // namespace engine
