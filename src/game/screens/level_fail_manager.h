#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Button;
class Image;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The fail panel's ten seconds in which the continue (revive) button works: the image fills, the
// label counts the whole seconds down with a tick each, and at the end the button stops
// responding. Starts afresh each time the panel is shown.
//
// Design-time fields: "fillImage", "continueBtn", "countdownText".
class LevelFailManager : public engine::Component {
  public:
    static constexpr float CountdownSeconds = 10.f;

    engine::Ref<engine::Image> fillImage;
    engine::Ref<engine::Button> continueBtn;
    engine::Ref<engine::Text> countdownText;

    engine::Routine StartCountdown();

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(engine::TypeBuilder<LevelFailManager>& t);

  private:
    engine::RoutineHandle countdown_;
};

}  // namespace game
