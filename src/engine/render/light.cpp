/*
 * Describes the light's content fields and lists it in the world's RenderSystem while it is
 * enabled.
 */
#include "engine/render/light.h"

#include "engine/reflection.h"
#include "engine/render/render_system.h"
#include "engine/world.h"

// Stands outside the namespace, as the macro specialises engine::EnumNames by its qualified name,
// and before Describe, which instantiates the codec that uses it.
ENGINE_ENUM_NAMES(engine::Light::Type, {"Directional", engine::Light::Type::Directional});

namespace engine {

void Light::Describe(TypeBuilder<Light>& t) {
    t.Field("lightType", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("ambientColor", &Light::ambientColor);
}

void Light::OnEnable() {
    World::Current().GetSystem<RenderSystem>().Add(*this);
}
void Light::OnDisable() {
    World::Current().GetSystem<RenderSystem>().Remove(*this);
}

glm::vec3 Light::direction() const {
    return glm::normalize(transform().forward());
}

}  // namespace engine
