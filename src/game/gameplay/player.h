#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Collider;
class GameObject;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The behaviour on the root of every player car: checkpoint and traffic contacts, the wheel spin
// at the run controller's speed, and the car's particle effects.
//
// Design-time fields: "checkpointParticle", "smokeTrailParticle", "blastParticle",
// "winMoneyParticle", "allWheels", "wheelRotationSpeedFactor". Operation:
// TriggerSideEffect(string).
class Player : public engine::Component {
  public:
    engine::Ref<engine::GameObject> checkpointParticle;
    // Its direct children carry the smoke effects; the run controller plays and stops them.
    engine::Ref<engine::GameObject> smokeTrailParticle;
    engine::Ref<engine::GameObject> blastParticle;
    // The traffic car hit in the last crash; the revive hides it.
    engine::Ref<engine::GameObject> aiHittedCar;
    engine::Ref<engine::GameObject> winMoneyParticle;
    // Spun about their own X axes; empty entries are skipped.
    std::vector<engine::Ref<engine::GameObject>> allWheels;
    // Degrees per second at full speed.
    float wheelRotationSpeedFactor = 360.f;

    // Plays the effect on the object and on each of its direct children; nothing when absent.
    void PlayParticleSystem(engine::GameObject* particleObject);
    // A recoil by hit side ("Front Side", "Back Side", "Right Side", "Left Side").
    void TriggerSideEffect(std::string side);

    // The side text of a hit in fixed world directions; "Front Side" for a zero direction.
    static std::string GetPlayerSide(const glm::vec3& direction);

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Describe(engine::TypeBuilder<Player>& t);

  private:
    void RotateWheels();
    void HandleCheckpointTrigger(engine::Collider& other);
    void HandleHurdleCarCollision(engine::Collider& other);
    engine::Routine AfterHit(std::string sideHit);
};

}  // namespace game
