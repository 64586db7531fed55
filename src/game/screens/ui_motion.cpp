/*
 * Holds four independent UI effects: a press scale, a counting label, a panel entrance and a
 * confetti burst. The first three run on tweens whose handles they keep, so a running tween can be
 * killed before a new one starts or the rest state is restored; the confetti is moved by hand in
 * Update. Awake records rest values or builds the pieces, and OnEnable relies on that. Each
 * OnDisable ends its effect, so a widget hidden halfway does not come back half animated.
 */
#include "game/screens/ui_motion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/game_object.h"
#include "engine/reflection.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_group.h"
#include "engine/world.h"

namespace game {
namespace {

// A label's whole number, if its text is one.
bool ReadNumber(const std::string& text, long& out) {
    // The whole text must be consumed: "250" and "-3" pass, while "1,250", " 7" and an empty label
    // fail. A failed call may still have written to out ("12x" leaves 12), so callers must not use
    // it then.
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && at == end && !text.empty();
}

float GroupAlpha(const engine::WidgetGroup& g) {
    return g.alpha();
}
void SetGroupAlpha(engine::WidgetGroup& g, float alpha) {
    g.setAlpha(alpha);
}

float ShownValue(const CountUpText& c) {
    return c.shownValue();
}
void SetShownValue(CountUpText& c, float value) {
    c.SetShownValue(value);
}

float SlideProgress(const PanelIntro& p) {
    return p.slideProgress();
}
void SetSlideProgress(PanelIntro& p, float progress) {
    p.SetSlideProgress(progress);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void PressScale::Awake() {
    // Presses multiply this recorded scale, not the current one, so quick repeated taps cannot
    // shrink the widget further and further.
    rest_ = transform().localScale();
}

// The tween goes first, or its next step would overwrite the restored scale.
void PressScale::OnDisable() {
    tween_.Kill();
    transform().setLocalScale(rest_);
}

// A widget without a Selectable always reacts. OnPointerUp makes no such check, so a widget
// disabled while held still returns to its rest scale.
void PressScale::OnPointerDown(const engine::PointerEvent&) {
    const engine::Selectable* widget = gameObject().GetComponent<engine::Selectable>();
    if (widget && !widget->IsInteractable()) return;
    ScaleTo(rest_ * pressedScale, pressSeconds, false);
}

void PressScale::OnPointerUp(const engine::PointerEvent&) {
    ScaleTo(rest_, releaseSeconds, true);
}

void PressScale::ScaleTo(const glm::vec3& to, float seconds, bool springy) {
    tween_.Kill();
    // OutBack runs slightly past the target and returns, which gives the release its spring;
    // OutQuad stops without overshoot.
    tween_ = engine::Tweens::Scale(transform(), to, seconds)
                 .SetEase(springy ? engine::Ease::OutBack : engine::Ease::OutQuad);
}

void PressScale::Describe(engine::TypeBuilder<PressScale>& t) {
    t.Field("pressedScale", &PressScale::pressedScale)
        .Field("pressSeconds", &PressScale::pressSeconds)
        .Field("releaseSeconds", &PressScale::releaseSeconds);
}

// ---------------------------------------------------------------------------------------------

void CountUpText::OnEnable() {
    firstFrame_ = true;
    const engine::Text* label = Label();
    // Remembering the present text means LateUpdate reacts only to changes made after this point.
    seen_ = label ? label->text() : std::string();
    if (fromZeroOnEnable && ReadNumber(seen_, target_)) {
        SetShownValue(0.f);
        CountTo(target_);
    } else {
        Settle();
    }
}

void CountUpText::OnDisable() {
    Settle();
}

void CountUpText::LateUpdate() {
    const engine::Text* label = Label();
    if (!label) return;
    // A text set before the first check after enabling counts as the starting value: a placeholder
    // "0" replaced by "250" shows 250 at once. If a count from zero is already running, it is
    // redirected to the new figure instead.
    const bool first = std::exchange(firstFrame_, false);
    if (label->text() == seen_) return;
    seen_ = label->text();
    long figure = 0;
    if (!ReadNumber(seen_, figure)) {
        Settle();
    } else if (first && !counting()) {
        target_ = figure;
        Settle();
    } else {
        // From wherever the drawn figure is, so a second change mid-count carries on smoothly.
        CountTo(figure);
    }
}

// The cached label is looked up again when it is gone or being destroyed, so callers must still
// handle null.
engine::Text* CountUpText::Label() {
    engine::Text* label = label_.get();
    if (!label || label->destroying()) {
        label = gameObject().GetComponent<engine::Text>();
        label_ = label;
    }
    return label;
}

bool CountUpText::counting() const {
    return tween_.IsActive();
}

// Only the drawn text changes here; the label's real text stays for LateUpdate to compare and
// Settle to read. The value is rounded, so 41.6 is drawn as 42.
void CountUpText::SetShownValue(float value) {
    shown_ = value;
    if (engine::Text* label = Label()) label->setShownText(std::to_string(std::lround(value)));
}

// Drops the drawn override so the label shows its own text, then takes the figure from that text.
// A text that is no number counts as 0, and the next count starts there.
void CountUpText::Settle() {
    tween_.Kill();
    engine::Text* label = Label();
    if (label) label->setShownText(std::nullopt);
    if (!label || !ReadNumber(label->text(), target_)) target_ = 0;
    shown_ = static_cast<float>(target_);
}

void CountUpText::CountTo(long target) {
    target_ = target;
    tween_.Kill();
    // When the drawn figure already rounds to the target, as 249.7 does to 250, there is nothing
    // to count.
    if (std::lround(shown_) == target) {
        Settle();
        return;
    }
    SetShownValue(shown_);  // drawn from now on, before the tween's first step
    // The game:: prefix is needed because the plain name would find the member function here
    // instead of the free one the tween takes.
    tween_ = engine::Tweens::Float<&ShownValue, &game::SetShownValue>(
                 *this, static_cast<float>(target), seconds)
                 .SetEase(engine::Ease::OutCubic)
                 .OnComplete([self = engine::Ref<CountUpText>(this)] {
                     if (CountUpText* c = self.get()) c->Settle();
                 });
}

void CountUpText::Describe(engine::TypeBuilder<CountUpText>& t) {
    t.Field("seconds", &CountUpText::seconds)
        .Field("fromZeroOnEnable", &CountUpText::fromZeroOnEnable);
}

// ---------------------------------------------------------------------------------------------

void PanelIntro::Awake() {
    // Read before OnEnable first moves or fades anything; later the start offset or zero alpha
    // would be taken for the rest state.
    if (const engine::RectTransform* w = window.get()) restPosition_ = w->anchoredPosition();
    if (const auto* group = gameObject().GetComponent<engine::WidgetGroup>())
        restAlpha_ = group->alpha();
}

// Fade and slide are independent, and one whose duration is 0 or less is skipped. Both start
// values are applied at once rather than at the tween's first step.
void PanelIntro::OnEnable() {
    if (engine::WidgetGroup* group = gameObject().GetComponent<engine::WidgetGroup>();
        group && fadeSeconds > 0) {
        group->setAlpha(0.f);
        fade_ = engine::Tweens::Float<&GroupAlpha, &SetGroupAlpha>(*group, restAlpha_, fadeSeconds)
                    .SetEase(engine::Ease::OutQuad);
    }
    if (window && slideSeconds > 0) {
        SetSlideProgress(0.f);
        slide_ =
            engine::Tweens::Float<&SlideProgress, &game::SetSlideProgress>(*this, 1.f, slideSeconds)
                .SetEase(engine::Ease::OutBack);
    }
}

void PanelIntro::OnDisable() {
    Rest();
}

bool PanelIntro::animating() const {
    return slide_.IsActive() || fade_.IsActive();
}

void PanelIntro::SetSlideProgress(float progress) {
    progress_ = progress;
    // Progress 0 is the full offset and 1 the rest position. With slideFrom (0, -200), the OutBack
    // overshoot at 1.1 puts the window 20 beyond rest before it returns.
    if (engine::RectTransform* w = window.get())
        w->setAnchoredPosition(restPosition_ + (1.f - progress) * slideFrom);
}

void PanelIntro::Rest() {
    slide_.Kill();
    fade_.Kill();
    SetSlideProgress(1.f);
    if (auto* group = gameObject().GetComponent<engine::WidgetGroup>()) group->setAlpha(restAlpha_);
}

void PanelIntro::Describe(engine::TypeBuilder<PanelIntro>& t) {
    t.Field("window", &PanelIntro::window)
        .Field("slideFrom", &PanelIntro::slideFrom)
        .Field("slideSeconds", &PanelIntro::slideSeconds)
        .Field("fadeSeconds", &PanelIntro::fadeSeconds);
}

// ---------------------------------------------------------------------------------------------

void Confetti::Awake() {
    // Guarantees at least one colour, since OnEnable takes the piece index modulo the list size.
    if (colors.empty()) colors.push_back(glm::vec4(1.f));
    // A negative count is raised to 0 here; converted to size_t directly it would ask for a
    // gigantic reserve.
    pieces_.reserve(pieces_.size() + static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        engine::GameObject* o =
            engine::GameObject::Create("Piece" + std::to_string(i), &transform());
        // Hidden before its parts are added: they wake when the burst shows the piece, instead
        // of waking now and being put to sleep again at once.
        o->SetActive(false);
        auto* rect = o->AddComponent<engine::RectTransform>();
        rect->setSizeDelta(pieceSize);
        auto* image = o->AddComponent<engine::Image>();
        // Flying pieces must not catch taps meant for the widgets behind them.
        image->setRaycastTarget(false);
        pieces_.push_back({engine::Ref<engine::GameObject>(o)});
    }
}

void Confetti::OnEnable() {
    // Every burst draws the same pieces, from a generator of its own (the game's stays untouched).
    engine::Random draw(static_cast<uint64_t>(seed));
    for (size_t i = 0; i < pieces_.size(); ++i) {
        Piece& p = pieces_[i];
        // The angle is measured from straight up, hence sine for x and cosine for y: 30 degrees at
        // speed 1000 gives (500, 866). The draws follow a fixed order, and changing it changes the
        // burst a given seed produces.
        const float angle = glm::radians(draw.Range(-spreadDegrees, spreadDegrees));
        const float v = draw.Range(speed.x, speed.y);
        p.position = origin;
        p.velocity = {v * std::sin(angle), v * std::cos(angle)};
        p.turn = draw.Range(6.f, 14.f);
        p.phase = draw.Range(0.f, 6.2832f);
        p.color = colors[i % colors.size()];
        if (engine::GameObject* o = p.object.get()) o->SetActive(true);
    }
    age_ = 0;
    flying_ = true;
    // A step of zero time places the pieces at the origin immediately instead of leaving them
    // where the last burst ended.
    Step(0.f);
}

void Confetti::OnDisable() {
    Hide();
}

void Confetti::Update() {
    if (flying_) Step(static_cast<float>(engine::Time::deltaTime()));
}

void Confetti::Step(float dt) {
    age_ += dt;
    if (age_ >= seconds) {
        Hide();
        return;
    }
    // Paper: thrown up fast, then held back by the air, so it drifts down slowly and sways.
    const float drag = std::exp(-2.2f * dt);
    // Pieces stay opaque for the first 70 percent of the time. With seconds = 2 the fade begins at
    // 1.4, and at 1.7 alpha is 0.5.
    const float fadeFrom = seconds * 0.7f;
    const float alpha = age_ < fadeFrom ? 1.f : 1.f - (age_ - fadeFrom) / (seconds - fadeFrom);
    for (Piece& p : pieces_) {
        p.velocity.y -= gravity * dt;
        // As an exponential of dt, the drag factor is the same over two short frames as over one
        // frame of their combined length.
        p.velocity *= drag;
        p.position += p.velocity * dt;
        p.phase += p.turn * dt;
        engine::GameObject* o = p.object.get();
        if (!o) continue;
        if (auto* rect = o->GetComponent<engine::RectTransform>())
            rect->setAnchoredPosition(p.position + glm::vec2(40.f * std::sin(p.phase * 0.5f), 0.f));
        // Turning about its long axis shows the piece edge on, then face on again.
        o->transform().setLocalScale({std::cos(p.phase), 0.6f + 0.4f * std::sin(p.phase), 1.f});
        if (auto* image = o->GetComponent<engine::Image>())
            image->setColor({p.color.r, p.color.g, p.color.b, p.color.a * alpha});
    }
}

// Looks at each piece's own active flag, so the state of its parents does not matter.
int Confetti::piecesShown() const {
    return static_cast<int>(std::count_if(pieces_.begin(), pieces_.end(), [](const Piece& p) {
        const engine::GameObject* o = p.object.get();
        return o && o->activeSelf();
    }));
}

// Called both when the time runs out and from OnDisable; pieces already being destroyed are left
// alone.
void Confetti::Hide() {
    flying_ = false;
    for (Piece& p : pieces_) {
        engine::GameObject* o = p.object.get();
        if (o && !o->destroying()) o->SetActive(false);
    }
}

void Confetti::Describe(engine::TypeBuilder<Confetti>& t) {
    t.Field("count", &Confetti::count)
        .Field("seconds", &Confetti::seconds)
        .Field("origin", &Confetti::origin)
        .Field("speed", &Confetti::speed)
        .Field("spreadDegrees", &Confetti::spreadDegrees)
        .Field("gravity", &Confetti::gravity)
        .Field("pieceSize", &Confetti::pieceSize)
        .Field("colors", &Confetti::colors)
        .Field("seed", &Confetti::seed);
}

}  // namespace game
