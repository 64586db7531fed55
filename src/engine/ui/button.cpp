/*
 * Invokes onClick for a pointer click only while the button is interactable; otherwise the click
 * is dropped.
 */
#include "engine/ui/button.h"

#include "engine/reflection.h"

namespace engine {

void Button::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) onClick.Invoke();
}

void Button::Describe(TypeBuilder<Button>& t) {
    t.Inherit<Selectable>().Field("onClick", &Button::onClick);
}

}  // namespace engine
