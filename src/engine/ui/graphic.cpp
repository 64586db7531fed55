#include "engine/ui/graphic.h"

#include "engine/reflection.h"
#include "engine/ui/widget_group.h"

namespace engine {

glm::vec4 Graphic::DrawColor() const {
    glm::vec4 c = color_;
    c.a *= WidgetGroup::AlphaOf(gameObject());
    return c;
}

void Graphic::Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color_)
        .Field("raycastTarget", &Graphic::raycastTarget_)
        .Op("SetRaycastTarget", &Graphic::setRaycastTarget);
}

}  // namespace engine
