/*
 * Checks how an animation controller turns named parameters into a current state. The fixture
 * builds one controller from a prefab whose rules are tried in order, with a default state when
 * none holds. The tests set parameters and read the state back at once, tick the world only to
 * advance the state's clock, and look in the captured log for complaints about bad parameters.
 */
#include <gtest/gtest.h>

#include "engine/effects/animation_controller.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/world.h"

using engine::AnimationController;
using engine::GameObject;

namespace {

class AnimationControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        // The captured log is shared by the whole process, so text left by an earlier test would
        // upset the checks on its size and contents.
        engine::Log::ClearCaptured();
        auto prefab = engine::Prefab::Parse(R"({"name": "Passenger", "components": [{
            "type": "AnimationController",
            "parameters": [{"name": "Walk"}, {"name": "Wave", "value": true},
                           {"name": "Speed", "type": "Float"}],
            "states": [{"name": "Run", "when": "Speed", "above": 3}, {"name": "Walk", "when": "Walk"},
                       {"name": "Waving", "when": "Wave"}],
            "defaultState": "Idle"}]})",
                                            "passenger");
        ASSERT_NE(prefab, nullptr);
        animator = prefab->Instantiate()->GetComponent<AnimationController>();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the pointer
        // without checking it.
        ASSERT_NE(animator, nullptr);
    }
    engine::World world;
    AnimationController* animator = nullptr;
};

TEST_F(AnimationControllerTest, BoolParametersPickTheState) {
    EXPECT_FALSE(animator->GetBool("Walk"));
    EXPECT_TRUE(animator->GetBool("Wave"));
    EXPECT_EQ(animator->currentState(), "Waving");

    animator->SetBool("Walk", true);
    EXPECT_TRUE(animator->GetBool("Walk"));
    EXPECT_EQ(animator->currentState(), "Walk") << "earlier rules win";
    animator->SetBool("Wave", false);
    // With Wave already off, no rule holds any more; had it stayed on, this would fall back to
    // Waving.
    animator->SetBool("Walk", false);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_EQ(engine::Log::Captured().size(), 0u);
}

TEST_F(AnimationControllerTest, FloatRulesAndStateTime) {
    animator->SetBool("Walk", true);
    for (int i = 0; i < 10; ++i)
        world.Tick(0.1);
    EXPECT_NEAR(animator->stateTime(), 1.0f, 1e-4f);
    animator->SetBool("Walk", true);
    EXPECT_NEAR(animator->stateTime(), 1.0f, 1e-4f) << "the same state goes on";

    // Walk stays true throughout, so it catches each speed that Run rejects. The threshold is
    // strict: 3.5 gives Run, but exactly 3 gives Walk.
    const struct {
        float speed;
        const char* state;
    } cases[] = {{3.5f, "Run"}, {3.f, "Walk"}, {10.f, "Run"}, {0.f, "Walk"}};
    for (const auto& c : cases) {
        animator->SetFloat("Speed", c.speed);
        EXPECT_EQ(animator->GetFloat("Speed"), c.speed);
        EXPECT_EQ(animator->currentState(), c.state) << c.speed;
    }
    EXPECT_EQ(animator->stateTime(), 0.f) << "a new state starts its clock";
}

TEST_F(AnimationControllerTest, UnknownOrMistypedParametersChangeNothing) {
    animator->SetBool("Jump", true);
    EXPECT_TRUE(
        engine::Log::Contains("AnimationController on 'Passenger' has no parameter 'Jump'"));
    EXPECT_FALSE(animator->GetBool("Jump"));
    animator->SetBool("Speed", true);
    EXPECT_TRUE(engine::Log::Contains("parameter 'Speed' is not a Bool"));
    EXPECT_EQ(animator->GetFloat("Speed"), 0.f);
    // Had the 1 been stored as true, Walk would outrank Waving and the state check below would
    // fail.
    animator->SetFloat("Walk", 1.f);
    EXPECT_TRUE(engine::Log::Contains("parameter 'Walk' is not a Float"));
    EXPECT_FALSE(animator->GetBool("Walk"));
    EXPECT_EQ(animator->currentState(), "Waving");

    // A rule on a parameter that does not exist is reported when the controller wakes.
    auto* late = GameObject::Create("Late");
    // Rules are checked on waking, so the object stays inactive until its rule is in place.
    late->SetActive(false);
    auto* c = late->AddComponent<AnimationController>();
    c->states.push_back({"Walk", "Walk", 0.5f});
    late->SetActive(true);
    EXPECT_EQ(c->currentState(), "Idle");
    EXPECT_TRUE(engine::Log::Contains("state 'Walk' depends on unknown parameter 'Walk'"));
}

}  // namespace
