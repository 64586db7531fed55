/*
 * Tracks pressed pointers by id, so several fingers can hold at once and each raises its own
 * events.
 */
#include "engine/ui/hold_area.h"

#include <algorithm>

#include "engine/reflection.h"
#include "engine/ui/widget_group.h"

namespace engine {

void HoldArea::OnPointerDown(const PointerEvent& e) {
    if (!WidgetGroup::InteractableOf(gameObject())) return;
    pressed_.push_back(e.pointerId);
    onPointerDown.Invoke();
}

void HoldArea::OnPointerUp(const PointerEvent& e) {
    const auto it = std::find(pressed_.begin(), pressed_.end(), e.pointerId);
    // An unknown id means the press was refused or cleared by disabling, so no release is raised
    // for it.
    if (it == pressed_.end()) return;
    pressed_.erase(it);
    onPointerUp.Invoke();
}

void HoldArea::Describe(TypeBuilder<HoldArea>& t) {
    t.Field("onPointerDown", &HoldArea::onPointerDown).Field("onPointerUp", &HoldArea::onPointerUp);
}

}  // namespace engine
