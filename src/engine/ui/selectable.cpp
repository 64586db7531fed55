/*
 * Combines the widget's own flag, its active state and its widget groups into one answer, worked
 * out afresh at each call.
 */
#include "engine/ui/selectable.h"

#include "engine/reflection.h"
#include "engine/ui/widget_group.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && WidgetGroup::InteractableOf(gameObject());
}

void Selectable::Describe(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable_)
        .Op("SetInteractable", &Selectable::setInteractable);
}

}  // namespace engine
