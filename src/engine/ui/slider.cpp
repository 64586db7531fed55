/*
 * Keeps a slider's value inside its range and its fill and handle in step with it. Pointer input
 * becomes a fraction along the rectangle, then a value, and goes through setValue to Apply, which
 * the range and rounding setters use too. Apply stores the constrained value, re-anchors the
 * visuals and then raises the event if the value moved. Changes of direction or of the linked
 * rectangles only redraw.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/reflection.h"
#include "engine/ui/rect_transform.h"

ENGINE_ENUM_NAMES(engine::Slider::Direction,
                  {"LeftToRight", engine::Slider::Direction::LeftToRight},
                  {"RightToLeft", engine::Slider::Direction::RightToLeft},
                  {"BottomToTop", engine::Slider::Direction::BottomToTop},
                  {"TopToBottom", engine::Slider::Direction::TopToBottom});

namespace engine {
namespace {

bool Horizontal(Slider::Direction d) {
    return d == Slider::Direction::LeftToRight || d == Slider::Direction::RightToLeft;
}

bool Reversed(Slider::Direction d) {
    return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom;
}

}  // namespace

// The limits may be given in either order. NaN has to be caught first because std::clamp would
// pass it through.
float Slider::Constrain(float v) const {
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers_ ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    // Avoids dividing by zero for an empty range. A descending range works: from 10 to 0, value
    // 2.5 gives -7.5 / -10 = 0.75.
    if (maxValue_ == minValue_) return 0.f;
    return std::clamp((value() - minValue_) / (maxValue_ - minValue_), 0.f, 1.f);
}

void Slider::Apply(float v, float before, bool notify) {
    value_ = Constrain(v);
    // Runs before the event, so listeners find the fill and handle already in place.
    UpdateVisuals();
    if (notify && value_ != before) onValueChanged.Invoke(value_);
}

void Slider::setMinValue(float v) {
    // Must be read under the old limit. With value 0.2 in 0 to 1, raising the minimum to 0.5 moves
    // the value to 0.5, and comparing with 0.2 raises the event.
    const float before = value();
    minValue_ = v;
    Apply(value_, before, true);
}

void Slider::setMaxValue(float v) {
    const float before = value();
    maxValue_ = v;
    Apply(value_, before, true);
}

void Slider::setWholeNumbers(bool whole) {
    const float before = value();
    wholeNumbers_ = whole;
    Apply(value_, before, true);
}

void Slider::setDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Slider::setFillRect(Ref<RectTransform> r) {
    fillRect_ = r;
    UpdateVisuals();
}

void Slider::setHandleRect(Ref<RectTransform> r) {
    handleRect_ = r;
    UpdateVisuals();
}

void Slider::SetFromPointer(const PointerEvent& e) {
    if (!IsInteractable()) return;
    const RectTransform::Frame frame = RectTransform::FrameOf(gameObject());
    const Rect r = frame.CanvasRect();
    const glm::vec2 p = frame.ScreenToCanvas(e.position);
    const int axis = Horizontal(direction_) ? 0 : 1;
    const float length = r.size()[axis];
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(length > 0.f)) return;
    // A drag past either end holds the end value. Right to left, a quarter of the way from the
    // left edge gives t = 0.75, which is 7.5 in a range of 0 to 10.
    float t = std::clamp((p[axis] - r.min[axis]) / length, 0.f, 1.f);
    if (Reversed(direction_)) t = 1.f - t;
    setValue(minValue_ + (maxValue_ - minValue_) * t);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const int axis = Horizontal(direction_) ? 0 : 1;
    // For t = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed, where the handle sits at
    // 0.75.
    const float low = Reversed(direction_) ? 1.f - t : 0.f;
    const float high = Reversed(direction_) ? 1.f : t;
    const float at = Reversed(direction_) ? 1.f - t : t;
    if (RectTransform* fill = fillRect_.get()) {
        glm::vec2 lo(0.f), hi(1.f);
        lo[axis] = low;
        hi[axis] = high;
        fill->setAnchorMin(lo);
        fill->setAnchorMax(hi);
    }
    if (RectTransform* handle = handleRect_.get()) {
        // Both anchors meet on the slider's axis, so the handle's sizeDelta alone sets its length
        // there; across it, the handle stretches over its parent.
        glm::vec2 lo(0.f), hi(1.f);
        lo[axis] = at;
        hi[axis] = at;
        handle->setAnchorMin(lo);
        handle->setAnchorMax(hi);
    }
}

void Slider::Describe(TypeBuilder<Slider>& t) {
    t.Inherit<Selectable>()
        .Field("minValue", &Slider::minValue_)
        .Field("maxValue", &Slider::maxValue_)
        .Field("wholeNumbers", &Slider::wholeNumbers_)
        .Field("value", &Slider::value_)
        .Field("direction", &Slider::direction_)
        .Field("fillRect", &Slider::fillRect_)
        .Field("handleRect", &Slider::handleRect_)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Op("SetValue", &Slider::setValue)
        .Op("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

}  // namespace engine
