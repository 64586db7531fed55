#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Image;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// Fills the splash screen's progress bar evenly over `loadTime` seconds of game time. Purely
// visual: the switch to the game scene runs on the ad manager's own timer.
class SplashLoading : public engine::Component {
  public:
    engine::Ref<engine::Image> fillerImage;
    float loadTime = 10.f;

    // The fill starts from the bar's design-time fill, not from 0; a duration of 0 or less fills
    // it at once.
    engine::Routine FillFillerOverTime(float duration);

    void Start() override;

    static void Describe(engine::TypeBuilder<SplashLoading>& t);

  private:
    void SetFill(float amount);
};

}  // namespace game
