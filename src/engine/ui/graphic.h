#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"

namespace engine {

template <class T>
class TypeBuilder;

// A drawn widget (a text or an image): its colour and whether pointers hit it. Pointers find the
// top-most raycast target under them; the pointer handlers on it or its nearest ancestor take the
// event.
class Graphic : public Component {
  public:
    const glm::vec4& color() const { return color_; }
    void setColor(const glm::vec4& color) { color_ = color; }
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool target) { raycastTarget_ = target; }

    // The colour as drawn: greyed on a button that cannot be pressed, its alpha times the opacity
    // of the widget groups above.
    glm::vec4 DrawColor() const;

    static void Describe(TypeBuilder<Graphic>& t);

  protected:
    explicit Graphic(bool raycastTarget) : raycastTarget_(raycastTarget) {}

  private:
    glm::vec4 color_{1.f};
    bool raycastTarget_;
};

}  // namespace engine
