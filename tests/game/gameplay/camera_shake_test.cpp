/*
 * Runs the camera shake frame by frame and watches the local position of the object it sits on.
 * The shake is started either directly as a routine or by operation name with a text argument, and
 * both ways must end exactly at the resting place. Time advances only through the world's ticks of
 * 1/60 second, so durations can be counted in frames.
 */
#include "game/gameplay/camera_shake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/wired_event.h"
#include "engine/world.h"
#include "support/fresh_run.h"

namespace {

using game::CameraShake;

class CameraShakeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        object_ = engine::GameObject::Create("Camera");
        object_->transform().setLocalPosition(start_);
        shake_ = object_->AddComponent<CameraShake>();
    }

    // The fixed seed makes the random offsets, and so the number of different ones, the same in
    // every run.
    test::FreshRun run_{{}, test::FreshRunOptions().Seed(3)};
    engine::World world_;
    // Away from the origin, so a shake that returned to zero instead of the starting place would
    // fail.
    const glm::vec3 start_{1.f, 2.f, 3.f};
    engine::GameObject* object_ = nullptr;
    CameraShake* shake_ = nullptr;
};

TEST_F(CameraShakeTest, AZeroDurationChangesNothing) {
    shake_->StartRoutine(shake_->Shake(0.f, 5.f));
    // Checked before a tick as well, since a routine may already move the object while it is being
    // started.
    EXPECT_EQ(object_->transform().localPosition(), start_);
    world_.Tick(1.0 / 60);
    EXPECT_EQ(object_->transform().localPosition(), start_);
}

TEST_F(CameraShakeTest, JittersWithinTheMagnitudeForItsDurationThenReturnsExactly) {
    const float magnitude = 0.4f;
    shake_->StartRoutine(shake_->Shake(0.5f, magnitude));
    int moves = 0;
    std::set<std::tuple<float, float>> offsets;
    for (int frame = 0; frame < 60; ++frame) {
        const glm::vec3 p = object_->transform().localPosition();
        if (p != start_) {
            ++moves;
            offsets.insert({p.x, p.y});
            EXPECT_LE(std::abs(p.x - start_.x), magnitude + 1e-6f);
            EXPECT_LE(std::abs(p.y - start_.y), magnitude + 1e-6f);
            EXPECT_EQ(p.z, start_.z);
        }
        world_.Tick(1.0 / 60);
    }
    // 0.5 seconds at 60 frames a second is 30 moved frames, with one frame of slack for rounding
    // in the summed time. The other half of the loop shows that the camera stays at rest
    // afterwards.
    EXPECT_NEAR(moves, 30, 1);
    // Many different offsets show that a new one is drawn as the shake goes on, not a single shift
    // that is held.
    EXPECT_GT(offsets.size(), 20u);
    EXPECT_EQ(object_->transform().localPosition(), start_);
}

// Design-time wiring and the script driver's `call` reach the routine through the operation
// "Shake", which takes "DURATION MAGNITUDE" as its one argument.
TEST_F(CameraShakeTest, WiringStartsTheShakeByName) {
    engine::WiredEvent onHit;
    onHit.calls.push_back({object_, "CameraShake", "Shake", std::string("0.5 0.4")});
    onHit.Invoke();
    int moves = 0;
    for (int frame = 0; frame < 60; ++frame) {
        moves += object_->transform().localPosition() != start_;
        world_.Tick(1.0 / 60);
    }
    EXPECT_NEAR(moves, 30, 1);
    EXPECT_EQ(object_->transform().localPosition(), start_);

    // A second shake while one runs starts from the resting place and returns there.
    shake_->Call("Shake", std::string("1 0.4"));
    world_.Tick(1.0 / 60);
    shake_->Call("Shake", std::string(" 0.2  0.4 "));
    for (int frame = 0; frame < 30; ++frame)
        world_.Tick(1.0 / 60);
    EXPECT_EQ(object_->transform().localPosition(), start_);
}

TEST_F(CameraShakeTest, AnArgumentThatIsNotTwoFiniteNumbersIsAnErrorLine) {
    // Covers too few and too many parts, text, a wrong separator and values that are not finite.
    // 1e39 is a valid number but exceeds the largest float, about 3.4e38.
    for (const char* arg :
         {"", "0.5", "0.5 0.4 1", "x 0.4", "0.5,0.4", "nan 0.4", "0.5 inf", "1e39 0.4"}) {
        engine::Log::ClearCaptured();
        engine::WiredEvent onHit;
        onHit.calls.push_back({object_, "CameraShake", "Shake", std::string(arg)});
        onHit.Invoke();
        world_.Tick(1.0 / 60);
        EXPECT_EQ(object_->transform().localPosition(), start_) << arg;
        EXPECT_TRUE(engine::Log::Contains("CameraShake.Shake takes \"DURATION MAGNITUDE\", not '" +
                                          std::string(arg) + "'"))
            << arg;
    }
}

}  // namespace
