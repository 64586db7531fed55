#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/curve.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class GameObject;
class SplineAnimator;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class LevelManager;

// The run controller on the root of every level template. It keeps the road animator paused and
// writes its normalised time from its own speed model: a press ramps the speed up linearly
// (slower in turns), a release brakes along the ease-out curve, checkpoint and crash contacts stop
// at once, and the end of the road completes the level.
//
// Design-time fields: "roadAnimator" (the SplineAnimator moving the car mount along the road),
// "levelIndex", "car", "pickAndDropCustomersParent", "aiCarsParent", and the defaults
// "transitionDuration", "easeOutCurve", "easeInCurve" (replaced from the level's settings).
// Operations: StartMoving, StopMoving, InstantStop, InstantStopOnHitCar, ResumeInput,
// SaveCurrentTimeAsCheckpoint, ReviveAtLastCheckpoint.
class Level : public engine::Component {
  public:
    // Full speed in length units of the road per second.
    static constexpr float FullSpeed = 40.f;
    static constexpr double InitDelay = 0.01;
    static constexpr float TurnLookAhead = 0.01f;
    static constexpr float StraightRoadLimit = 15.f;
    static constexpr float TurnSpan = 75.f;
    static constexpr float MinTurnFactor = 0.7f;
    static constexpr float BrakeSoundThreshold = 0.95f;
    static constexpr float CheckpointStopDuration = 0.1f;
    static constexpr float CrashStopDuration = 0.001f;
    static constexpr double InputLockSeconds = 1.0;
    static constexpr float ReviveStepBack = 0.02f;
    static constexpr double WinDelaySeconds = 1.0;

    engine::Ref<engine::SplineAnimator> roadAnimator;
    engine::Ref<LevelManager> levelManager;
    int levelIndex = 0;
    float transitionDuration = 0.5f;
    engine::Curve easeOutCurve = engine::Curve::DefaultEaseOut();
    engine::Curve easeInCurve = engine::Curve::DefaultEaseIn();
    // s: the car's speed as a fraction of full speed, 0 to 1.
    float currentSpeedMultiplier = 0.f;
    // From an instant stop until ResumeInput or a revive; a press is refused meanwhile.
    bool instantBrake = false;
    // Normalised road position recorded at a crash; a revive goes back from here.
    float lastCheckpointTime = 0.f;
    // The car mount (the road animator's object or one under it); the car is placed under it.
    engine::Ref<engine::GameObject> car;
    // Its children are the level's passenger figures.
    engine::Ref<engine::GameObject> pickAndDropCustomersParent;
    // The player car's smoke trail, bound from its Player at initialisation and on a car change.
    engine::Ref<engine::GameObject> smokeTrailParticle;
    bool suppressBrakeSound = false;
    // Its children are the traffic lanes.
    engine::Ref<engine::GameObject> aiCarsParent;
    // Set when the end-of-road sequence starts; later arrivals are ignored.
    bool winShow = false;

    inline static engine::Ref<Level> Instance;

    float CurrentSpeedMultiplier() const { return currentSpeedMultiplier; }

    void StartMoving();
    void StopMoving();
    // Checkpoint contact: brakes within 0.1 s, pauses the game, unlocks input after 1 s.
    void InstantStop();
    // Crash: stops at once and silences the engine loop, unlocks input after 1 s (the crash
    // routine pauses the game).
    void InstantStopOnHitCar();
    void ResumeInput();
    void SaveCurrentTimeAsCheckpoint();
    // Puts the car back 0.02 of the road before the crash position, standing.
    void ReviveAtLastCheckpoint();
    // Takes the smoke trail of the car's Player: at initialisation, and for every car that the
    // level loader puts on the mount later.
    void BindSmokeTrail(const engine::GameObject* playerCar);

    // Turn factor for the angle in degrees between the road's direction here and a little ahead:
    // 1 up to 15 degrees, falling linearly to 0.7 at 90 degrees and beyond.
    static float TurnFactorForAngle(float angleDegrees);

    void Awake() override;
    void Start() override;

    static void Describe(engine::TypeBuilder<Level>& t);

  private:
    void OnSplineComplete();
    float GetTurnSpeedMultiplier(float normalizedTime) const;
    void SetSmoke(bool isOn);
    void StopEngineLoop();
    // Stops the running movement routine and starts `routine` in its place.
    void RunMovement(engine::Routine routine);
    // The shared part of the checkpoint and crash stops.
    void InstantStopFor(float brakeDuration, bool pauseGame);

    engine::Routine InitValues();
    engine::Routine SmoothResume();
    engine::Routine SmoothBrakeAndPause();
    engine::Routine SmoothBrakeAndPauseForCheckPoint(float duration);
    engine::Routine DelayCompletion();

    // The routine that currently moves the car; at most one runs.
    engine::RoutineHandle movementRoutine_;
    // Counts movement starts, so a start made inside another's first step is not overwritten.
    uint32_t movementStarts_ = 0;
};

}  // namespace game
