/*
 * Describes the camera's content fields, keeps it in the world's RenderSystem while enabled, and
 * derives the two matrices from its transform and lens.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/reflection.h"
#include "engine/render/render_system.h"
#include "engine/world.h"

namespace engine {

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("clearColor", &Camera::clearColor)
        .Field("fogColor", &Camera::fogColor)
        .Field("fogDensity", &Camera::fogDensity);
}

void Camera::OnEnable() {
    World::Current().GetSystem<RenderSystem>().Add(*this);
}
void Camera::OnDisable() {
    World::Current().GetSystem<RenderSystem>().Remove(*this);
}

glm::mat4 Camera::ViewMatrix() const {
    const glm::vec3 eye = transform().position();
    return glm::lookAtLH(eye, eye + transform().forward(), transform().up());
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    // Content can hold nonsense; keep the matrix finite.
    const float fov = glm::radians(std::clamp(fieldOfView, 1.f, 179.f));
    // A near plane of zero or less would break the perspective divide.
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    // Keeps the depth range from being empty or reversed: near 0.3 with far 0.1 gives a far plane
    // of about 0.3003.
    const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    return glm::perspectiveLH_NO(fov, aspect > 0.f ? aspect : 1.f, nearPlane, farPlane);
}

}  // namespace engine
