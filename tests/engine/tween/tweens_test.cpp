/*
 * Exercises tweens started from code, from creation through easing, delay, loops and pause to
 * completion or kill. The fixture holds a world, a marker under a transformed parent and a counter
 * that completion callbacks raise. A test starts tweens on the marker, advances the world by ticks
 * and compares the transform with values worked out from the easing curve. Later tests cover
 * lifetime: destroyed targets, handles that outlive their tween, callbacks that start more tweens
 * and callbacks that throw.
 */
#include "engine/tween/tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/world.h"

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Transform;
using engine::Tween;
using engine::Tweens;

namespace {

// Stands in for a UI rect with an anchored position.
class FakeRect : public engine::Component {
  public:
    // Tweened one axis at a time through the getter and setter pairs below, which are given to
    // Tweens::Float as template arguments. Each setter leaves the other axis alone, so a slide in
    // x keeps y.
    glm::vec2 anchoredPosition{0.f};
};
float AnchoredX(const FakeRect& r) {
    return r.anchoredPosition.x;
}
void SetAnchoredX(FakeRect& r, float x) {
    r.anchoredPosition.x = x;
}
float AnchoredY(const FakeRect& r) {
    return r.anchoredPosition.y;
}
void SetAnchoredY(FakeRect& r, float y) {
    r.anchoredPosition.y = y;
}

// Signed turn about y, in degrees, of `q` relative to `from`.
float YawFrom(const glm::quat& from, const glm::quat& q) {
    glm::quat rel = glm::inverse(from) * q;
    // q and -q are the same rotation. Choosing the one with w >= 0 keeps the result within -180 to
    // 180 degrees, so a turn of 270 reads as -90.
    if (rel.w < 0) rel = -rel;
    // The quaternion holds half the angle: for a quarter turn y and w are both about 0.707, atan2
    // gives 45 degrees and doubling gives 90. This holds for turns about y alone.
    return glm::degrees(2.f * std::atan2(rel.y, rel.w));
}

// The outer abs accepts either sign of the quaternion. The dot product is the cosine of half the
// angle between the two, so the tolerance lets about half a degree pass.
bool SameRotation(const glm::quat& a, const glm::quat& b) {
    return std::abs(std::abs(glm::dot(a, b)) - 1.f) < 1e-5f;
}

class TweenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::ClearCaptured();
        // Under a moved, turned and scaled parent, so local and world values differ.
        parent->transform().setLocalPosition({10, 0, 0});
        parent->transform().setLocalEulerAngles({0, 90, 0});
        parent->transform().setLocalScale(glm::vec3(2.f));
        marker().setLocalPosition({1, 0, 3});
    }
    // Frames of 1/64 s, exact in binary, so the times below land on whole frames.
    void Run(double seconds) {
        // A time under half a frame rounds to no tick at all; 0.125 s is 8 ticks.
        for (long i = 0, n = std::lround(seconds * 64); i < n; ++i)
            world.Tick(1.0 / 64);
    }
    // Reaches through object, so it must not be called once the marker has been destroyed.
    Transform& marker() { return object->transform(); }

    // Member order matters: the world exists before the two Create calls run, and parent is set
    // before object takes its transform as parent.
    engine::World world;
    GameObject* parent = GameObject::Create("Level");
    GameObject* object = GameObject::Create("Marker", &parent->transform());
    int completed = 0;
};

// The cases share one marker and one rect, and each begins where the one before left them. That is
// why the last check still expects x at -300 while only y was tweened.
TEST_F(TweenTest, EachKindReachesItsTargetAndCompletesOnce) {
    auto* rect = object->AddComponent<FakeRect>();
    glm::quat before;  // the rotation as the case starts
    struct Case {
        const char* name;
        // A function rather than a ready tween, so that the tween starts in its own turn and reads
        // the values of that moment.
        std::function<Tween()> start;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"local height", [&] { return Tweens::LocalMoveY(marker(), 2.5f, 0.5f); },
         [&] { EXPECT_EQ(marker().localPosition(), glm::vec3(1, 2.5f, 3)); }},
        {"local position",
         [&] {
             return Tweens::LocalMove(marker(), {4, 5, 6}, 0.5f);
         },
         [&] { EXPECT_EQ(marker().localPosition(), glm::vec3(4, 5, 6)); }},
        {"world position",
         [&] {
             return Tweens::Move(marker(), {1, 2, 3}, 0.5f);
         },
         [&] {
             const glm::vec3 p = marker().position();
             // Compared with a tolerance, unlike the local cases, since a world position passes
             // through the parent's turn and scale.
             EXPECT_NEAR(p.x, 1, 1e-4f);
             EXPECT_NEAR(p.y, 2, 1e-4f);
             EXPECT_NEAR(p.z, 3, 1e-4f);
         }},
        {"scale", [&] { return Tweens::Scale(marker(), 0.f, 1.f); },
         [&] { EXPECT_EQ(marker().localScale(), glm::vec3(0.f)); }},
        {"added rotation",
         [&] {
             return Tweens::LocalRotateBy(marker(), {0, 90, 0}, 0.5f);
         },
         [&] {
             // The added turn is multiplied on the right, so it is about the marker's own axes and
             // not the parent's.
             EXPECT_TRUE(
                 SameRotation(marker().localRotation(), before * Transform::Euler({0, 90, 0})));
         }},
        {"punch",
         [&] {
             return Tweens::PunchRotation(marker(), {0, 30, 0}, 0.5f, 4, 0.9f);
         },
         [&] { EXPECT_TRUE(SameRotation(marker().localRotation(), before)); }},
        {"anchored x", [&] { return Tweens::Float<&AnchoredX, &SetAnchoredX>(*rect, -300.f, 1.f); },
         [&] { EXPECT_EQ(rect->anchoredPosition, glm::vec2(-300, 0)); }},
        {"anchored y", [&] { return Tweens::Float<&AnchoredY, &SetAnchoredY>(*rect, -650.f, 1.f); },
         [&] { EXPECT_EQ(rect->anchoredPosition, glm::vec2(-300, -650)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        completed = 0;
        // Must be stored before the tween starts, as the two rotation checks compare with it.
        before = marker().localRotation();
        Tween t = c.start().OnComplete([this] { ++completed; });
        // 0.25 s is short of the shortest duration, 0.5 s. The second run brings the total to 1.25
        // s, past the longest of 1 s, and would also show a callback that fires twice.
        Run(0.25);
        EXPECT_TRUE(t.IsActive());
        EXPECT_EQ(completed, 0);
        Run(1.0);
        c.check();
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(t.IsActive());
    }
    EXPECT_EQ(Tweens::System().ActiveCount(), 0);
}

TEST_F(TweenTest, DefaultEasingIsOutQuadOnGameTime) {
    marker().setLocalPosition({0, 0, 0});
    Tweens::LocalMoveY(marker(), 1.f, 1.f);
    Run(0.5);
    // No ease is set, so 1 - 0.5 * 0.5 = 0.75 tells OutQuad from Linear, which would give 0.5.
    EXPECT_FLOAT_EQ(marker().localPosition().y, 0.75f);
    // The world is still ticked for a second, twice what the tween has left, yet it must not move.
    world.setTimeScale(0);
    Run(1.0);
    EXPECT_FLOAT_EQ(marker().localPosition().y, 0.75f) << "stopped game time holds tweens";
}

TEST_F(TweenTest, AddedRotationTurnsTheWholeWayAboutItsOwnAxis) {
    // Tilted first: a turn about the own vertical axis differs from one about the world's.
    const glm::quat start = Transform::Euler({30, 0, 0});
    marker().setLocalRotation(start);
    // Two whole turns end on the starting rotation. Blending between the start and end quaternions
    // would therefore show no motion, so the steps in between carry the proof.
    Tweens::LocalRotateBy(marker(), {0, 720, 0}, 1.f).SetEase(Ease::Linear);
    for (int eighth = 1; eighth <= 8; ++eighth) {
        Run(0.125);
        // Wraps the angle into the range YawFrom reports: at the third eighth, 270 + 180 = 450,
        // 450 mod 360 = 90 and 90 - 180 = -90.
        const float expected = std::fmod(90.f * static_cast<float>(eighth) + 180.f, 360.f) - 180.f;
        EXPECT_NEAR(YawFrom(start, marker().localRotation()), expected, 1e-2f)
            << "at eighth " << eighth;
    }
    EXPECT_TRUE(SameRotation(marker().localRotation(), start));

    // The pick-up spin: in-out-back easing turns it round and ends where it began.
    Tween spin = Tweens::LocalRotateBy(marker(), {0, 720, 0}, 0.5f).SetEase(Ease::InOutBack);
    float farthest = 0;
    while (spin.IsActive()) {
        // Fine steps, about 1.4 degrees a frame on average, so that some sample falls near the
        // half turn. At 1/64 s the average would be 22.5 degrees and could jump over it.
        world.Tick(1.0 / 1024);
        farthest = std::max(farthest, std::abs(YawFrom(start, marker().localRotation())));
    }
    EXPECT_GT(farthest, 170.f);
    EXPECT_TRUE(SameRotation(marker().localRotation(), start));
}

TEST_F(TweenTest, PunchSwingsBothWaysWithinItsStrengthAndReturns) {
    const glm::quat start = Transform::Euler({0, 45, 0});
    // Elasticity decides how far the swing goes to the other side: 0.9 must pass -10 degrees,
    // while 0 must stay on the side of the punch.
    for (float elasticity : {0.9f, 0.f}) {
        SCOPED_TRACE(elasticity);
        marker().setLocalRotation(start);
        Tween t =
            Tweens::PunchRotation(marker(), {0, 30, 0}, 0.5f, 4, elasticity).SetEase(Ease::Linear);
        float highest = 0, lowest = 0;
        while (t.IsActive()) {
            // One frame at a time, giving about 32 samples of the swing from which the extremes
            // are kept.
            Run(1.0 / 64);
            const float yaw = YawFrom(start, marker().localRotation());
            highest = std::max(highest, yaw);
            lowest = std::min(lowest, yaw);
        }
        EXPECT_GT(highest, 20.f);
        // The small margin is for float rounding only; the swing may not exceed the 30 degrees
        // asked for.
        EXPECT_LE(highest, 30.f + 1e-3f);
        if (elasticity > 0)
            EXPECT_LT(lowest, -10.f);
        else
            EXPECT_GT(lowest, -1e-3f) << "no elasticity never swings past the start";
        EXPECT_TRUE(SameRotation(marker().localRotation(), start));
    }
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
    struct Case {
        // Counts the passes in total, so 2 with Yoyo is once there and once back; -1 never ends.
        int loops;
        LoopType type;
        std::vector<std::pair<double, float>> heightAt;  // after that much more time
        bool completes;
    };
    // Second row: 1.25 s is 0.25 into the second pass, 2.5 s is half of the third, and 3 s is the
    // end, which stays at 1. In the third row 11.25 s falls in a pass going back, so the height is
    // 1 - 0.25 = 0.75.
    const Case cases[] = {
        {2, LoopType::Yoyo, {{0.5, 0.5f}, {0.5, 1.f}, {0.5, 0.5f}, {0.5, 0.f}, {1.0, 0.f}}, true},
        {3, LoopType::Restart, {{1.25, 0.25f}, {1.25, 0.5f}, {0.5, 1.f}}, true},
        {-1, LoopType::Yoyo, {{10.25, 0.25f}, {1.0, 0.75f}, {20.0, 0.75f}}, false},
        {-1, LoopType::Restart, {{7.5, 0.5f}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        marker().setLocalPosition({0, 0, 0});
        completed = 0;
        Tween t = Tweens::LocalMoveY(marker(), 1.f, 1.f)
                      .SetEase(Ease::Linear)
                      .SetLoops(c.loops, c.type)
                      .OnComplete([this] { ++completed; });
        double clock = 0;
        for (auto [after, height] : c.heightAt) {
            Run(after);
            clock += after;
            EXPECT_NEAR(marker().localPosition().y, height, 1e-4f) << "at " << clock;
        }
        EXPECT_EQ(completed, c.completes ? 1 : 0);
        EXPECT_EQ(t.IsActive(), !c.completes);
        // The endless tweens would otherwise go on writing the height during the next case. For
        // those that have ended this does nothing.
        t.Kill();
    }
}

TEST_F(TweenTest, LongFrameCrossesSeveralLoops) {
    marker().setLocalPosition({0, 0, 0});
    Tweens::LocalMoveY(marker(), 1.f, 1.f).SetEase(Ease::Linear).SetLoops(3).OnComplete([this] {
        ++completed;
    });
    // One tick passes two whole loops and lands 0.25 into the third, so the remainder must carry
    // over and no loop end may count as completion.
    world.Tick(2.25);
    EXPECT_NEAR(marker().localPosition().y, 0.25f, 1e-4f);
    EXPECT_EQ(completed, 0);
    // Goes far beyond the end; the height must stop exactly at 1 and the callback must come once.
    world.Tick(5.0);
    EXPECT_EQ(marker().localPosition().y, 1.f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartWhenItEnds) {
    Tweens::LocalMoveY(marker(), 1.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f).OnComplete([this] {
        ++completed;
    });
    Run(0.25);
    EXPECT_EQ(marker().localPosition().y, 0.f);
    marker().setLocalPosition({1, 2, 3});  // moved while the tween waits
    // The clock is now at 1 s, half a second after the delay: half way from 2 to 1 is 1.5. A start
    // read at creation, when y was 0, would give 0.5.
    Run(0.75);
    EXPECT_NEAR(marker().localPosition().y, 1.5f, 1e-5f);
    Run(0.5);
    EXPECT_EQ(marker().localPosition().y, 1.f);
    EXPECT_EQ(completed, 1);

    // A frame longer than the delay plays the rest of it.
    marker().setLocalPosition({0, 0, 0});
    Tweens::LocalMoveY(marker(), 1.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    // 0.75 s less the delay of 0.5 s leaves 0.25 s of movement.
    world.Tick(0.75);
    EXPECT_NEAR(marker().localPosition().y, 0.25f, 1e-5f);
}

TEST_F(TweenTest, RelativeValuesAreOffsetsFromTheStart) {
    Tweens::LocalMove(marker(), {1, 1, 0}, 0.5f).SetRelative();
    // The offset is added, not multiplied: 1 + 1 = 2. It runs beside the move on the same
    // transform without disturbing it.
    Tweens::Scale(marker(), 1.f, 0.5f).SetRelative();
    Run(0.5);
    EXPECT_EQ(marker().localPosition(), glm::vec3(2, 1, 3));
    EXPECT_EQ(marker().localScale(), glm::vec3(2.f));
}

TEST_F(TweenTest, KillByIdStopsEveryCarrierWhereItIs) {
    GameObject* other = GameObject::Create("Marker2");
    Tweens::LocalMoveY(marker(), 10.f, 1.f).SetId("ByDefaultMoving").OnComplete([this] {
        ++completed;
    });
    Tweens::Scale(other->transform(), 3.f, 1.f).SetId("ByDefaultMoving").OnComplete([this] {
        ++completed;
    });
    Tween spin = Tweens::LocalRotateBy(marker(), {0, 720, 0}, 1.f).SetId("Spin");
    Run(0.5);
    const float height = marker().localPosition().y;
    const glm::vec3 scale = other->transform().localScale();
    // Half way through the default OutQuad: 10 * 0.75.
    EXPECT_FLOAT_EQ(height, 7.5f);

    // A plain kill leaves the values where they are and skips the callbacks, so completed is still
    // 0 further down.
    EXPECT_EQ(Tweens::KillById("ByDefaultMoving"), 2);
    Run(1.0);
    EXPECT_EQ(marker().localPosition().y, height);
    EXPECT_EQ(other->transform().localScale(), scale);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(spin.IsActive()) << "the other id ran on to its end";
    EXPECT_EQ(Tweens::KillById("ByDefaultMoving"), 0);
    EXPECT_EQ(Tweens::KillById("Nobody"), 0);
    EXPECT_EQ(Tweens::KillById(""), 0);
}

TEST_F(TweenTest, KillCompletingJumpsToTheEndAndCallsBack) {
    marker().setLocalPosition({0, 0, 0});
    Tweens::LocalMoveY(marker(), 10.f, 1.f).SetId("Lift").OnComplete([this] { ++completed; });
    // Still waiting: the start is read at the kill.
    Tweens::Scale(marker(), 3.f, 1.f).SetDelay(5.f).SetId("Lift").OnComplete([this] {
        ++completed;
    });
    // Yo-yo with an even count ends where it began.
    Tweens::LocalMove(parent->transform(), {5, 0, 0}, 1.f)
        .SetLoops(2, LoopType::Yoyo)
        .SetId("Lift");
    Run(0.25);
    // Three tweens are ended but only two carry a callback, so completed rises to 2.
    EXPECT_EQ(Tweens::KillById("Lift", true), 3);
    EXPECT_EQ(marker().localPosition(), glm::vec3(0, 10, 0));
    EXPECT_EQ(marker().localScale(), glm::vec3(3.f));
    EXPECT_EQ(parent->transform().localPosition(), glm::vec3(10, 0, 0));
    EXPECT_EQ(completed, 2);
}

TEST_F(TweenTest, DestroyedTargetEndsQuietly) {
    auto* rect = object->AddComponent<FakeRect>();
    Tween move = Tweens::LocalMoveY(marker(), 5.f, 1.f).OnComplete([this] { ++completed; });
    Tween slide = Tweens::Float<&AnchoredX, &SetAnchoredX>(*rect, 100.f, 1.f).OnComplete([this] {
        ++completed;
    });
    Run(0.25);
    // The rect goes while its object stays, so the slide must end and the move on the transform
    // must carry on.
    GameObject::Destroy(rect);  // the component alone
    Run(0.25);
    EXPECT_FALSE(slide.IsActive());
    EXPECT_TRUE(move.IsActive());
    GameObject::Destroy(parent);  // takes the marker along
    // Long enough for the move to have finished, so a callback that wrongly survived its target
    // would be counted.
    Run(2.0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(Tweens::System().ActiveCount(), 0);
    move.Kill(true);  // a handle to a dead tween does nothing
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
}

TEST_F(TweenTest, OldHandleDoesNotReachATweenInItsReusedSlot) {
    Tween first = Tweens::LocalMoveY(marker(), 1.f, 0.25f);
    Run(0.5);
    Tweens::LocalMoveY(marker(), 2.f, 0.25f).OnComplete([this] { ++completed; });
    // If the old handle reached the second tween, this would stop it and completed would stay at
    // 0.
    first.Kill();
    first.Pause();
    EXPECT_FALSE(first.IsActive());
    Run(0.5);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(marker().localPosition().y, 2.f);
}

TEST_F(TweenTest, PausedTweenHoldsUntilPlayed) {
    marker().setLocalPosition({0, 0, 0});
    Tween t = Tweens::LocalMoveY(marker(), 1.f, 1.f).SetEase(Ease::Linear);
    Run(0.25);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    Run(1.0);
    // The second spent paused is longer than the 0.75 s left, so a tween that kept running would
    // be at 1.
    EXPECT_FLOAT_EQ(marker().localPosition().y, 0.25f);
    t.Play();
    Run(0.25);
    EXPECT_FLOAT_EQ(marker().localPosition().y, 0.5f);
}

TEST_F(TweenTest, CallbacksMayStartMoreTweensBeyondThePool) {
    // More follow-ups than the pool holds: the records move while the system walks them.
    const int count = static_cast<int>(engine::TweenSystem::kInitialCapacity) + 500;
    int followUps = 0;
    for (int i = 0; i < count; ++i) {
        // The duration is exactly one frame, so the whole batch completes within a single tick and
        // each completion starts one more tween during it.
        Tweens::LocalMoveY(marker(), 1.f, 1.f / 64).OnComplete([this, &followUps] {
            ++completed;
            Tweens::LocalMoveY(marker(), 2.f, 1.f / 64).OnComplete([&followUps] { ++followUps; });
        });
    }
    world.Tick(1.0 / 64);
    EXPECT_EQ(completed, count);
    EXPECT_EQ(followUps, 0) << "a tween started by a callback waits for the next frame";
    // The first batch is gone and its follow-ups have taken its place, hence the same number.
    EXPECT_EQ(Tweens::System().ActiveCount(), count);
    world.Tick(1.0 / 64);
    EXPECT_EQ(followUps, count);
    EXPECT_EQ(marker().localPosition().y, 2.f);
}

// Both tweens end in the same frame, so the second callback has to run although the first one
// threw.
TEST_F(TweenTest, ThrowingCallbackIsLoggedAndOthersGoOn) {
    Tweens::LocalMoveY(marker(), 1.f, 0.25f).OnComplete([] { throw std::runtime_error("boom"); });
    Tweens::Scale(marker(), 2.f, 0.25f).OnComplete([this] { ++completed; });
    Run(0.5);
    EXPECT_TRUE(engine::Log::Contains("Exception in tween completion: boom"));
    EXPECT_EQ(completed, 1);
}

}  // namespace
