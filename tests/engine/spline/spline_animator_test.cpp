/*
 * Checks the component that moves an object along a spline container, by time or by speed, with
 * looping, start offset and alignment. The fixture lays a straight road of 10 units along +x, so a
 * normalised time t puts the car at x = 10 t. Tests configure the animator, start it with Play()
 * and tick the world in fixed frames, then compare its time, its playing state and the car's
 * transform. Others write the normalised time directly, which places the car without a frame. The
 * later tests disable, deactivate or destroy what the animator depends on while it runs.
 */
#include "engine/spline/spline_animator.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/game_object.h"
#include "engine/reflection.h"
#include "engine/world.h"
#include "spline_test_support.h"

namespace {

using engine::GameObject;
using engine::Spline;
using engine::SplineAnimator;
using engine::SplineContainer;
using engine::SplineKnot;
using Loop = SplineAnimator::LoopMode;
using Method = SplineAnimator::Method;

// A frame time that adds up exactly in binary.
constexpr double kFrame = 1.0 / 64;

using test::ExpectVec;
using test::Knot;

// Where the animated object stands in Update and in LateUpdate: the animator moves it between.
class PositionProbe : public engine::Component {
  public:
    // One entry per frame in each list; only x is kept, since the road used with this probe runs
    // along +x.
    std::vector<float> inUpdate, inLateUpdate;
    void Update() override { inUpdate.push_back(transform().position().x); }
    void LateUpdate() override { inLateUpdate.push_back(transform().position().x); }
};

// A road 10 units long along +x, and a car on it.
class SplineAnimatorTest : public ::testing::Test {
  protected:
    // The world member already exists here, so the road and the car are created in it. Loop mode,
    // method and duration stay at their defaults, and tests that depend on them set them first.
    void SetUp() override {
        GameObject* roadObject = GameObject::Create("Road");
        road = roadObject->AddComponent<SplineContainer>();
        road->setSpline(Spline({Knot({0, 0, 0}), Knot({10, 0, 0})}));
        car = GameObject::Create("Car");
        animator = car->AddComponent<SplineAnimator>();
        animator->setContainer(road);
    }
    void Run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest whole frame, so a quotient just below
        // an integer does not lose one. Run(2.5) makes 160 ticks.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i)
            world.Tick(kFrame);
    }
    float carX() const { return car->transform().position().x; }

    engine::World world;
    SplineContainer* road = nullptr;
    GameObject* car = nullptr;
    SplineAnimator* animator = nullptr;
};

// One run with a duration of 2 s: the seconds that pass, then the normalised time and playing
// state expected afterwards.
struct LoopCase {
    const char* name;
    Loop mode;
    double elapsed;
    float normalizedTime;
    bool playing;
};
// GoogleTest finds this overload through the parameter's namespace and prints the case's name in
// place of its raw bytes.
void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

class SplineAnimatorLoopTest : public SplineAnimatorTest,
                               public ::testing::WithParamInterface<LoopCase> {};

TEST_P(SplineAnimatorLoopTest, TimeBasedRunOverTheDuration) {
    const LoopCase& c = GetParam();
    animator->setLoopMode(c.mode);
    animator->setDuration(2.f);
    animator->Play();
    Run(c.elapsed);
    EXPECT_NEAR(animator->normalizedTime(), c.normalizedTime, 1e-4f);
    EXPECT_EQ(animator->IsPlaying(), c.playing);
    EXPECT_NEAR(carX(), 10.f * c.normalizedTime, 1e-3f);
}

// Elapsed time over the duration gives the number of runs. 2.5 s is 1.25 runs: Once stops at 1,
// Loop wraps to 0.25, and PingPong is a quarter of the way back, at 0.75. After 4.5 s, 2.25 runs,
// PingPong moves forward again at 0.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplineAnimatorLoopTest,
    ::testing::Values(LoopCase{"OnceHalfway", Loop::Once, 1.0, 0.5f, true},
                      LoopCase{"OnceStopsAtTheEnd", Loop::Once, 2.5, 1.f, false},
                      LoopCase{"LoopWraps", Loop::Loop, 2.5, 0.25f, true},
                      LoopCase{"LoopWrapsTwice", Loop::Loop, 4.75, 0.375f, true},
                      LoopCase{"PingPongReturns", Loop::PingPong, 2.5, 0.75f, true},
                      LoopCase{"PingPongGoesAgain", Loop::PingPong, 4.5, 0.25f, true}));

TEST_F(SplineAnimatorTest, SpeedBasedIgnoresANewDuration) {
    animator->setMethod(Method::Speed);
    animator->setSpeed(5.f);
    // 10 units at 5 units a second take 2 s; under the speed method the duration follows from
    // length and speed, so the 100 written next has no effect.
    EXPECT_FLOAT_EQ(animator->duration(), 2.f);
    animator->setDuration(100.f);
    EXPECT_FLOAT_EQ(animator->duration(), 2.f);
    animator->setLoopMode(Loop::Once);
    animator->Play();
    Run(1.0);
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-4f);

    // Back to time-based at the same pace; from then on the duration governs.
    animator->setMethod(Method::Time);
    EXPECT_FLOAT_EQ(animator->duration(), 2.f);
    animator->setDuration(4.f);
    EXPECT_FLOAT_EQ(animator->duration(), 4.f);
    Run(1.0);
    // The position of 0.5 is kept through the change of method and duration, and 1 s of the new 4
    // s adds 0.25.
    EXPECT_NEAR(animator->normalizedTime(), 0.75f, 1e-4f);
}

TEST_F(SplineAnimatorTest, SpeedFollowsTheWorldLength) {
    road->transform().setLocalScale({2, 2, 2});
    animator->setMethod(Method::Speed);
    animator->setSpeed(5.f);
    // Doubling the scale makes the road 20 world units long, which takes 4 s at speed 5; the
    // spline's local length would give 2 s.
    EXPECT_FLOAT_EQ(animator->duration(), 4.f);
}

// Mode, start position, loop mode and then duration, as a lane's traffic is started: the new
// duration keeps the position.
TEST_F(SplineAnimatorTest, ANewDurationKeepsTheNormalisedTime) {
    animator->setMethod(Method::Time);
    animator->setNormalizedTime(0.05f);
    animator->setLoopMode(Loop::Loop);
    // A length of 10 over a speed of 10 gives 1 s, so the half second run below adds 0.5 to the
    // starting 0.05.
    animator->setDuration(road->CalculateLength() / 10.f);
    animator->Play();
    EXPECT_NEAR(animator->normalizedTime(), 0.05f, 1e-6f);
    Run(0.5);
    EXPECT_NEAR(animator->normalizedTime(), 0.55f, 1e-4f);
    EXPECT_NEAR(carX(), 5.5f, 1e-3f);
}

TEST_F(SplineAnimatorTest, WritingTheNormalisedTimePlacesAtOnce) {
    struct Case {
        float written, read, x;
    };
    // Times outside 0 to 1 are clamped to the nearer end: 1.5 reads back as 1, and -1 as 0.
    for (const Case& c : {Case{0.3f, 0.3f, 3.f}, Case{1.5f, 1.f, 10.f}, Case{-1.f, 0.f, 0.f},
                          Case{0.9f, 0.9f, 9.f}}) {
        animator->setNormalizedTime(c.written);
        EXPECT_FLOAT_EQ(animator->normalizedTime(), c.read) << c.written;
        EXPECT_NEAR(carX(), c.x, 1e-3f) << c.written;  // no frame has run
    }
    EXPECT_FALSE(animator->IsPlaying());
    Run(1.0);
    EXPECT_NEAR(carX(), 9.f, 1e-3f);  // paused: stays where it was put
}

TEST_F(SplineAnimatorTest, PauseHoldsAndPlayResumes) {
    animator->setLoopMode(Loop::Once);
    animator->setDuration(4.f);
    animator->Play();
    Run(1.0);
    animator->Pause();
    EXPECT_FALSE(animator->IsPlaying());
    Run(1.0);
    // Only the first second counts, a quarter of the 4 s; the one spent paused is not made up
    // after Play() either.
    EXPECT_NEAR(animator->normalizedTime(), 0.25f, 1e-4f);
    animator->Play();
    Run(1.0);
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-4f);
}

TEST_F(SplineAnimatorTest, PlayAfterASingleRunStartsOver) {
    animator->setLoopMode(Loop::Once);
    animator->setDuration(1.f);
    animator->Play();
    // Runs past the end, so the animator has stopped by itself at 1 and the next Play() cannot
    // simply resume.
    Run(1.5);
    ASSERT_FALSE(animator->IsPlaying());
    animator->Play();
    // The time and the car are back at the start as soon as Play() returns, before any frame.
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.f);
    EXPECT_NEAR(carX(), 0.f, 1e-4f);
    Run(0.5);
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-4f);
}

TEST_F(SplineAnimatorTest, ZeroDurationEndsASingleRunAtOnce) {
    animator->setLoopMode(Loop::Once);
    animator->setDuration(0.f);
    animator->Play();
    // One frame is enough to finish, and the time must be exactly 1, not the result of dividing by
    // the zero duration.
    world.Tick(kFrame);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 1.f);
    EXPECT_FALSE(animator->IsPlaying());
}

TEST_F(SplineAnimatorTest, MovesBetweenUpdateAndLateUpdate) {
    auto* probe = car->AddComponent<PositionProbe>();
    animator->setDuration(1.f);
    animator->Play();
    world.Tick(0.25);
    world.Tick(0.25);
    // A tick of 0.25 s moves the car 2.5 units. Update still sees where the previous frame left
    // it, while LateUpdate sees this frame's place.
    EXPECT_EQ(probe->inUpdate, (std::vector<float>{0.f, 2.5f}));
    EXPECT_EQ(probe->inLateUpdate, (std::vector<float>{2.5f, 5.f}));
}

TEST_F(SplineAnimatorTest, DisabledOrInactiveAnimatorsStandStill) {
    animator->setDuration(1.f);
    animator->Play();
    animator->setEnabled(false);
    Run(0.25);
    // Play() was called, but a disabled animator does not advance. Once enabled it goes on from 0
    // without catching up on the time missed.
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.f);
    animator->setEnabled(true);
    Run(0.25);
    EXPECT_NEAR(animator->normalizedTime(), 0.25f, 1e-4f);
    car->SetActive(false);
    Run(0.25);
    EXPECT_NEAR(animator->normalizedTime(), 0.25f, 1e-4f);
}

// Animators leave the walk from any place in it and come back: the rest keep running, and each
// one that left stands still.
TEST_F(SplineAnimatorTest, AnimatorsLeaveAndRejoinTheWalkFromAnyPlace) {
    // The fixture's animator is car 0; five more on the same road give the walk a first, a last
    // and several places between.
    std::vector<SplineAnimator*> cars{animator};
    for (int i = 1; i < 6; ++i) {
        cars.push_back(GameObject::Create("Car")->AddComponent<SplineAnimator>());
        cars.back()->setContainer(road);
    }
    for (SplineAnimator* a : cars) {
        a->setDuration(4.f);
        a->setLoopMode(Loop::Once);
        a->Play();
    }
    auto expectTimes = [&](const std::vector<float>& want) {
        for (size_t i = 0; i < cars.size(); ++i)
            EXPECT_NEAR(cars[i]->normalizedTime(), want[i], 1e-4f) << "car " << i;
    };
    cars[0]->setEnabled(false);  // the first, the last and one between
    cars[5]->setEnabled(false);
    // Leaves through its inactive object rather than by being disabled, which has to take it out
    // of the walk as well.
    cars[2]->gameObject().SetActive(false);
    Run(1);
    // One second of the 4 s duration adds 0.25 to each animator that ran; cars 0, 2 and 5 stood
    // still.
    expectTimes({0, .25f, 0, .25f, .25f, 0});
    cars[5]->setEnabled(true);
    cars[0]->setEnabled(true);
    cars[3]->setEnabled(false);
    cars[3]->setEnabled(false);  // twice: still out once
    Run(1);
    expectTimes({.25f, .5f, 0, .25f, .5f, .25f});
    // Car 1 is removed in the same frame in which cars 2 and 3 come back, so the walk has to cope
    // with leaving and joining together.
    GameObject::Destroy(&cars[1]->gameObject());
    cars[2]->gameObject().SetActive(true);
    cars[3]->setEnabled(true);
    world.Tick(kFrame);  // car 1 goes at the end of this frame
    // The pointer to the destroyed car must leave the list before its time is read. From here on
    // the indices are one lower for the cars after it.
    cars.erase(cars.begin() + 1);
    // The tick above already counted for the cars that remain, so this completes exactly one
    // second.
    Run(1 - kFrame);
    expectTimes({.5f, .25f, .5f, .75f, .5f});
}

TEST_F(SplineAnimatorTest, ADestroyedContainerLeavesTheObjectWhereItIs) {
    animator->setDuration(1.f);
    animator->Play();
    Run(0.25);
    GameObject::Destroy(&road->gameObject());
    world.Tick(kFrame);  // the road goes at the end of this frame
    // Taken after the frame in which the road goes, since the car may still move during that
    // frame.
    const float x = carX();
    Run(0.5);
    EXPECT_EQ(animator->container(), nullptr);
    EXPECT_FLOAT_EQ(carX(), x);
    // Without a container, writing a time has no path to place the car on, so the car must stay
    // where it is.
    animator->setNormalizedTime(0.8f);
    EXPECT_FLOAT_EQ(carX(), x);
}

TEST_F(SplineAnimatorTest, StartOffsetWrapsAroundTheSpline) {
    animator->startOffset = 0.25f;
    struct Case {
        float time, x;
    };
    // Time and offset are added and wrapped past 1: 0.9 + 0.25 gives 1.15, which is 0.15 or x =
    // 1.5. A sum of exactly 1, from 0.75, stays at the end, x = 10, instead of jumping back to 0.
    for (const Case& c : {Case{0.f, 2.5f}, Case{0.5f, 7.5f}, Case{0.75f, 10.f}, Case{0.9f, 1.5f}}) {
        animator->setNormalizedTime(c.time);
        EXPECT_NEAR(carX(), c.x, 1e-3f) << c.time;
    }
}

TEST_F(SplineAnimatorTest, FollowsAMovedContainer) {
    road->transform().setPosition({0, 0, 5});
    road->transform().setLocalEulerAngles({0, 90, 0});  // now runs from (0, 0, 5) towards -z
    animator->setNormalizedTime(0.5f);
    // Halfway is 5 units from (0, 0, 5) towards -z, which is the world origin.
    ExpectVec(car->transform().position(), {0, 0, 0});
}

TEST_F(SplineAnimatorTest, PlacesAnObjectUnderAnotherParent) {
    GameObject* mount = GameObject::Create("Mount");
    mount->transform().setPosition({100, 0, 0});
    mount->transform().setLocalEulerAngles({0, 45, 0});
    car->transform().SetParent(&mount->transform());
    animator->setNormalizedTime(0.4f);
    // The car follows the road in world space: 0.4 of the way is x = 4, whatever the offset and
    // turn of its parent. Writing that position as a local one would put it near the mount
    // instead.
    ExpectVec(car->transform().position(), {4, 0, 0});
}

// The directions expected with the road at the origin and not turned; the test itself derives
// those for the turned road.
struct AlignmentCase {
    const char* name;
    SplineAnimator::Alignment alignment;
    SplineAnimator::UpAxis upAxis;
    glm::vec3 forward, up;
};
void PrintTo(const AlignmentCase& c, std::ostream* os) {
    *os << c.name;
}

class SplineAnimatorAlignmentTest : public SplineAnimatorTest,
                                    public ::testing::WithParamInterface<AlignmentCase> {};

// The road's knots are rolled a quarter turn about its direction, so its up is +z. On a road in
// world space, and on one moved and turned a quarter about y, whose directions turn with it.
TEST_P(SplineAnimatorAlignmentTest, Orientation) {
    const AlignmentCase& c = GetParam();
    road->setSpline(Spline({Knot({0, 0, 0}, {90, 0, 0}), Knot({0, 0, 0}, {90, 0, 0})}));
    // Both knots start at the same point, and moving the second through spline() gives the road
    // its diagonal. The animator has to follow this edit made in place, not just a spline set as a
    // whole.
    road->spline().SetKnot(1, Knot({10, 10, 0}, {90, 0, 0}));
    // Facing backwards first makes None distinguishable: its expected forward of -z is this
    // rotation left untouched.
    car->transform().setLocalEulerAngles({0, 180, 0});
    animator->alignment = c.alignment;
    animator->upAxis = c.upAxis;
    animator->setNormalizedTime(0.5f);
    ExpectVec(car->transform().forward(), c.forward);
    ExpectVec(car->transform().up(), c.up);

    road->transform().setPosition({5, 0, 0});
    road->transform().setLocalEulerAngles({0, 90, 0});
    animator->setNormalizedTime(0.5f);
    // With None the car keeps its own rotation, so the road's turn must not reach it; the
    // identity, with w written first, leaves the expected directions unchanged. In the other cases
    // they turn with the road.
    const glm::quat turn = c.alignment == SplineAnimator::Alignment::None
                               ? glm::quat(1, 0, 0, 0)
                               : road->transform().rotation();
    // (5, 5, 0) is the midpoint of the diagonal in the road's own space. The position follows the
    // road even when the alignment is None.
    ExpectVec(car->transform().position(), road->transform().TransformPoint({5, 5, 0}));
    ExpectVec(car->transform().forward(), turn * c.forward);
    ExpectVec(car->transform().up(), turn * c.up);
}

// Half the square root of two: each component of a unit vector along the diagonal in the xy plane.
constexpr float kR = 0.70710678f;
// In both tangent cases forward is the diagonal. Spline up is the rolled knots' +z, while world up
// is +y tilted until it is perpendicular to the diagonal, which gives (-kR, kR, 0).
INSTANTIATE_TEST_SUITE_P(Cases, SplineAnimatorAlignmentTest,
                         ::testing::Values(AlignmentCase{"None",
                                                         SplineAnimator::Alignment::None,
                                                         SplineAnimator::UpAxis::Spline,
                                                         {0, 0, -1},
                                                         {0, 1, 0}},
                                           AlignmentCase{"TangentSplineUp",
                                                         SplineAnimator::Alignment::Tangent,
                                                         SplineAnimator::UpAxis::Spline,
                                                         {kR, kR, 0},
                                                         {0, 0, 1}},
                                           AlignmentCase{"TangentWorldUp",
                                                         SplineAnimator::Alignment::Tangent,
                                                         SplineAnimator::UpAxis::World,
                                                         {kR, kR, 0},
                                                         {-kR, kR, 0}}));

TEST(SplineAnimatorAwakeTest, PlayOnAwakeStartsWhenTheObjectFirstRuns) {
    engine::World world;
    auto* road = GameObject::Create("Road")->AddComponent<SplineContainer>();
    road->setSpline(Spline({Knot({0, 0, 0}), Knot({10, 0, 0})}));
    for (bool playOnAwake : {false, true}) {
        GameObject* car = GameObject::Create("Car");
        // Made inactive before the component is added, so that waking waits until the container,
        // the flag and the offset are set.
        car->SetActive(false);
        auto* animator = car->AddComponent<SplineAnimator>();
        animator->setContainer(road);
        animator->playOnAwake = playOnAwake;
        animator->startOffset = 0.5f;
        EXPECT_FALSE(animator->IsPlaying());
        car->SetActive(true);
        EXPECT_EQ(animator->IsPlaying(), playOnAwake);
        // An offset of 0.5 on 10 units is x = 5 in both rounds, so the car is placed on waking
        // even when it does not start playing.
        EXPECT_NEAR(car->transform().position().x, 5.f, 1e-3f);  // placed on waking
    }
}

}  // namespace
