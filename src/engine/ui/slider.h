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
    // Raises onValueChanged when the value changes.
    void setValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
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
    void Set(float value, bool notify);
    // Keeps the value valid after the range or rounding changed, telling listeners if it moved.
    void Revalidate();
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
