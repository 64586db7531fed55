/*
 * Turns the car's trigger contacts into game events, chosen by the tag of the other object. A
 * checkpoint contact lifts the marker, sends the registered passenger to it and stops the run. A
 * traffic contact notes the car that was hit and starts AfterHit, which halts the level and the
 * traffic and reports the failure after a pause. Level, passenger and managers are reached through
 * their Instance references, each tested first, so a missing one only drops its own part. Apart
 * from contacts, Update turns the wheels at the level's speed.
 */
#include "game/gameplay/player.h"

#include <array>

#include "engine/effects/particle_effect.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/random.h"
#include "engine/reflection.h"
#include "engine/spline/spline_animator.h"
#include "engine/tween/tweens.h"
#include "engine/world.h"
#include "game/feedback/game_sfx_controller.h"
#include "game/gameplay/check_point_anim_manager.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/passenger.h"
#include "game/gameplay/simple_wheel_rotation.h"
#include "game/gameplay/sound_manager.h"

namespace game {
namespace {

constexpr const char* CheckpointTag = "CheckPointToPick";
constexpr const char* HurdleCarTag = "HurdleCar";
constexpr float MarkerLiftHeight = 2.5f;
constexpr float MarkerLiftSeconds = 0.5f;

// The two waits follow each other, so the failure is reported about 0.7 seconds after the hit.
constexpr double CrashStopSeconds = 0.1;
constexpr double CrashToFailSeconds = 0.6;

constexpr float RecoilDistance = 3.f;
constexpr float RecoilSeconds = 0.5f;
constexpr float RecoilSideJitter = 0.5f;
constexpr int RecoilVibrato = 4;
constexpr float RecoilElasticity = 0.9f;

// Shorter vectors count as having no direction, which keeps the normalisation from dividing by
// zero.
constexpr float MinDirectionLength = 1e-5f;

// The texts double as keys: TriggerSideEffect compares its argument with the same four strings, so
// a change here has to be made there too.
struct Side {
    const char* text;
    glm::vec3 direction;
};
// In test order: ties go to the earlier side.
constexpr std::array<Side, 4> Sides{{
    {"Front Side", {0.f, 0.f, 1.f}},
    {"Back Side", {0.f, 0.f, -1.f}},
    {"Right Side", {1.f, 0.f, 0.f}},
    {"Left Side", {-1.f, 0.f, 0.f}},
}};

glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > MinDirectionLength ? v / length : glm::vec3(0.f);
}

// Accepts null, because a hit object may have no parent and a recorded traffic car may be gone.
void PauseSplineAnimator(engine::GameObject* object) {
    if (!object) return;
    if (auto* animator = object->GetComponent<engine::SplineAnimator>()) animator->Pause();
}

}  // namespace

void Player::Update() {
    RotateWheels();
}

void Player::RotateWheels() {
    Level* level = Level::Instance.get();
    if (!level) return;
    // Scaled by the frame time, so the spin does not depend on the frame rate: at half speed with
    // factor 360, a frame of 0.02 seconds turns the wheels 3.6 degrees.
    const float angle = level->currentSpeedMultiplier * wheelRotationSpeedFactor *
                        static_cast<float>(engine::Time::deltaTime());
    SimpleWheelRotation::Spin(allWheels, angle);
}

void Player::OnTriggerEnter(engine::Collider& other) {
    const engine::GameObject& object = other.gameObject();
    if (object.CompareTag(CheckpointTag)) {
        HandleCheckpointTrigger(other);
    } else if (object.CompareTag(HurdleCarTag)) {
        if (GameSfxController* sfx = GameSfxController::Instance.get()) sfx->MediumVibration();
        HandleHurdleCarCollision(other);
    }
}

void Player::HandleCheckpointTrigger(engine::Collider& other) {
    engine::Transform& marker = other.gameObject().transform();
    CheckPointAnimManager::SpinMarker(marker);
    // The lift goes on while the passenger walks, but the walk works out its target once at its
    // start, so the rising marker does not drag the target along.
    engine::Tweens::LocalMoveY(marker, MarkerLiftHeight, MarkerLiftSeconds);
    // Every idling marker stops, not only the touched one.
    CheckPointAnimManager::StopIdleMarkers();

    // A level without a registered passenger still stops the car at its markers.
    if (Passenger* passenger = Passenger::Instance.get()) {
        // The marker has to be set before the walk is requested, since a request without one is
        // ignored. During a running walk the request is refused and that walk keeps its own
        // marker.
        passenger->SetCheckPoint(&marker);
        passenger->MoveTowardsCheckpoint();
    }
    PlayParticleSystem(checkpointParticle.get());
    SoundManager::Play(&SoundManager::checkPointHitSource);
    if (Level* level = Level::Instance.get()) level->InstantStop();
}

void Player::HandleHurdleCarCollision(engine::Collider& other) {
    engine::GameObject& hit = other.gameObject();
    aiHittedCar = &hit;
    const glm::vec3 position = transform().position();
    // The difference points from the car's origin to the nearest point of the other collider, in
    // world axes, so the car's own heading plays no part in the side.
    const std::string side = GetPlayerSide(other.ClosestPoint(position) - position);
    engine::Log::Info("Player hit " + side + " side of " + hit.name());
    PlayParticleSystem(blastParticle.get());
    SoundManager::Play(&SoundManager::carHitBlastSound);
    // Looks for the animator on the parent of the object that was hit; the cars spawned by the
    // level manager are paused in AfterHit.
    PauseSplineAnimator(hit.parent());
    StartRoutine(AfterHit(side));
}

// Picks the side whose axis has the largest dot product with the direction. A contact 2 to the
// right and 1 ahead scores about 0.89 for right and 0.45 for front, so the result is "Right Side".
// A zero or purely vertical direction scores 0 everywhere, and the first entry wins.
std::string Player::GetPlayerSide(const glm::vec3& direction) {
    const glm::vec3 d = NormalizedOrZero(direction);
    std::string best = "Unknown Side";
    // Lower than the best score of any unit or zero direction, since of two opposite sides one
    // scores at least 0.
    float max = -1.f;
    for (const Side& side : Sides) {
        const float score = glm::dot(d, side.direction);
        if (score > max) {
            best = side.text;
            max = score;
        }
    }
    return best;
}

engine::Routine Player::AfterHit(std::string /*sideHit*/) {
    if (Level* level = Level::Instance.get()) {
        // Saved before the stop, so that the recorded position is the one at the contact. A crash
        // at 0.5 of the road puts a revived car back at 0.48.
        level->SaveCurrentTimeAsCheckpoint();
        level->InstantStopOnHitCar();
    }
    if (GameManager* manager = GameManager::Instance.get())
        manager->currentState = GameState::GamePause;
    if (LevelManager* levels = LevelManager::Instance.get()) {
        for (const auto& car : levels->_instantiatedAiSpawnCars)
            PauseSplineAnimator(car.get());
    }
    co_await engine::WaitSeconds{CrashStopSeconds};
    co_await engine::WaitSeconds{CrashToFailSeconds};
    // Looked up again rather than kept from above, since the manager may have gone during the
    // waits.
    if (GameManager* manager = GameManager::Instance.get()) manager->GameFail();
}

void Player::PlayParticleSystem(engine::GameObject* particleObject) {
    if (!particleObject) return;
    if (auto* effect = particleObject->GetComponent<engine::ParticleEffect>()) effect->Play();
    for (const auto& child : particleObject->children()) {
        if (auto* effect = child->GetComponent<engine::ParticleEffect>()) effect->Play();
    }
}

// Pushes the car 3 units away from the side that was hit and twists it about its vertical axis,
// both over the same half second. An unlisted text is logged and changes nothing.
void Player::TriggerSideEffect(std::string side) {
    struct Recoil {
        const char* side;
        glm::vec3 push;  // in the car's own axes: x right, z forward
        float punchDegrees;
    };
    static constexpr std::array<Recoil, 4> Recoils{{
        {"Front Side", {0.f, 0.f, -1.f}, 10.f},
        {"Right Side", {-1.f, 0.f, 0.f}, -10.f},
        {"Back Side", {0.f, 0.f, 1.f}, 20.f},
        {"Left Side", {1.f, 0.f, 0.f}, 10.f},
    }};
    const Recoil* recoil = nullptr;
    for (const Recoil& r : Recoils) {
        if (side == r.side) recoil = &r;
    }
    if (!recoil) {
        engine::Log::Info("Unknown side hit, no effect triggered.");
        return;
    }
    engine::Transform& car = transform();
    const glm::vec3 right = car.right();
    glm::vec3 push = car.forward() * recoil->push.z + right * recoil->push.x;
    // For a front or back hit this bends the push sideways, by up to about 27 degrees at 0.5. For
    // a side hit it lies along the push itself, so the normalisation below cancels it.
    push += right * engine::Random::Default().Range(-RecoilSideJitter, RecoilSideJitter);
    // Brings the length back to 1 after the jitter, so the recoil distance stays the same; a push
    // of 1 back and 0.5 aside would otherwise be about 12 percent longer.
    push = NormalizedOrZero(push);
    engine::Tweens::Move(car, car.position() + push * RecoilDistance, RecoilSeconds)
        .SetEase(engine::Ease::OutQuad);
    engine::Tweens::PunchRotation(car, {0.f, recoil->punchDegrees, 0.f}, RecoilSeconds,
                                  RecoilVibrato, RecoilElasticity);
}

// aiHittedCar is not registered here: a crash fills it at run time.
void Player::Describe(engine::TypeBuilder<Player>& t) {
    t.Field("checkpointParticle", &Player::checkpointParticle)
        .Field("smokeTrailParticle", &Player::smokeTrailParticle)
        .Field("blastParticle", &Player::blastParticle)
        .Field("winMoneyParticle", &Player::winMoneyParticle)
        .Field("allWheels", &Player::allWheels)
        .Field("wheelRotationSpeedFactor", &Player::wheelRotationSpeedFactor)
        .Op("TriggerSideEffect", &Player::TriggerSideEffect);
}

}  // namespace game
