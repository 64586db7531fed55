#pragma once

#include "engine/object.h"
#include "engine/ui/selectable.h"
#include "engine/wired_event.h"

namespace engine {

class RectTransform;
template <class T>
class TypeBuilder;

// A value between `minValue` and `maxValue` (rounded when `wholeNumbers`), set by pressing and
// dragging along its rectangle while interactable. Each change of the value raises
// `onValueChanged` with the new value (a float) as the event's argument. The optional fill and
// handle rectangles are re-anchored to show the value.
class Slider : public Selectable {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    WiredEvent onValueChanged;

    // The value within the range (content may hold anything).
    float value() const { return Constrain(value_); }
    // Raises onValueChanged when the value changes. Changing the range or the rounding may move
    // the value, which raises it too.
    void setValue(float value) { Apply(value, this->value(), true); }
    void SetValueWithoutNotify(float value) { Apply(value, this->value(), false); }
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;

    float minValue() const { return minValue_; }
    void setMinValue(float v);
    float maxValue() const { return maxValue_; }
    void setMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void setWholeNumbers(bool whole);
    Direction direction() const { return direction_; }
    void setDirection(Direction d);
    const Ref<RectTransform>& fillRect() const { return fillRect_; }
    void setFillRect(Ref<RectTransform> r);
    const Ref<RectTransform>& handleRect() const { return handleRect_; }
    void setHandleRect(Ref<RectTransform> r);

    void OnEnable() override { UpdateVisuals(); }
    void OnPointerDown(const PointerEvent& e) override { SetFromPointer(e); }
    void OnPointerDrag(const PointerEvent& e) override { SetFromPointer(e); }

    static void Describe(TypeBuilder<Slider>& t);

  private:
    float Constrain(float v) const;
    // Stores a value kept within the range (also after the range or the rounding changed) and
    // tells the listeners if it moved from `before`.
    void Apply(float value, float before, bool notify);
    void SetFromPointer(const PointerEvent& e);
    void UpdateVisuals();

    float minValue_ = 0.f;
    float maxValue_ = 1.f;
    bool wholeNumbers_ = false;
    float value_ = 0.f;
    Direction direction_ = Direction::LeftToRight;
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
};

}  // namespace engine
