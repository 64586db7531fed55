#include "game/gameplay/camera_shake.h"

#include "engine/random.h"
#include "engine/reflection.h"
#include "engine/world.h"

namespace game {

engine::Routine CameraShake::Shake(float duration, float magnitude) {
    engine::Transform& self = transform();
    const glm::vec3 start = self.localPosition();
    float elapsed = 0.f;
    while (elapsed < duration) {
        const float x = engine::Random::Default().Range(-1.f, 1.f) * magnitude;
        const float y = engine::Random::Default().Range(-1.f, 1.f) * magnitude;
        self.setLocalPosition(start + glm::vec3(x, y, 0.f));
        elapsed += static_cast<float>(engine::Time::deltaTime());
        co_await engine::NextFrame{};
    }
    self.setLocalPosition(start);
}

void CameraShake::Describe(engine::TypeBuilder<CameraShake>&) {}

}  // namespace game
