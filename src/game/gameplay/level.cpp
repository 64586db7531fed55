/*
 * Moves the car along the road by writing the spline animator's normalized time once a frame while
 * the animator itself stays paused. One movement routine runs at a time, a ramp up or a brake, and
 * RunMovement replaces the old one; currentSpeedMultiplier hands the speed from ramp to brake.
 * InitValues first fills in the duration, ramp time and curves. Reaching the end of the road
 * starts DelayCompletion, which brakes and later reports the win. Checkpoint and crash stops also
 * refuse presses through instantBrake until it is cleared.
 */
#include "game/gameplay/level.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/effects/particle_effect.h"
#include "engine/log.h"
#include "engine/reflection.h"
#include "engine/spline/spline_animator.h"
#include "engine/spline/spline_container.h"
#include "engine/world.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/player.h"
#include "game/gameplay/single_instance.h"
#include "game/gameplay/sound_manager.h"

namespace game {
namespace {

float FrameTime() {
    return static_cast<float>(engine::Time::deltaTime());
}

Player* PlayerOf(const LevelManager* loader) {
    engine::GameObject* car = loader ? loader->instantiatedCar.get() : nullptr;
    return car ? car->GetComponent<Player>() : nullptr;
}

void SetGameState(GameState state) {
    if (GameManager* game = GameManager::Instance.get()) game->currentState = state;
}

// The road animator and its spline, as the movement routines read and write it.
struct Road {
    engine::SplineAnimator* animator;

    // Pausing keeps the animator from advancing the time by itself while a routine writes it.
    // Without an animator the road starts at 0.
    float ReadAndPause() const {
        if (!animator) return 0.f;
        animator->Pause();
        return animator->normalizedTime();
    }
    void Write(float t) const {
        if (animator) animator->setNormalizedTime(t);
    }
    // t moved on by one frame at `speedFraction` of full speed. A road without length is crossed
    // at once by any motion.
    float Advance(float t, float speedFraction, float dt) const {
        // With a duration of 20 s, a fraction of 0.5 and a frame of 0.02 s, the step is 0.02 / 20
        // * 0.5 = 0.0005 of the road.
        const float d = animator ? animator->duration() : 0.f;
        const float step =
            d > 0.f ? dt / d * speedFraction : (speedFraction > 0.f && dt > 0.f ? 1.f : 0.f);
        return std::clamp(t + step, 0.f, 1.f);
    }
};

// A stop on the road from `startSpeed`, its speed scaled along `ease` over `duration`; one frame
// per Step.
struct Brake {
    // The road and the curve are held by reference and must outlive the brake; the routines keep
    // the road as a local beside it, and the curve is a member of Level.
    const Road& road;
    const engine::Curve& ease;
    float startSpeed;
    float duration;
    float t;
    float elapsed = 0.f;

    bool done() const { return !(elapsed < duration); }  // a NaN duration brakes for no frame
    void Step() {
        const float dt = FrameTime();
        elapsed += dt;
        // The last frame usually carries elapsed past duration, hence the clamp. The division is
        // sound because done() is tested before each Step, so duration is above 0. A start speed
        // of 0.8 and a curve value of 0.5 give 0.4 of full speed.
        const float k = ease.Evaluate(std::clamp(elapsed / duration, 0.f, 1.f));
        t = road.Advance(t, k * startSpeed, dt);
        road.Write(t);
    }
};

// An empty spline counts as no road, which leaves callers a single null check.
const engine::SplineContainer* RoadSpline(const engine::SplineAnimator* animator) {
    const engine::SplineContainer* container = animator ? animator->container() : nullptr;
    return container && !container->spline().empty() ? container : nullptr;
}

}  // namespace

void Level::Awake() {
    ClaimInstance(Instance, *this);
}

void Level::Start() {
    levelManager = LevelManager::Instance;
    StartRoutine(InitValues());
}

engine::Routine Level::InitValues() {
    co_await engine::WaitSeconds{InitDelay};
    // Both are looked up after the wait, since either may have changed or gone during it.
    LevelManager* loader = levelManager.get();
    engine::SplineAnimator* animator = roadAnimator.get();
    if (!loader || !animator) {
        // Logged but not fatal: each step below checks for the part it needs.
        engine::Log::Error(std::string("Level: levelManager (") + (loader ? "set" : "missing") +
                           ") and roadAnimator (" + (animator ? "set" : "missing") +
                           ") are both required");
    }
    if (loader) {
        const LevelSettings& settings = loader->GetLevelSettings(levelIndex);
        // Length over speed makes one pass at fraction 1 take as long as the road needs at
        // FullSpeed.
        if (animator && animator->container())
            animator->setDuration(animator->container()->CalculateLength() / FullSpeed);
        transitionDuration = settings.transitionDuration;
        easeInCurve = settings.easeIn;
        easeOutCurve = settings.easeOut;
    }
    if (animator) {
        animator->setMethod(engine::SplineAnimator::Method::Time);
        animator->Pause();
    }
    if (engine::GameObject* passengers = pickAndDropCustomersParent.get();
        passengers && !passengers->children().empty()) {
        passengers->children().front()->SetActive(true);
    }
    if (loader) BindSmokeTrail(loader->instantiatedCar.get());
}

// A car without a Player component leaves the present smoke trail in place.
void Level::BindSmokeTrail(const engine::GameObject* playerCar) {
    const Player* player = playerCar ? playerCar->GetComponent<Player>() : nullptr;
    if (player) smokeTrailParticle = player->smokeTrailParticle;
}

void Level::RunMovement(engine::Routine routine) {
    StopRoutine(movementRoutine_);
    // The routine may start another movement before StartRoutine returns, as when a resume at the
    // end of the road leads through DelayCompletion to StopMoving. The inner call then raises the
    // counter, and the comparison below keeps the outer, older handle from overwriting the newer
    // one.
    const uint32_t start = ++movementStarts_;
    engine::RoutineHandle handle = StartRoutine(std::move(routine));
    if (movementStarts_ == start) movementRoutine_ = handle;
}

void Level::StartMoving() {
    // During a checkpoint or crash stop the press is dropped, not remembered; the player has to
    // press again once the lock is gone.
    if (instantBrake) {
        engine::Log::Info("StartMovingReturn");
        return;
    }
    StopRoutine(movementRoutine_);
    suppressBrakeSound = false;
    // Every accepted press ramps up from zero, even when it cuts a brake short.
    currentSpeedMultiplier = 0.f;
    // Once the win is pending the car stays at the end of the road: no engine loop over the win
    // panel, and no smoke (this press stopped the brake that would have turned it off).
    SetSmoke(!winShow);
    if (engine::AudioSource* loop = SoundManager::Find(&SoundManager::carContinuousMoveSource);
        !winShow && loop && !loop->isPlaying()) {
        loop->Play();
    }
    RunMovement(SmoothResume());
}

engine::Routine Level::SmoothResume() {
    const Road road{roadAnimator.get()};
    float t = road.ReadAndPause();
    while (true) {
        const float dt = FrameTime();
        // The turn factor scales the gain in speed, not the speed itself, so a bend slows the ramp
        // but does not slow a car already at full speed. With a ramp time of 0.5 s, a factor of 1
        // and frames of 0.02 s, each frame adds 0.04 and full speed takes about 25 frames.
        const float m = GetTurnSpeedMultiplier(t);
        // A level without a ramp time reaches full speed at once.
        currentSpeedMultiplier =
            transitionDuration > 0.f
                ? std::clamp(currentSpeedMultiplier + m * dt / transitionDuration, 0.f, 1.f)
                : 1.f;
        t = road.Advance(t, currentSpeedMultiplier, dt);
        road.Write(t);
        if (t >= 1.f) {
            OnSplineComplete();
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

// Falls in a straight line from 1 at StraightRoadLimit to MinTurnFactor at TurnSpan degrees beyond
// it, then stays there. Halfway through the span the result is the mean of 1 and MinTurnFactor.
float Level::TurnFactorForAngle(float angleDegrees) {
    if (angleDegrees <= StraightRoadLimit) return 1.f;
    const float f = std::clamp((angleDegrees - StraightRoadLimit) / TurnSpan, 0.f, 1.f);
    return MinTurnFactor + (1.f - MinTurnFactor) * (1.f - f);
}

// Measures the bend as the angle between the road's direction here and TurnLookAhead further on in
// normalized time. With no road, or a point that cannot be evaluated, the factor is 1, so the ramp
// runs unhindered.
float Level::GetTurnSpeedMultiplier(float normalizedTime) const {
    const engine::SplineContainer* road = RoadSpline(roadAnimator.get());
    if (!road) return 1.f;
    glm::vec3 position, a, b, up;
    if (!road->Evaluate(normalizedTime, position, a, up) ||
        !road->Evaluate(normalizedTime + TurnLookAhead, position, b, up)) {
        return 1.f;
    }
    const double lengths = std::sqrt(static_cast<double>(glm::dot(a, a)) * glm::dot(b, b));
    double angle = 0.0;
    // A tangent of almost no length has no usable direction; the angle then stays 0 and the
    // division is avoided.
    if (lengths >= 1e-15) {
        // Rounding can push the cosine of parallel tangents just past 1, where acos would return
        // NaN.
        const double cosine = std::clamp(glm::dot(a, b) / lengths, -1.0, 1.0);
        angle = std::acos(cosine) * 57.29578;
    }
    return TurnFactorForAngle(static_cast<float>(angle));
}

// The engine loop ends at once, while the car rolls on until the brake routine is done.
void Level::StopMoving() {
    StopRoutine(movementRoutine_);
    StopEngineLoop();
    RunMovement(SmoothBrakeAndPause());
}

void Level::StopEngineLoop() {
    if (engine::AudioSource* loop = SoundManager::Find(&SoundManager::carContinuousMoveSource);
        loop && loop->isPlaying()) {
        loop->Stop();
    }
}

engine::Routine Level::SmoothBrakeAndPause() {
    const Road road{roadAnimator.get()};
    Brake brake{road, easeOutCurve, currentSpeedMultiplier, transitionDuration,
                road.ReadAndPause()};
    // Judged by the speed at the start of the brake, so a slow roll stops silently. The flag
    // silences the brake at the win, and StartMoving clears it.
    if (brake.startSpeed >= BrakeSoundThreshold && !suppressBrakeSound)
        SoundManager::Play(&SoundManager::brakeSource);
    while (!brake.done()) {
        brake.Step();
        co_await engine::NextFrame{};
    }
    // Runs only when the brake finishes undisturbed, so the smoke lasts as long as the car rolls.
    SetSmoke(false);
    currentSpeedMultiplier = 0.f;
}

// Brakes over its own duration instead of the ramp time, plays no brake sound and leaves the smoke
// as it is.
engine::Routine Level::SmoothBrakeAndPauseForCheckPoint(float duration) {
    const Road road{roadAnimator.get()};
    Brake brake{road, easeOutCurve, currentSpeedMultiplier, duration, road.ReadAndPause()};
    // A car at rest has nothing to brake, but ReadAndPause has already paused the animator by now.
    if (brake.startSpeed == 0.f) co_return;
    while (!brake.done()) {
        brake.Step();
        co_await engine::NextFrame{};
    }
    currentSpeedMultiplier = 0.f;
}

// The lock is set before the brake starts and outlasts this call: StartMoving refuses presses
// until ResumeInput runs after InputLockSeconds or a revive clears it. Invoke names its target by
// string, so renaming ResumeInput means changing that string too.
void Level::InstantStopFor(float brakeDuration, bool pauseGame) {
    suppressBrakeSound = true;
    instantBrake = true;
    StopRoutine(movementRoutine_);
    if (pauseGame) SetGameState(GameState::GamePause);
    RunMovement(SmoothBrakeAndPauseForCheckPoint(brakeDuration));
    Invoke("ResumeInput", InputLockSeconds);
}

void Level::InstantStop() {
    InstantStopFor(CheckpointStopDuration, true);
}

// Unlike InstantStop, it does not pause the game state.
void Level::InstantStopOnHitCar() {
    InstantStopFor(CrashStopDuration, false);
    // A crashed car makes no engine sound under the fail countdown; a press after a revive
    // starts it again.
    StopEngineLoop();
}

void Level::ResumeInput() {
    SetGameState(GameState::GameResume);
    instantBrake = false;
}

// Without an animator the earlier checkpoint time is kept.
void Level::SaveCurrentTimeAsCheckpoint() {
    if (engine::SplineAnimator* animator = roadAnimator.get())
        lastCheckpointTime = animator->normalizedTime();
}

void Level::ReviveAtLastCheckpoint() {
    // The car returns a little before the saved point; the clamp keeps a checkpoint near the start
    // from giving a negative time.
    const float t = std::clamp(lastCheckpointTime - ReviveStepBack, 0.f, 1.f);
    if (engine::SplineAnimator* animator = roadAnimator.get()) {
        animator->Pause();
        animator->setNormalizedTime(t);
    }
    currentSpeedMultiplier = 0.f;
    // Lets a press work right after the revive, without waiting for the delayed ResumeInput.
    instantBrake = false;
    if (!RoadSpline(roadAnimator.get())) engine::Log::Error("Spline is null!");
}

// A car that reaches the end again while the win is pending starts no second one.
void Level::OnSplineComplete() {
    if (!winShow) StartRoutine(DelayCompletion());
}

// Both flags must be set before StopMoving and the wait: winShow keeps a second arrival from
// starting another win, and suppressBrakeSound is read by the brake that StopMoving starts.
engine::Routine Level::DelayCompletion() {
    winShow = true;
    suppressBrakeSound = true;
    StopMoving();
    if (Player* player = PlayerOf(levelManager.get()))
        player->PlayParticleSystem(player->winMoneyParticle.get());
    SoundManager::Play(&SoundManager::cashPaymentWin);
    co_await engine::WaitSeconds{WinDelaySeconds};
    // Looked up after the wait, because the manager may be gone by then.
    if (GameManager* game = GameManager::Instance.get()) game->GameWin();
}

// Switches the effects on the trail's direct children. Testing isPlaying first means that a
// repeated call neither restarts a running effect nor stops an idle one.
void Level::SetSmoke(bool isOn) {
    engine::GameObject* smoke = smokeTrailParticle.get();
    if (!smoke) return;
    for (const auto& child : smoke->children()) {
        engine::ParticleEffect* effect = child->GetComponent<engine::ParticleEffect>();
        if (!effect) continue;
        if (isOn && !effect->isPlaying())
            effect->Play();
        else if (!isOn && effect->isPlaying())
            effect->Stop();
    }
}

void Level::Describe(engine::TypeBuilder<Level>& t) {
    t.Field("roadAnimator", &Level::roadAnimator)
        .Field("levelIndex", &Level::levelIndex)
        .Field("transitionDuration", &Level::transitionDuration)
        .Field("easeOutCurve", &Level::easeOutCurve)
        .Field("easeInCurve", &Level::easeInCurve)
        .Field("car", &Level::car)
        .Field("pickAndDropCustomersParent", &Level::pickAndDropCustomersParent)
        .Field("aiCarsParent", &Level::aiCarsParent)
        .Op("StartMoving", &Level::StartMoving)
        .Op("StopMoving", &Level::StopMoving)
        .Op("InstantStop", &Level::InstantStop)
        .Op("InstantStopOnHitCar", &Level::InstantStopOnHitCar)
        .Op("ResumeInput", &Level::ResumeInput)
        .Op("SaveCurrentTimeAsCheckpoint", &Level::SaveCurrentTimeAsCheckpoint)
        .Op("ReviveAtLastCheckpoint", &Level::ReviveAtLastCheckpoint);
}

}  // namespace game
