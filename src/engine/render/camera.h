#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"

namespace engine {

template <class T>
class TypeBuilder;

// The view the front-end draws from: its object's position and rotation, a perspective lens, the
// colour behind everything and exponential fog.
class Camera : public Component {
  public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    glm::vec4 clearColor{0.53f, 0.75f, 0.92f, 1.f};
    glm::vec4 fogColor{0.53f, 0.75f, 0.92f, 1.f};
    float fogDensity = 0.f;  // per unit of distance; 0 is no fog

    // World to camera space (left-handed, looking along +z), without the object's scale.
    glm::mat4 ViewMatrix() const;
    // Camera space to clip space with depth in [-1, 1], as OpenGL expects; aspect is width/height.
    glm::mat4 ProjectionMatrix(float aspect) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Camera>& t);
};

}  // namespace engine
