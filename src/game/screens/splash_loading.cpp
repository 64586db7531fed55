/*
 * Start launches one routine that sums frame times and writes the elapsed share of the duration to
 * the bar image until the time is up.
 */
#include "game/screens/splash_loading.h"

#include <algorithm>

#include "engine/reflection.h"
#include "engine/ui/image.h"
#include "engine/world.h"

namespace game {

void SplashLoading::Start() {
    StartRoutine(FillFillerOverTime(loadTime));
}

engine::Routine SplashLoading::FillFillerOverTime(float duration) {
    float elapsed = 0.f;
    while (elapsed < duration) {
        elapsed += static_cast<float>(engine::Time::deltaTime());
        SetFill(std::clamp(elapsed / duration, 0.f, 1.f));
        co_await engine::NextFrame{};
    }
    // Lands on exactly full; with a duration of 0 or less the loop and its division are skipped.
    SetFill(1.f);
}

void SplashLoading::SetFill(float amount) {
    if (engine::Image* image = fillerImage.get()) image->setFillAmount(amount);
}

void SplashLoading::Describe(engine::TypeBuilder<SplashLoading>& t) {
    t.Field("fillerImage", &SplashLoading::fillerImage).Field("loadTime", &SplashLoading::loadTime);
}

}  // namespace game
