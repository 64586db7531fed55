/*
 * Drives the run controller through whole runs: press, ramp, release brake, checkpoint stop,
 * crash, revive and win. A test calls the controller as the input or a collision would, ticks the
 * world in fixed frames and reads back road time, speed multiplier, game state, panels, smoke and
 * played sounds. StartLevel returns once initialisation is over, so tests of the time before it
 * build the scene by hand. Delays are checked by looking shortly before and shortly after they are
 * due. Taking the sounds empties the record, so each count covers the time since the last take.
 */
#include "game/gameplay/level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/effects/particle_effect.h"
#include "game/gameplay/level_run_fixture.h"
#include "game/gameplay/player.h"

namespace levelruntest {
namespace {

// The smoke puffs of the current car.
std::vector<engine::ParticleEffect*> Puffs() {
    // The car is looked up on every call, so the result follows a swap. A loader, a car and its
    // Smoke node must exist.
    engine::GameObject* car = LevelManager::Instance->instantiatedCar.get();
    return car->transform()
        .Find("Smoke")
        ->gameObject()
        .GetComponentsInChildren<engine::ParticleEffect>();
}
// True only when each puff plays. It is not the opposite of SmokeOff: with one of the two puffs
// playing, both functions return false.
bool SmokeOn() {
    for (engine::ParticleEffect* p : Puffs()) {
        if (!p->isPlaying()) return false;
    }
    return true;
}
bool SmokeOff() {
    for (engine::ParticleEffect* p : Puffs()) {
        if (p->isPlaying()) return false;
    }
    return true;
}

// A traffic car standing on the road 100 units ahead of the start.
constexpr const char* kParkedCarAhead = R"({"name": "Parked", "position": [0, 0, 100], "children": [
    {"name": "Body", "tag": "HurdleCar", "components": [{"type": "Collider", "size": [2, 1, 4]}]}]})";

// ---- Initialisation ----

TEST_F(LevelRunTest, InitialisationTakesTheLevelSettingsAndTheCarsSmoke) {
    LevelSpec spec;
    spec.roadKnots = StraightRoad(400.f);
    // The 0.8 differs from the 1.0 of the default record, so the match below proves that the value
    // came from the settings list.
    Level* level = StartLevel(spec, 0.8f);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->levelManager.get(), loader_);
    EXPECT_FLOAT_EQ(level->transitionDuration, 0.8f);
    // 400 units at 40 per second.
    EXPECT_NEAR(level->roadAnimator->duration(), 10.f, 1e-3f);
    EXPECT_EQ(level->roadAnimator->method(), engine::SplineAnimator::Method::Time);
    EXPECT_FALSE(level->roadAnimator->IsPlaying());
    EXPECT_EQ(level->smokeTrailParticle.get(),
              loader_->instantiatedCar->GetComponent<game::Player>()->smokeTrailParticle.get());
    // Only the first passenger is woken.
    engine::GameObject* passengers = level->pickAndDropCustomersParent.get();
    EXPECT_TRUE(passengers->children()[0]->activeSelf());
    EXPECT_FALSE(passengers->children()[1]->activeSelf());
}

TEST_F(LevelRunTest, OutOfRangeLevelIndexKeepsTheDefaultsOfTheDefaultRecord) {
    LevelSpec spec;
    // The list made by MakeScene holds one record, so index 5 falls back to the default record
    // with its ramp time of 1.
    spec.levelIndex = 5;
    Level* level = StartLevel(spec, 0.8f);
    EXPECT_EQ(CountLines("Level index out of range! Using default settings."), 1);
    EXPECT_FLOAT_EQ(level->transitionDuration, 1.f);
}

TEST_F(LevelRunTest, ASecondRunControllerRemovesItself) {
    Level* level = StartLevel();
    engine::GameObject* other = engine::GameObject::Create("Other");
    other->AddComponent<Level>();
    Frames(1);
    EXPECT_EQ(Level::Instance.get(), level);
    EXPECT_EQ(other->GetComponent<Level>(), nullptr);
}

// The smoke is bound when the car is put on the mount, before the controller's 0.01 s wait ends.
TEST_F(LevelRunTest, APressBeforeInitialisationDrivesWithTheCarsSmoke) {
    // StartLevel is not used here because it runs 0.1 s, well past the controller's wait.
    WriteLevel({});
    MakeScene();
    Frames(2);  // the level exists and has started, its 0.01 s wait has not ended
    Level* level = Level::Instance.get();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->smokeTrailParticle.get(),
              loader_->instantiatedCar->GetComponent<game::Player>()->smokeTrailParticle.get());
    level->StartMoving();
    // Three frames take 0.05 s, so the 0.01 s wait ends during the drive; finishing the
    // initialisation must not reset the speed or stop the smoke.
    Frames(3);
    EXPECT_GT(level->currentSpeedMultiplier, 0.f);
    EXPECT_GT(RoadTime(*level), 0.f);
    EXPECT_TRUE(SmokeOn());
}

// ---- Acceleration ----

TEST(LevelTurnFactor, FallsLinearlyFromFifteenToNinetyDegrees) {
    // Between 15 and 90 degrees the factor loses 0.3 over 75 degrees: at 30 it is 1 - 0.3 × 15 /
    // 75 = 0.94, at 52.5 it is 1 - 0.3 × 37.5 / 75 = 0.85. Outside that span it is held at 1 and
    // 0.7.
    struct Case {
        float angle, factor;
    };
    for (const Case& c : {Case{0.f, 1.f}, Case{15.f, 1.f}, Case{30.f, 0.94f}, Case{52.5f, 0.85f},
                          Case{90.f, 0.7f}, Case{135.f, 0.7f}, Case{180.f, 0.7f}}) {
        EXPECT_NEAR(Level::TurnFactorForAngle(c.angle), c.factor, 1e-5f) << c.angle << " degrees";
    }
}

// A road and the two frame counts around the moment of full speed. On the zigzag each step adds
// 0.7 / 60, so 85 steps give 0.992 and the 86th passes 1 and is capped; on the straight road 60
// steps of 1 / 60 are needed.
struct RampCase {
    const char* name;
    std::string road;
    // Frames of 1/60 s: still below full speed after `below`, at full speed after `full`.
    int below, full;
};

class LevelRampTest : public LevelRunTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(LevelRampTest, ReachesFullSpeedAfterTheRampTimeScaledByTheTurns) {
    LevelSpec spec;
    spec.roadKnots = GetParam().road;
    Level* level = StartLevel(spec, 1.f);
    level->StartMoving();  // the press frame's step runs at once
    // One frame fewer, because the press has already made the first step.
    Frames(GetParam().below - 1);
    // The limit lies above the last value before full speed on both roads, 0.983 after 59 straight
    // steps and 0.992 after 85 on the zigzag.
    EXPECT_LT(level->currentSpeedMultiplier, 0.995f);
    Frames(GetParam().full - GetParam().below);
    EXPECT_NEAR(level->currentSpeedMultiplier, 1.f, 1e-5f);
    // Once at full speed it stays there.
    Frames(10);
    EXPECT_EQ(level->currentSpeedMultiplier, 1.f);
}

INSTANTIATE_TEST_SUITE_P(Roads, LevelRampTest,
                         ::testing::Values(RampCase{"StraightInOneSecond", StraightRoad(400.f), 59,
                                                    60},
                                           // 1 / 0.7 = 1.43 s.
                                           RampCase{"SharpTurnsInAboutOnePointFourThreeSeconds",
                                                    ZigzagRoad(100), 85, 86}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(LevelRunTest, DrivingAdvancesFortyUnitsPerSecondAtFullSpeed) {
    Level* level = StartLevel();  // 400 units
    level->StartMoving();
    // The first second takes up the whole ramp, so the second one is measured at constant speed.
    Run(1.0);
    const float t1 = RoadTime(*level);
    Run(1.0);
    EXPECT_NEAR((RoadTime(*level) - t1) * 400.f, 40.f, 0.1f);
    // The road time advances although the animator is not playing: the car is moved by setting the
    // time, not by the animator's own playback.
    EXPECT_FALSE(level->roadAnimator->IsPlaying());
}

// ---- Release brake ----

struct BrakeSoundCase {
    const char* name;
    int heldFrames;  // of 1/64 s with T = 1: s = frames / 64
    bool brakeSound;
};

class LevelBrakeSoundTest : public LevelRunTest,
                            public ::testing::WithParamInterface<BrakeSoundCase> {};

TEST_P(LevelBrakeSoundTest, PlaysOnlyFromNinetyFivePercent) {
    Level* level = StartLevel();
    // A 64th is exact in binary, so the summed steps hit the intended values on either side of
    // 0.95 without rounding.
    const double dt = 1.0 / 64;
    // The press makes a step at once, so a frame of the new length is ticked beforehand. That step
    // then counts as one of the held frames, each worth 1/64.
    Frames(1, dt);
    level->StartMoving();
    Frames(GetParam().heldFrames - 1, dt);
    EXPECT_FLOAT_EQ(level->currentSpeedMultiplier,
                    std::min(1.f, static_cast<float>(GetParam().heldFrames) / 64.f));
    // Drops what the start and the drive played, leaving only the sounds of the release to count.
    TakeSounds();
    level->StopMoving();
    EXPECT_EQ(Count(TakeSounds(), "Brake"), GetParam().brakeSound ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, LevelBrakeSoundTest,
                         ::testing::Values(BrakeSoundCase{"Below", 60, false},      // 0.9375
                                           BrakeSoundCase{"JustAbove", 61, true},   // 0.953
                                           BrakeSoundCase{"FullSpeed", 80, true}),  // 1
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(LevelRunTest, ReleaseBrakeKeepsTheSpeedValueThenStopsAfterTheRampTime) {
    Level* level = StartLevel({}, 1.f);
    level->StartMoving();
    Run(2.0);
    ASSERT_TRUE(SmokeOn());
    ASSERT_TRUE(EngineLoop()->isPlaying());
    level->StopMoving();
    EXPECT_FALSE(EngineLoop()->isPlaying());
    // With the default ease-out curve the car stands after half of T...
    Run(0.5);
    const float stopped = RoadTime(*level);
    // The multiplier is not lowered along with the car: it holds its value for the whole brake and
    // is cleared at its end, so it does not tell whether the car is moving.
    EXPECT_EQ(level->currentSpeedMultiplier, 1.f);
    EXPECT_TRUE(SmokeOn());
    // ...and s drops to 0 (the smoke goes off) when the brake ends after T.
    Run(0.52);
    EXPECT_EQ(RoadTime(*level), stopped);
    EXPECT_EQ(level->currentSpeedMultiplier, 0.f);
    EXPECT_FALSE(SmokeOn());
}

TEST_F(LevelRunTest, APressDuringABrakeDropsTheSpeedToZeroAndRampsAgain) {
    Level* level = StartLevel({}, 1.f);
    level->StartMoving();
    Run(2.0);
    level->StopMoving();
    // A tenth of a second into a one-second brake, so the press interrupts it while the car is
    // still rolling.
    Frames(6);
    level->StartMoving();
    // The press frame's step already ran: s is one frame of the ramp.
    EXPECT_NEAR(level->currentSpeedMultiplier, 1.f / 60, 1e-5f);
    // The car crawls before it speeds up: the next frame covers far less road than at speed.
    const float before = RoadTime(*level);
    Frames(1);
    // The bound is a tenth of a full-speed frame, 0.067 units. The second ramp step has multiplier
    // 2 / 60 and covers about 0.022, so it fits only if the ramp restarted from zero.
    EXPECT_LT((RoadTime(*level) - before) * 400.f, 40.f / 60 * 0.1f);
}

TEST_F(LevelRunTest, AReleaseBrakeReachingTheEndStandsThereUntilTheNextPress) {
    LevelSpec spec;
    spec.roadKnots = StraightRoad(40.f);  // D = 1 s
    Level* level = StartLevel(spec, 1.f);
    level->StartMoving();
    Frames(79);  // t = 0.84 at full speed; the brake covers about a quarter of the road
    // The end must be reached by the brake and not by driving, so the car has to be short of it at
    // the release. From 0.84 another quarter of the road would pass 1, and the time is capped
    // there.
    ASSERT_LT(RoadTime(*level), 0.9f);
    level->StopMoving();
    Run(1.5);
    EXPECT_EQ(RoadTime(*level), 1.f);
    // Arriving under the brake does not count as a win; the end is noticed only in a driving step,
    // which the next press supplies.
    EXPECT_FALSE(level->winShow);
    EXPECT_FALSE(winPanel_->activeSelf());
    EXPECT_EQ(State(), GameState::GameResume);

    level->StartMoving();
    EXPECT_TRUE(level->winShow);  // in the first step of the press
    // The win panel is due one second after the press: still hidden at 0.95 s, shown by 1.05 s.
    Run(0.95);
    EXPECT_FALSE(winPanel_->activeSelf());
    Run(0.1);
    EXPECT_TRUE(winPanel_->activeSelf());
    EXPECT_EQ(State(), GameState::GamePause);
}

// ---- Instant stops ----

TEST_F(LevelRunTest, CheckpointStopBrakesInATenthAndLocksInputForASecond) {
    Level* level = StartLevel();
    level->StartMoving();
    Run(2.0);
    level->InstantStop();
    EXPECT_EQ(State(), GameState::GamePause);
    EXPECT_TRUE(level->instantBrake);
    // Longer than the 0.1 s brake but well within the one-second lock.
    Run(0.15);
    const float stopped = RoadTime(*level);
    EXPECT_EQ(level->currentSpeedMultiplier, 0.f);
    // The smoke and the engine loop run on until the next release.
    EXPECT_TRUE(SmokeOn());
    EXPECT_TRUE(EngineLoop()->isPlaying());
    // A press during the lock is refused and leaves a log line, which is how the refusal is seen.
    level->StartMoving();
    EXPECT_EQ(CountLines("StartMovingReturn"), 1);
    // Brings the time since the stop to 0.95 s, just before the lock ends; the next 0.1 s takes it
    // past one second.
    Run(0.8);
    EXPECT_EQ(State(), GameState::GamePause);
    Run(0.1);
    EXPECT_EQ(State(), GameState::GameResume);
    EXPECT_FALSE(level->instantBrake);
    // The car does not start by itself.
    Run(0.5);
    EXPECT_EQ(RoadTime(*level), stopped);
}

TEST_F(LevelRunTest, CheckpointStopAtStandstillStillLocksInputAndLeavesSmokeAndLoop) {
    Level* level = StartLevel();
    level->StartMoving();
    Run(1.0);
    level->InstantStop();
    Run(1.0);  // stopped, unlocked; smoke and engine loop still on
    ASSERT_EQ(level->currentSpeedMultiplier, 0.f);
    ASSERT_EQ(State(), GameState::GameResume);
    const float t = RoadTime(*level);

    // The second stop finds nothing to brake, yet it must pause the game and lock input for a full
    // second just like the first.
    level->InstantStop();
    EXPECT_EQ(RoadTime(*level), t);
    EXPECT_EQ(State(), GameState::GamePause);
    EXPECT_TRUE(SmokeOn());
    EXPECT_TRUE(EngineLoop()->isPlaying());
    Run(0.95);
    EXPECT_TRUE(level->instantBrake);
    Run(0.1);
    EXPECT_FALSE(level->instantBrake);
    EXPECT_EQ(RoadTime(*level), t);
}

TEST_F(LevelRunTest, APressWhileTheEngineLoopRunsDoesNotRestartIt) {
    Level* level = StartLevel();
    level->StartMoving();
    Run(1.0);
    level->InstantStop();
    Run(1.0);
    // This take also empties the record, so the zero below concerns the second press alone.
    EXPECT_EQ(Count(TakeSounds(), "EngineLoop"), 1);
    level->StartMoving();
    EXPECT_EQ(Count(TakeSounds(), "EngineLoop"), 0);
}

TEST_F(LevelRunTest, DrivesWithoutAnEngineLoopSource) {
    Level* level = StartLevel({}, 1.f, /*withEngineLoop=*/false);
    level->StartMoving();
    Run(1.0);
    level->StopMoving();
    // Past the one-second ramp time, so the release brake has ended and the multiplier has been
    // cleared.
    Run(1.1);
    EXPECT_GT(RoadTime(*level), 0.f);
    EXPECT_EQ(level->currentSpeedMultiplier, 0.f);
}

// ---- Crash and revive ----

struct ReviveCase {
    // Road times before and after the revive, which steps back by 0.02: 0.5 becomes 0.48, while
    // 0.015 would give -0.005 and is held at 0.
    const char* name;
    float crashAt, revivedAt;
};

class LevelReviveTest : public LevelRunTest, public ::testing::WithParamInterface<ReviveCase> {};

TEST_P(LevelReviveTest, PutsTheCarTwoPercentBeforeTheCrash) {
    Level* level = StartLevel();
    // Places the car directly, without driving, so the saved checkpoint is exactly the case's
    // value.
    level->roadAnimator->setNormalizedTime(GetParam().crashAt);
    // Saving comes before the revive because the revive starts from the saved time, not from where
    // the car stands.
    level->SaveCurrentTimeAsCheckpoint();
    level->InstantStopOnHitCar();
    // Half of the one-second lock. The revive must end the lock itself, as the cleared
    // instantBrake below shows.
    Run(0.5);
    level->ReviveAtLastCheckpoint();
    EXPECT_NEAR(RoadTime(*level), GetParam().revivedAt, 1e-6f);
    EXPECT_EQ(level->currentSpeedMultiplier, 0.f);
    EXPECT_FALSE(level->instantBrake);
    EXPECT_FALSE(level->roadAnimator->IsPlaying());
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
    // Standing until the next press.
    Run(0.5);
    // By now the original lock would have run out as well, and its end must not move the revived
    // car.
    EXPECT_NEAR(RoadTime(*level), GetParam().revivedAt, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Positions, LevelReviveTest,
                         ::testing::Values(ReviveCase{"MidRoad", 0.5f, 0.48f},
                                           ReviveCase{"WithinTheFirstTwoPercent", 0.015f, 0.f}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(LevelRunTest, CrashStopDoesNotMoveTheCarOnAndLeavesTheGameState) {
    Level* level = StartLevel();
    level->StartMoving();
    Run(2.0);
    const float crash = RoadTime(*level);
    level->InstantStopOnHitCar();
    // Unlike InstantStop, this stop leaves the game state alone; pausing after a crash is the
    // business of whoever handles the collision.
    EXPECT_EQ(State(), GameState::GameResume);
    Run(0.1);
    EXPECT_NEAR(RoadTime(*level), crash, 1e-6f);
    EXPECT_EQ(level->currentSpeedMultiplier, 0.f);
    EXPECT_TRUE(level->instantBrake);
    Run(0.95);
    EXPECT_FALSE(level->instantBrake);
}

TEST_F(LevelRunTest, CrashTimelineThroughATrafficCarOnTheRoad) {
    LevelSpec spec;
    spec.extras = {kParkedCarAhead};
    Level* level = StartLevel(spec);
    level->StartMoving();
    // Negative until the crash is seen. The ramp covers about 20 units and full speed 40 per
    // second, so the parked car is met after roughly three seconds, and the loop gives up after
    // ten.
    double contact = -1;
    for (int i = 0; i < 60 * 10 && contact < 0; ++i) {
        Frames(1);
        if (level->instantBrake) contact = world_->time();
    }
    ASSERT_GE(contact, 0) << "no crash";
    EXPECT_EQ(Count(TakeSounds(), "CarHitBlast"), 1);
    EXPECT_EQ(State(), GameState::GamePause);
    const float crash = RoadTime(*level);
    // The crash position has been saved as the checkpoint in the same frame, ready for a revive.
    EXPECT_NEAR(level->lastCheckpointTime, crash, 1e-6f);

    // The fail panel is due 0.7 s after the contact, so it is checked at 0.68 s and at 0.72 s.
    Run(0.68);
    EXPECT_FALSE(failPanel_->activeSelf());
    Run(0.04);  // about 0.7 s after the contact
    EXPECT_TRUE(failPanel_->activeSelf());
    EXPECT_EQ(Count(TakeSounds(), "GameFail"), 1);
    // The event counts levels from one, while the stored level number is 0.
    EXPECT_EQ(CountEvents("Level_1_Fail"), 1);
    EXPECT_EQ(State(), GameState::GamePause);
    Run(0.3);  // 1 s: the input lock ends while the fail panel is shown
    EXPECT_EQ(State(), GameState::GameResume);
    EXPECT_FALSE(level->instantBrake);
    EXPECT_NEAR(RoadTime(*level), crash, 1e-6f);
}

TEST_F(LevelRunTest, ACrashSilencesTheEngineLoopUntilAPressAfterTheRevive) {
    LevelSpec spec;
    spec.extras = {kParkedCarAhead};
    Level* level = StartLevel(spec);
    level->StartMoving();
    Run(0.5);
    ASSERT_TRUE(EngineLoop()->isPlaying());
    for (int i = 0; i < 60 * 10 && !level->instantBrake; ++i)
        Frames(1);
    ASSERT_TRUE(level->instantBrake) << "no crash";
    EXPECT_FALSE(EngineLoop()->isPlaying()) << "silenced in the frame of the crash";
    Run(0.72);
    ASSERT_TRUE(failPanel_->activeSelf());
    // Far beyond the end of the input lock, so neither the unlock nor the fail panel may bring the
    // loop back.
    Run(10.0);  // the whole fail countdown, with the input lock over
    EXPECT_FALSE(EngineLoop()->isPlaying());
    EXPECT_EQ(Count(TakeSounds(), "EngineLoop"), 1) << "only the first press started it";

    // The revive comes first because it puts the car back before the crash and lifts any lock; the
    // loop itself starts only with the press.
    level->ReviveAtLastCheckpoint();
    level->StartMoving();
    EXPECT_TRUE(EngineLoop()->isPlaying());
    EXPECT_EQ(Count(TakeSounds(), "EngineLoop"), 1);
}

TEST_F(LevelRunTest, ReviveWithoutARoadSplineLogsAfterTheOtherSteps) {
    Level* level = StartLevel();
    level->roadAnimator->setContainer(nullptr);
    // Set by hand so that its clearing shows the revive went through its other steps before it
    // found no road.
    level->instantBrake = true;
    level->ReviveAtLastCheckpoint();
    EXPECT_FALSE(level->instantBrake);
    EXPECT_EQ(CountLines("Spline is null!"), 1);
}

// ---- End of the road ----

TEST_F(LevelRunTest, WinsOneSecondAfterTheEndAndOnlyOnce) {
    LevelSpec spec;
    // In 60 steps the ramp covers about 20.3 units, so the car reaches the end just as it gets to
    // full speed.
    spec.roadKnots = StraightRoad(20.f);
    Level* level = StartLevel(spec);
    level->StartMoving();
    double end = -1;
    // Stops in the very frame the win is registered, so the sounds and effects checked next belong
    // to that moment.
    for (int i = 0; i < 600 && end < 0; ++i) {
        Frames(1);
        if (level->winShow) end = world_->time();
    }
    ASSERT_GE(end, 0);
    EXPECT_EQ(RoadTime(*level), 1.f);
    std::vector<std::string> sounds = TakeSounds();
    EXPECT_EQ(Count(sounds, "CashPayment"), 1);
    EXPECT_EQ(Count(sounds, "Brake"), 0);  // the end-of-road brake is silent
    EXPECT_FALSE(EngineLoop()->isPlaying());
    engine::ParticleEffect* money = loader_->instantiatedCar->transform()
                                        .Find("Money")
                                        ->gameObject()
                                        .GetComponent<engine::ParticleEffect>();
    EXPECT_TRUE(money->isPlaying());

    // A press (and release) during the wait reaches the end again but starts nothing new.
    Run(0.5);
    level->StartMoving();
    level->StopMoving();
    // With the 0.5 s above this makes 0.95 s since the end. Had the press restarted the wait, the
    // panel would not be open 0.07 s later.
    Run(0.45);
    EXPECT_FALSE(winPanel_->activeSelf());
    Run(0.07);
    EXPECT_TRUE(winPanel_->activeSelf());
    EXPECT_EQ(State(), GameState::GamePause);
    // Extra time for a second win to show itself; the counts cover everything since the end of the
    // road and must still be one win sound, one event and no further payment sound.
    Run(2.0);
    sounds = TakeSounds();
    EXPECT_EQ(Count(sounds, "GameWin"), 1);
    EXPECT_EQ(Count(sounds, "CashPayment"), 0);
    EXPECT_EQ(CountEvents("Level_1_Win"), 1);
}

// The finger pressed again while the win is pending, during the silent end-of-road brake and
// after it, and held: the car stays at the end, quiet and without smoke, under the win panel.
TEST_F(LevelRunTest, APressWhileTheWinIsPendingStartsNeitherTheEngineLoopNorTheSmoke) {
    LevelSpec spec;
    spec.roadKnots = StraightRoad(20.f);
    Level* level = StartLevel(spec);
    level->StartMoving();
    for (int i = 0; i < 600 && !level->winShow; ++i)
        Frames(1);
    ASSERT_TRUE(level->winShow);
    ASSERT_TRUE(SmokeOn()) << "the silent brake turns it off only after the ramp time";
    TakeSounds();

    // The waits add up: the first press comes 0.2 s after the end, while the silent brake still
    // runs, and the second about 0.6 s after it.
    for (const double wait : {0.2, 0.4}) {
        SCOPED_TRACE(wait);
        Run(wait);
        level->StartMoving();
        EXPECT_FALSE(EngineLoop()->isPlaying());
        // The smoke was on before the first press, so it is the press that turns it off while the
        // win is pending.
        EXPECT_TRUE(SmokeOff());
        Frames(1);
        EXPECT_EQ(RoadTime(*level), 1.f);
    }
    // Takes the total to about 1.08 s, past the one-second wait for the win panel.
    Run(0.45);
    ASSERT_TRUE(winPanel_->activeSelf());
    EXPECT_FALSE(EngineLoop()->isPlaying());
    EXPECT_TRUE(SmokeOff());
    // No release was made, so the finger still counts as held while the panel is open, and the
    // loop must stay silent throughout.
    Run(3.0);
    EXPECT_FALSE(EngineLoop()->isPlaying());
    EXPECT_EQ(Count(TakeSounds(), "EngineLoop"), 0);
}

}  // namespace
}  // namespace levelruntest
