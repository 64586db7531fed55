#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/tween/tween.h"
#include "engine/ui/pointer_handler.h"

namespace engine {
class GameObject;
class RectTransform;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

// Motion of the screens: presses, counters, panels coming in, a celebration. None of it is game
// state: each component animates how widgets look (scale, position, opacity, the figure drawn)
// and leaves them at rest when it is disabled, so a panel closed mid-animation comes back as new.

namespace game {

// Shrinks a button while a finger is on it and springs it back when the finger lifts, wherever
// it lifts (a press dragged off the button and released elsewhere restores it too). A button that
// cannot be pressed does not react.
//
// Design-time fields: "pressedScale" (of the rest scale), "pressSeconds", "releaseSeconds".
class PressScale : public engine::PointerHandler {
  public:
    float pressedScale = 0.9f;
    float pressSeconds = 0.08f;
    float releaseSeconds = 0.25f;

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnPointerUp(const engine::PointerEvent& e) override;

    const glm::vec3& restScale() const { return rest_; }

    static void Describe(engine::TypeBuilder<PressScale>& t);

  private:
    void ScaleTo(const glm::vec3& to, float seconds, bool springy);

    glm::vec3 rest_{1.f};
    engine::Tween tween_;
};

// Counts the figure drawn by the label on the same object up (or down) to each new number the
// game writes into it, and ends exactly on it. The label's text is the game's figure all along;
// only the drawn figure passes through the ones between. A number written in the first frame the
// label is shown (the scene's start, a panel filled as it opens) is shown at once, unless
// "fromZeroOnEnable" counts the label up from 0 each time it is shown (a reward on a panel).
//
// Design-time fields: "seconds", "fromZeroOnEnable".
class CountUpText : public engine::Component {
  public:
    float seconds = 0.6f;
    bool fromZeroOnEnable = false;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    bool counting() const;
    float shownValue() const { return shown_; }
    // The tween's property.
    void SetShownValue(float value);

    static void Describe(engine::TypeBuilder<CountUpText>& t);

  private:
    // Settles on the label's figure: nothing passing is drawn any more.
    void Settle();
    void CountTo(long target);
    // The object's Text, kept from the last look while it lives: read every frame.
    engine::Text* Label();

    engine::Tween tween_;
    engine::Ref<engine::Text> label_;
    std::string seen_;  // the label's text as last looked at
    long target_ = 0;
    float shown_ = 0;
    bool firstFrame_ = true;
};

// Brings a panel in when it is shown: its widget group fades up from clear and the window slides
// in from an offset. Closing the panel, at any point, puts both back at rest.
//
// Design-time fields: "window" (the RectTransform that slides; may be absent), "slideFrom"
// (offset from its rest position, canvas units), "slideSeconds", "fadeSeconds". The fade needs a
// WidgetGroup on the panel.
class PanelIntro : public engine::Component {
  public:
    engine::Ref<engine::RectTransform> window;
    glm::vec2 slideFrom{0.f, -400.f};
    float slideSeconds = 0.35f;
    float fadeSeconds = 0.2f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    bool animating() const;
    float slideProgress() const { return progress_; }
    // The slide tween's property: 0 at the offset, 1 at rest.
    void SetSlideProgress(float progress);

    static void Describe(engine::TypeBuilder<PanelIntro>& t);

  private:
    void Rest();

    glm::vec2 restPosition_{0.f};
    float restAlpha_ = 1.f;
    float progress_ = 1.f;
    engine::Tween slide_;
    engine::Tween fade_;
};

// A burst of paper pieces over a panel each time it is shown: flat coloured pieces thrown up
// from "origin", turning as they fall, fading out at the end. The pieces are plain images made
// under this object, which pointers pass through; every burst is the same ("seed").
//
// Design-time fields: "count", "seconds", "origin" (canvas units from the object's centre),
// "speed" ([min, max], units per second), "spreadDegrees" (either side of straight up),
// "gravity", "pieceSize" (width, height), "colors", "seed".
class Confetti : public engine::Component {
  public:
    int count = 48;
    float seconds = 2.4f;
    glm::vec2 origin{0.f, 300.f};
    glm::vec2 speed{900.f, 1700.f};
    float spreadDegrees = 55.f;
    float gravity = 2200.f;
    glm::vec2 pieceSize{22.f, 34.f};
    std::vector<glm::vec4> colors;
    int seed = 1;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Pieces on the screen now.
    int piecesShown() const;

    static void Describe(engine::TypeBuilder<Confetti>& t);

  private:
    struct Piece {
        engine::Ref<engine::GameObject> object;
        glm::vec2 position{0.f};
        glm::vec2 velocity{0.f};
        float turn = 0;   // radians per second of the flutter
        float phase = 0;  // radians
        glm::vec4 color{1.f};
    };
    // Moves the burst on by dt seconds and draws it there.
    void Step(float dt);
    void Hide();

    std::vector<Piece> pieces_;
    float age_ = 0;
    bool flying_ = false;
};

}  // namespace game
