/*
 * Lets a component run one tween described by its fields. Play either resumes the tween held in
 * tween_ or has StartTween create one and then applies the remaining settings to it. The enable,
 * disable and destroy hooks drive the same handle, which turns inactive by itself when the tween
 * ends, so no separate running flag is kept.
 */
#include "engine/tween/tween_animation.h"

#include "engine/log.h"
#include "engine/reflection.h"
#include "engine/tween/tweens.h"

// The name tables sit outside namespace engine, hence the qualified names. An enumerator added to
// one of these enums has no text name until it is listed here too.
ENGINE_ENUM_NAMES(engine::TweenAnimation::Property,
                  {"LocalPosition", engine::TweenAnimation::Property::LocalPosition},
                  {"Position", engine::TweenAnimation::Property::Position},
                  {"LocalHeight", engine::TweenAnimation::Property::LocalHeight},
                  {"LocalScale", engine::TweenAnimation::Property::LocalScale},
                  {"LocalRotation", engine::TweenAnimation::Property::LocalRotation},
                  {"PunchRotation", engine::TweenAnimation::Property::PunchRotation});
ENGINE_ENUM_NAMES(engine::LoopType, {"Restart", engine::LoopType::Restart},
                  {"Yoyo", engine::LoopType::Yoyo});
ENGINE_ENUM_NAMES(engine::Ease, {"Linear", engine::Ease::Linear}, {"InSine", engine::Ease::InSine},
                  {"OutSine", engine::Ease::OutSine}, {"InOutSine", engine::Ease::InOutSine},
                  {"InQuad", engine::Ease::InQuad}, {"OutQuad", engine::Ease::OutQuad},
                  {"InOutQuad", engine::Ease::InOutQuad}, {"InCubic", engine::Ease::InCubic},
                  {"OutCubic", engine::Ease::OutCubic}, {"InOutCubic", engine::Ease::InOutCubic},
                  {"InQuart", engine::Ease::InQuart}, {"OutQuart", engine::Ease::OutQuart},
                  {"InOutQuart", engine::Ease::InOutQuart}, {"InExpo", engine::Ease::InExpo},
                  {"OutExpo", engine::Ease::OutExpo}, {"InOutExpo", engine::Ease::InOutExpo},
                  {"InBack", engine::Ease::InBack}, {"OutBack", engine::Ease::OutBack},
                  {"InOutBack", engine::Ease::InOutBack}, {"InElastic", engine::Ease::InElastic},
                  {"OutElastic", engine::Ease::OutElastic},
                  {"InOutElastic", engine::Ease::InOutElastic},
                  {"InBounce", engine::Ease::InBounce}, {"OutBounce", engine::Ease::OutBounce},
                  {"InOutBounce", engine::Ease::InOutBounce});

namespace engine {

// Level data refers to fields by these strings, so renaming one breaks the levels that use it,
// while the C++ member can be renamed freely.
void TweenAnimation::Describe(TypeBuilder<TweenAnimation>& t) {
    t.Field("property", &TweenAnimation::property)
        .Field("value", &TweenAnimation::value)
        .Field("relative", &TweenAnimation::relative)
        .Field("duration", &TweenAnimation::duration)
        .Field("ease", &TweenAnimation::ease)
        .Field("loops", &TweenAnimation::loops)
        .Field("loopType", &TweenAnimation::loopType)
        .Field("delay", &TweenAnimation::delay)
        .Field("id", &TweenAnimation::id)
        .Field("playOnEnable", &TweenAnimation::playOnEnable)
        .Field("vibrato", &TweenAnimation::vibrato)
        .Field("elasticity", &TweenAnimation::elasticity)
        .Op("Play", &TweenAnimation::Play)
        .Op("Pause", &TweenAnimation::Pause)
        .Op("Kill", &TweenAnimation::Kill);
}

// A tween that is still active resumes even when playOnEnable is false; the flag only decides
// whether a new one starts. After a tween has finished, enabling again therefore starts it afresh
// if the flag is set.
void TweenAnimation::OnEnable() {
    if (tween_.IsActive())
        tween_.Play();
    else if (playOnEnable)
        Play();
}

void TweenAnimation::OnDisable() {
    tween_.Pause();
}

void TweenAnimation::OnDestroy() {
    // Kills without completing: the target keeps its present value and no completion is called.
    tween_.Kill();
}

void TweenAnimation::Play() {
    if (tween_.IsActive()) {
        tween_.Play();
        return;
    }
    // The fields are read only when a new tween starts, so changing them does not affect one
    // already running. Setting the delay and the relative flag after creation is in time, because
    // start values are read when the tween first plays. If StartTween returned an empty handle,
    // the setters do nothing.
    tween_ = StartTween()
                 .SetEase(ease)
                 .SetDelay(delay)
                 .SetLoops(loops, loopType)
                 .SetId(id)
                 .SetRelative(relative);
}

void TweenAnimation::Pause() {
    tween_.Pause();
}

void TweenAnimation::Kill() {
    tween_.Kill();
}

Tween TweenAnimation::StartTween() {
    if (duration < 0.f) {
        Log::Warning("TweenAnimation on '" + gameObject().name() +
                     "' has a negative duration; using 0");
        // Written back to the field, so the next Play does not warn again.
        duration = 0.f;
    }
    Transform& t = transform();
    switch (property) {
        case Property::LocalPosition:
            return Tweens::LocalMove(t, value, duration);
        case Property::Position:
            return Tweens::Move(t, value, duration);
        case Property::LocalHeight:
            // Only value.y counts here; x and z are ignored.
            return Tweens::LocalMoveY(t, value.y, duration);
        case Property::LocalScale:
            return Tweens::Scale(t, value, duration);
        case Property::LocalRotation:
            return Tweens::LocalRotateBy(t, value, duration);
        case Property::PunchRotation:
            return Tweens::PunchRotation(t, value, duration, vibrato, elasticity);
    }
    Log::Warning("TweenAnimation on '" + gameObject().name() + "' has an unknown property");
    // The empty handle is inactive, so a later Play tries again.
    return {};
}

}  // namespace engine
