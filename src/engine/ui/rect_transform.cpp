/*
 * Works out where a widget's rectangle lies by walking down through its ancestors. FrameOf starts
 * from the outermost canvas, or from the bare screen, and applies ChildFrame once per level, each
 * step building on the frame before it. The resulting Frame carries the scale, offset and pixel
 * ratio that turn its rectangle into canvas units or screen pixels. Nothing is cached, so a frame
 * goes stale once an ancestor's layout changes.
 */
#include "engine/ui/rect_transform.h"

#include <vector>

#include "engine/app.h"
#include "engine/reflection.h"
#include "engine/ui/canvas.h"

namespace engine {

Rect RectTransform::Frame::CanvasRect() const {
    // A negative scale swaps the corners, so they are put back in order.
    return Rect::FromCorners(offset + scale * rect.min, offset + scale * rect.max);
}

Rect RectTransform::Frame::ScreenRect() const {
    const Rect units = CanvasRect();
    return Rect::FromCorners(CanvasToScreen(units.min), CanvasToScreen(units.max));
}

// Flips y and undoes the canvas scale: with screenHeight 600 and pixelsPerUnit 2, pixel (100, 500)
// becomes (50, 50).
glm::vec2 RectTransform::Frame::ScreenToCanvas(const glm::vec2& p) const {
    return glm::vec2(p.x, screenHeight - p.y) / pixelsPerUnit;
}

glm::vec2 RectTransform::Frame::CanvasToScreen(const glm::vec2& p) const {
    return {p.x * pixelsPerUnit, screenHeight - p.y * pixelsPerUnit};
}

RectTransform::Frame RectTransform::RootFrame(const Canvas& canvas) {
    Frame f;
    f.rect = {glm::vec2(0.f), canvas.size()};
    f.pixelsPerUnit = canvas.scaleFactor();
    f.screenHeight = static_cast<float>(App::Get().screenHeight());
    return f;
}

RectTransform::Frame RectTransform::ChildFrame(const Frame& parent, const GameObject& child) {
    Frame f = parent;
    glm::vec2 pivotPoint = parent.rect.center();
    if (const auto* rt = child.GetComponent<RectTransform>()) {
        const glm::vec2 parentSize = parent.rect.size();
        const glm::vec2 anchorLow = parent.rect.min + rt->anchorMin_ * parentSize;
        const glm::vec2 anchorHigh = parent.rect.min + rt->anchorMax_ * parentSize;
        const glm::vec2 size = anchorHigh - anchorLow + rt->sizeDelta_;
        // In an 800 x 600 parent with default anchors and pivot, anchoredPosition (10, 0) puts the
        // pivot at (410, 300); a sizeDelta of 100 then spans x 360 to 460.
        pivotPoint = anchorLow + (anchorHigh - anchorLow) * rt->pivot_ + rt->anchoredPosition_;
        f.rect.min = pivotPoint - size * rt->pivot_;
        f.rect.max = f.rect.min + size;
    }
    // Scaling about the pivot: canvas = offset + scale * (pivot + s * (p - pivot)).
    const glm::vec2 s(child.transform().localScale());
    // Keeps the pivot fixed: for pivot x 410 and s = 2 under an unscaled parent, offset is -410,
    // so x 360 to 460 maps to 310 to 510, still centred on 410.
    f.offset = parent.offset + parent.scale * pivotPoint * (1.f - s);
    f.scale = parent.scale * s;
    return f;
}

RectTransform::Frame RectTransform::FrameOf(const GameObject& object) {
    std::vector<const GameObject*> chain;  // object first, root last
    size_t canvasAt = SIZE_MAX;
    for (const GameObject* o = &object; o; o = o->parent()) {
        // Overwritten on the way up, so the outermost canvas wins.
        if (o->GetComponent<Canvas>()) canvasAt = chain.size();
        chain.push_back(o);
    }
    Frame f;
    size_t next = chain.size();  // the first object below the frame's origin
    if (canvasAt != SIZE_MAX) {
        f = RootFrame(*chain[canvasAt]->GetComponent<Canvas>());
        // The loop below decrements first, so the canvas object itself is skipped and its own
        // transform has no effect.
        next = canvasAt;
    } else {
        // Outside any canvas: the screen itself, one unit per pixel.
        const App& app = App::Get();
        f.rect = {glm::vec2(0.f), glm::vec2(app.screenWidth(), app.screenHeight())};
        f.screenHeight = static_cast<float>(app.screenHeight());
    }
    while (next-- > 0)
        f = ChildFrame(f, *chain[next]);
    return f;
}

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_)
        .Field("sizeDelta", &RectTransform::sizeDelta_)
        .Op("SetAnchoredPositionX", &RectTransform::SetAnchoredPositionX)
        .Op("SetAnchoredPositionY", &RectTransform::SetAnchoredPositionY);
}

}  // namespace engine
