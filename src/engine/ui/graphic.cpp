#include "engine/ui/graphic.h"

#include "engine/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/widget_group.h"

namespace engine {

glm::vec4 Graphic::DrawColor() const {
    glm::vec4 c = color_;
    // A button that cannot be pressed now (a refused consent, a spent revive) is drawn greyed and
    // half transparent, so the player sees why a tap does nothing.
    if (const Button* button = gameObject().GetComponent<Button>();
        button && !button->IsInteractable()) {
        c *= glm::vec4(0.78f, 0.78f, 0.78f, 0.5f);
    }
    c.a *= WidgetGroup::AlphaOf(gameObject());
    return c;
}

void Graphic::Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color_)
        .Field("raycastTarget", &Graphic::raycastTarget_)
        .Op("SetRaycastTarget", &Graphic::setRaycastTarget);
}

}  // namespace engine
