/*
 * Moves a transform along the spline of a container, at a pace given by a duration or by a speed.
 * Everything turns on phase_, the progress of the run: Advance adds the frame's share of
 * duration() to it and folds it by loop mode, then Place turns it into a position and, if asked, a
 * rotation. Seeking and restarting write phase_ and place the object at once, without waiting for
 * the next step. Enabling and disabling add the animator to SplineAnimatorSystem and take it out
 * again.
 */
#include "engine/spline/spline_animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/prefetch.h"
#include "engine/reflection.h"
#include "engine/spline/spline_animator_system.h"
#include "engine/world.h"

ENGINE_ENUM_NAMES(engine::SplineAnimator::Method, {"Time", engine::SplineAnimator::Method::Time},
                  {"Speed", engine::SplineAnimator::Method::Speed});
ENGINE_ENUM_NAMES(engine::SplineAnimator::LoopMode,
                  {"Once", engine::SplineAnimator::LoopMode::Once},
                  {"Loop", engine::SplineAnimator::LoopMode::Loop},
                  {"PingPong", engine::SplineAnimator::LoopMode::PingPong});
ENGINE_ENUM_NAMES(engine::SplineAnimator::Alignment,
                  {"None", engine::SplineAnimator::Alignment::None},
                  {"Tangent", engine::SplineAnimator::Alignment::Tangent});
ENGINE_ENUM_NAMES(engine::SplineAnimator::UpAxis,
                  {"Spline", engine::SplineAnimator::UpAxis::Spline},
                  {"World", engine::SplineAnimator::UpAxis::World});

namespace engine {

// The fields bind to the members themselves, not to the setters, so a value written this way skips
// their clamping; duration() and Advance therefore test for zero or less on their own.
void SplineAnimator::Describe(TypeBuilder<SplineAnimator>& t) {
    t.Field("container", &SplineAnimator::container_)
        .Field("method", &SplineAnimator::method_)
        .Field("duration", &SplineAnimator::duration_)
        .Field("speed", &SplineAnimator::speed_)
        .Field("loopMode", &SplineAnimator::loopMode_)
        .Field("playOnAwake", &SplineAnimator::playOnAwake)
        .Field("alignment", &SplineAnimator::alignment)
        .Field("upAxis", &SplineAnimator::upAxis)
        .Field("startOffset", &SplineAnimator::startOffset)
        .Op("Play", &SplineAnimator::Play)
        .Op("Pause", &SplineAnimator::Pause);
}

void SplineAnimator::setMethod(Method method) {
    if (method == method_) return;
    // Leaving Speed keeps the pace: a length of 100 at speed 20 is stored as 5 seconds. This has
    // to run before method_ changes, because duration() branches on it. The infinite duration of a
    // zero speed is not stored.
    if (method_ == Method::Speed && container_) {
        const float d = duration();
        if (std::isfinite(d)) duration_ = d;
    }
    method_ = method;
}

float SplineAnimator::duration() const {
    if (method_ == Method::Time) return duration_;
    const SplineContainer* c = container_.get();
    if (!c) return 0.f;
    if (speed_ <= 0.f) return std::numeric_limits<float>::infinity();
    return c->CalculateLength() / speed_;
}

void SplineAnimator::setDuration(float seconds) {
    if (method_ == Method::Speed) return;
    // With 0 as the first argument, std::max also turns NaN into 0.
    duration_ = std::max(0.f, seconds);
}

void SplineAnimator::setSpeed(float unitsPerSecond) {
    speed_ = std::max(0.f, unitsPerSecond);
}

void SplineAnimator::setLoopMode(LoopMode mode) {
    phase_ = normalizedTime();
    loopMode_ = mode;
}

void SplineAnimator::setNormalizedTime(float t) {
    t = std::isfinite(t) ? std::clamp(t, 0.f, 1.f) : 0.f;
    // On the way back of a PingPong run phase_ lies above 1, so t is mirrored to keep the
    // direction: at phase 1.3, a t of 0.25 gives 1.75.
    phase_ = loopMode_ == LoopMode::PingPong && phase_ > 1.f ? 2.f - t : t;
    Place();
}

void SplineAnimator::Play() {
    // Only a finished Once run starts over; anything else resumes from where it stands.
    if (loopMode_ == LoopMode::Once && phase_ >= 1.f) {
        phase_ = 0.f;
        Place();
    }
    playing_ = true;
}

void SplineAnimator::Awake() {
    Place();
    if (playOnAwake) Play();
}

void SplineAnimator::OnEnable() {
    World::Current().GetSystem<SplineAnimatorSystem>().Add(this);
}

void SplineAnimator::OnDisable() {
    World::Current().GetSystem<SplineAnimatorSystem>().Remove(this);
}

void SplineAnimator::Advance(float dt, Transform& self) {
    if (!playing_ || !container_) return;
    const float d = duration();
    if (d > 0.f) {
        // An infinite duration adds nothing here, so zero speed holds the object in place.
        phase_ += dt / d;
    } else if (loopMode_ == LoopMode::Once) {
        phase_ = 1.f;  // nothing to cross: the run is over at once
    } else {
        return;
    }
    switch (loopMode_) {
        case LoopMode::Once:
            if (phase_ >= 1.f) {
                phase_ = 1.f;
                playing_ = false;
            }
            break;
        case LoopMode::Loop:
            // Keeps the overshoot, so no time is lost at the seam: 1.15 becomes 0.15.
            phase_ -= std::floor(phase_);
            break;
        case LoopMode::PingPong:
            // One cycle is 2 long, out and back: 1.15 stays and 2.1 becomes 0.1.
            phase_ = std::fmod(phase_, 2.f);
            break;
    }
    Place(self);
}

void SplineAnimator::PrefetchAdvance() const {
    Prefetch(&container_);
}

void SplineAnimator::Place(Transform& self) {
    const SplineContainer* c = container_.get();
    if (!c || c->spline().empty()) return;
    // With an offset of 0.5, 0.75 becomes 1.25 and wraps to 0.25. A sum of exactly 1 stays 1, or a
    // finished run on an open spline would jump back to its start.
    float t = normalizedTime() + startOffset;
    // Wrap the offset around; the ends themselves (0 and 1) stay where they are.
    t = t == std::floor(t) ? std::clamp(t, 0.f, 1.f) : t - std::floor(t);
    // A container in untransformed space (every lane and road of a level) answers in world space
    // from its own, without its matrix.
    const bool worldSpace = c->transform().isIdentity();
    if (alignment == Alignment::None) {
        self.setPosition(worldSpace ? c->spline().EvaluatePosition(t) : c->EvaluatePosition(t));
        return;
    }
    glm::vec3 position, tangent, up;
    if (worldSpace)
        c->EvaluateLocal(t, position, tangent, up);
    else
        c->Evaluate(t, position, tangent, up);
    self.setPosition(position);
    // Forward along the tangent itself (it is a unit vector, or zero where the curve has no
    // direction and the car keeps its rotation).
    if (tangent != glm::vec3(0.f))
        self.setRotation(Transform::LookRotation(
            tangent, upAxis == UpAxis::World ? glm::vec3(0.f, 1.f, 0.f) : up));
}

}  // namespace engine
