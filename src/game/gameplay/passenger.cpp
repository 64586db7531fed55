#include "game/gameplay/passenger.h"

#include <glm/glm.hpp>

#include "engine/effects/animation_controller.h"
#include "engine/game_object.h"
#include "engine/reflection.h"
#include "engine/world.h"
#include "game/gameplay/single_instance.h"
#include "game/gameplay/sound_manager.h"

namespace game {
namespace {

constexpr float ArrivalDistance = 0.05f;
// The walk ends this far below the marker, at the figure's own height.
constexpr float TargetDepthBelowMarker = 1.5f;
constexpr const char* WalkParameter = "Walk";

glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 delta = to - from;
    const float distance = glm::length(delta);
    return distance <= maxStep ? to : from + delta / distance * maxStep;
}

}  // namespace

void Passenger::Awake() {
    ClaimInstance(Instance, *this);
    animator = gameObject().GetComponent<engine::AnimationController>();
}

void Passenger::SetCheckPoint(engine::Transform* checkPoint1) {
    checkpoint = checkPoint1 ? &checkPoint1->gameObject() : nullptr;
}

void Passenger::MoveTowardsCheckpoint() {
    // A figure that has vanished at its marker walks no more; asking the engine for a routine
    // on an inactive object would only leave a warning in the log.
    if (isMoving || !checkpoint || !gameObject().activeInHierarchy()) return;
    StartRoutine(MoveToCheckpoint());
}

engine::Routine Passenger::MoveToCheckpoint() {
    isMoving = true;
    if (auto* a = animator.get()) a->SetBool(WalkParameter, true);
    // The marker this walk goes to; a later SetCheckPoint does not redirect it.
    const engine::Ref<engine::GameObject> marker = checkpoint;
    // The marker's parent-relative position, used as a world position (level data keeps the
    // markers' parent at the origin).
    const glm::vec3 target =
        marker->transform().localPosition() - glm::vec3(0.f, TargetDepthBelowMarker, 0.f);
    engine::Transform& self = transform();
    while (glm::distance(self.position(), target) > ArrivalDistance) {
        const float step = moveSpeed * static_cast<float>(engine::Time::deltaTime());
        self.setPosition(MoveTowards(self.position(), target, step));
        co_await engine::NextFrame{};
    }
    if (auto* a = animator.get()) a->SetBool(WalkParameter, false);
    gameObject().SetActive(false);
    if (engine::GameObject* m = marker.get()) m->SetActive(false);
    isMoving = false;
    SoundManager::Play(&SoundManager::passengerSoundSource);
    WakeNextPassenger();
}

void Passenger::WakeNextPassenger() {
    // The figure waiting at the next stop takes over as the registered passenger.
    engine::GameObject* parent = gameObject().parent();
    if (!parent) return;
    const auto& siblings = parent->children();
    for (size_t i = 0; i + 1 < siblings.size(); ++i) {
        if (siblings[i].get() != &gameObject()) continue;
        engine::GameObject& next = *siblings[i + 1];
        if (!next.GetComponent<Passenger>()) return;
        if (Instance.get() == this) Instance = nullptr;
        next.SetActive(true);
        return;
    }
}

void Passenger::Describe(engine::TypeBuilder<Passenger>& t) {
    t.Field("moveSpeed", &Passenger::moveSpeed)
        .Op("MoveTowardsCheckpoint", &Passenger::MoveTowardsCheckpoint);
}

}  // namespace game
