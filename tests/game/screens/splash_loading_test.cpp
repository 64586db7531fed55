/*
 * Checks that the splash bar fills from empty to full over its load time, measured in scaled game
 * time, and that the routine behind it ends when the bar is full or gone. Each test builds a bar
 * and a splash component, then ticks a world with frame lengths chosen to give exact fractions.
 */
#include "game/screens/splash_loading.h"

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/image.h"
#include "engine/world.h"

namespace {

using game::SplashLoading;

class SplashLoadingTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Log::SetStderrEnabled(false); }

    SplashLoading* MakeSplash(float loadTime, float designFill) {
        image_ = engine::GameObject::Create("Fill")->AddComponent<engine::Image>();
        image_->setFillMethod(engine::Image::FillMethod::Horizontal);
        image_->setFillAmount(designFill);
        auto* splash = engine::GameObject::Create("Splash")->AddComponent<SplashLoading>();
        splash->fillerImage = image_;
        splash->loadTime = loadTime;
        return splash;
    }
    void Ticks(int n, double dt) {
        for (int i = 0; i < n; ++i)
            world_.Tick(dt);
    }

    engine::World world_;
    engine::Image* image_ = nullptr;
};

TEST_F(SplashLoadingTest, FillsEvenlyOverTheLoadTime) {
    SplashLoading* splash = MakeSplash(10.f, 0.4f);
    EXPECT_EQ(splash->loadTime, 10.f);
    EXPECT_FLOAT_EQ(image_->fillAmount(), 0.4f) << "not reset before the first frame";

    world_.Tick(0.25);  // the first step runs at once and counts its own frame
    EXPECT_FLOAT_EQ(image_->fillAmount(), 0.025f);
    Ticks(19, 0.25);
    EXPECT_FLOAT_EQ(image_->fillAmount(), 0.5f) << "half full after 5 s";
    // Brings the total to 39 frames, or 9.75 of 10 seconds, so the bar is just short of full and
    // the routine still runs.
    Ticks(19, 0.25);
    EXPECT_FLOAT_EQ(image_->fillAmount(), 0.975f);
    EXPECT_EQ(world_.routines().count(), 1u);
    world_.Tick(0.25);
    EXPECT_EQ(image_->fillAmount(), 1.f) << "full at 10 s";
    world_.Tick(0.25);
    EXPECT_EQ(image_->fillAmount(), 1.f);
    EXPECT_EQ(world_.routines().count(), 0u) << "the routine ends once full";
}

TEST_F(SplashLoadingTest, CountsScaledGameTime) {
    MakeSplash(10.f, 0.f);
    world_.setTimeScale(0.5);
    // Twenty frames of 0.25 at half speed are 2.5 seconds of game time, a quarter of the ten.
    Ticks(20, 0.25);
    EXPECT_FLOAT_EQ(image_->fillAmount(), 0.25f);
    world_.setTimeScale(0.0);
    Ticks(20, 0.25);
    EXPECT_FLOAT_EQ(image_->fillAmount(), 0.25f);
}

TEST_F(SplashLoadingTest, NoDurationFillsAtOnce) {
    for (float duration : {0.f, -3.f}) {
        SCOPED_TRACE(duration);
        // A fresh world per duration keeps the routine count free of routines from the previous
        // round.
        engine::World world;
        MakeSplash(duration, 0.f);
        world.Tick(0.0);  // even a frame without time
        EXPECT_EQ(image_->fillAmount(), 1.f);
        EXPECT_EQ(world.routines().count(), 0u);
    }
}

TEST_F(SplashLoadingTest, AMissingBarIsHarmless) {
    SplashLoading* splash = MakeSplash(1.f, 0.f);
    engine::GameObject::Destroy(&image_->gameObject());
    // Five seconds, well past the one-second load time, so the routine has had time to end.
    Ticks(100, 0.05);
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
    EXPECT_EQ(world_.routines().count(), 0u);
    EXPECT_FALSE(splash->fillerImage);
}

}  // namespace
