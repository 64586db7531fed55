/*
 * Plays tweens that are described as components in level data rather than started from code. The
 * fixture parses the JSON below, instantiates it and steps the world in frames of 1/64 s; the
 * tests then read the transforms of the named children. They cover stopping by shared id, pausing
 * with the object's active state, playing by a call, the fallback for an unknown ease name and the
 * end of a tween whose component is destroyed.
 */
#include "engine/tween/tween_animation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"
#include "engine/world.h"

using engine::GameObject;
using engine::TweenAnimation;
using engine::Tweens;

namespace {

// Two markers bob by the shared idle id; a sign spins with its own id; a flag waits to be played.
const char* kLevel = R"({
  "name": "Level",
  "children": [
    {"name": "Marker1", "position": [0, 1, 0], "components": [{"type": "TweenAnimation",
      "property": "LocalHeight", "value": [0, 0.5, 0], "relative": true, "duration": 1,
      "ease": "InOutSine", "loops": -1, "loopType": "Yoyo", "id": "ByDefaultMoving"}]},
    {"name": "Marker2", "position": [5, 2, 0], "components": [{"type": "TweenAnimation",
      "property": "LocalHeight", "value": [0, 0.5, 0], "relative": true, "duration": 1,
      "ease": "InOutSine", "loops": -1, "loopType": "Yoyo", "id": "ByDefaultMoving", "delay": 0.5}]},
    {"name": "Sign", "components": [{"type": "TweenAnimation", "property": "LocalRotation",
      "value": [0, 360, 0], "duration": 2, "ease": "Linear", "loops": -1, "id": "Spin"}]},
    {"name": "Flag", "components": [{"type": "TweenAnimation", "property": "LocalScale",
      "value": [2, 2, 2], "duration": 1, "ease": "Wobbly", "playOnEnable": false}]}
  ]
})";

class TweenAnimationTest : public ::testing::Test {
  protected:
    // The log is cleared before the level is built, because one test looks for a message that
    // building it leaves behind. ASSERT_TRUE leaves SetUp on a failed parse, before the null
    // prefab would be dereferenced.
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::ClearCaptured();
        prefab = engine::Prefab::Parse(kLevel, "test level");
        ASSERT_TRUE(prefab);
        level = prefab->Instantiate();
    }
    // Rounds to whole frames: 0.5 s is 32 ticks, and 1.0 / 64 is exactly one.
    void Run(double seconds) {
        for (long i = 0, n = std::lround(seconds * 64); i < n; ++i)
            world.Tick(1.0 / 64);
    }
    // The result of Find is dereferenced unchecked, so the name must be that of an object in the
    // level.
    float Height(const char* name) { return level->transform().Find(name)->localPosition().y; }

    // Declared first, so it is destroyed last, after the prefab.
    engine::World world;
    std::shared_ptr<engine::Prefab> prefab;
    GameObject* level = nullptr;
};

// Marker1 rises from 1 by 0.5 in one second, so half way through InOutSine it is at 1.25. Marker2
// starts from 2 and runs half a second behind, which puts it at 2.25 when Marker1 is at the top.
TEST_F(TweenAnimationTest, IdleBobFromLevelDataStopsByItsId) {
    Run(0.5);
    EXPECT_NEAR(Height("Marker1"), 1.25f, 1e-4f);
    EXPECT_NEAR(Height("Marker2"), 2.f, 1e-4f) << "still in its delay";
    Run(0.5);
    EXPECT_NEAR(Height("Marker1"), 1.5f, 1e-4f);
    EXPECT_NEAR(Height("Marker2"), 2.25f, 1e-4f);
    Run(0.5);
    EXPECT_NEAR(Height("Marker1"), 1.25f, 1e-4f) << "on its way back";

    EXPECT_EQ(Tweens::KillById("ByDefaultMoving"), 2);
    const float h1 = Height("Marker1"), h2 = Height("Marker2");
    const glm::quat spin = level->transform().Find("Sign")->localRotation();
    // One second is half a turn of the sign, so its rotation must differ; a run of 2 s would bring
    // it round to the same place.
    Run(1.0);
    EXPECT_EQ(Height("Marker1"), h1);
    EXPECT_EQ(Height("Marker2"), h2);
    EXPECT_NE(level->transform().Find("Sign")->localRotation(), spin) << "other ids keep going";
}

TEST_F(TweenAnimationTest, PausesWhileDisabledAndPlaysOnRequest) {
    GameObject& marker = level->transform().Find("Marker1")->gameObject();
    Run(0.25);
    marker.SetActive(false);
    const float held = Height("Marker1");
    Run(1.0);
    EXPECT_EQ(Height("Marker1"), held);
    marker.SetActive(true);
    // 0.25 s before the pause and 0.25 s after it make half of the rise, hence 1.25. Had the
    // disabled second counted, the marker would be on its way down.
    Run(0.25);
    EXPECT_NEAR(Height("Marker1"), 1.25f, 1e-4f) << "carries on from where it stopped";

    engine::Transform& flag = *level->transform().Find("Flag");
    EXPECT_EQ(flag.localScale(), glm::vec3(1.f)) << "not played on enable";
    flag.gameObject().GetComponent<TweenAnimation>()->Call("Play");
    Run(1.0);
    EXPECT_EQ(flag.localScale(), glm::vec3(2.f));
}

// No frame is run here: the message and the fallback both have to be there once SetUp has built
// the level.
TEST_F(TweenAnimationTest, BadEaseNameIsReportedAndFallsBackToTheDefault) {
    EXPECT_TRUE(engine::Log::Contains("bad value \"Wobbly\""));
    const auto* flag = level->transform().Find("Flag")->gameObject().GetComponent<TweenAnimation>();
    EXPECT_EQ(flag->ease, engine::kDefaultEase);
}

TEST_F(TweenAnimationTest, DestroyedComponentStopsItsTween) {
    const int running = Tweens::System().ActiveCount();
    GameObject& sign = level->transform().Find("Sign")->gameObject();
    // Only the component goes; the sign itself stays, so its transform can still be read below.
    // The count is taken a frame later, so the tween need not vanish within the Destroy call.
    GameObject::Destroy(sign.GetComponent<TweenAnimation>());
    Run(1.0 / 64);
    EXPECT_EQ(Tweens::System().ActiveCount(), running - 1);
    const glm::quat still = sign.transform().localRotation();
    Run(1.0);
    EXPECT_EQ(sign.transform().localRotation(), still);
}

}  // namespace
