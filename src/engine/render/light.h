#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"

namespace engine {

template <class T>
class TypeBuilder;

// A light for the front-end's shading. Directional: it shines along its object's forward axis
// from infinitely far away, plus an even ambient term.
class Light : public Component {
  public:
    enum class Type { Directional };

    Type type = Type::Directional;  // "lightType" in content: "type" names the component
    glm::vec4 color{1.f, 0.96f, 0.88f, 1.f};
    float intensity = 1.f;
    glm::vec4 ambientColor{0.45f, 0.5f, 0.6f, 1.f};

    // Unit direction the light travels in, in world space.
    glm::vec3 direction() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Light>& t);
};

}  // namespace engine
