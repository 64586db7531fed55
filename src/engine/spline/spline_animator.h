#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/spline/spline_container.h"
#include "engine/type_registry.h"

namespace engine {

// Places its object along a container's spline, at a normalised position that it advances while
// playing (in the frame's animation phase, after routines and timed calls) or that code writes.
// Writing the normalised time places the object at once, playing or not.
//
// Design-time fields:
//   "container"    path of the object with the SplineContainer to follow
//   "method"       "Time": crosses the spline in "duration" seconds; "Speed": at "speed" world
//                  units per second (the duration then follows from the spline's length)
//   "duration", "speed"
//   "loopMode"     "Once" (stops at the end), "Loop" (starts again at the start), "PingPong"
//                  (turns at either end)
//   "playOnAwake"  starts playing when the object first becomes active (default false)
//   "alignment"    "None" (position only) or "Tangent" (forward along the direction of travel)
//   "upAxis"       with "Tangent": "Spline" (the spline's up) or "World" (world y)
//   "startOffset"  added to the normalised time before placing, wrapping around the spline
// Operations: Play, Pause.
class SplineAnimator : public Component {
  public:
    enum class Method { Time, Speed };
    enum class LoopMode { Once, Loop, PingPong };
    enum class Alignment { None, Tangent };
    enum class UpAxis { Spline, World };

    static void Describe(TypeBuilder<SplineAnimator>& t);

    SplineContainer* container() const { return container_.get(); }
    void setContainer(Ref<SplineContainer> container) { container_ = container; }

    Method method() const { return method_; }
    // Leaving speed-based mode keeps the duration it had, so the pace does not jump.
    void setMethod(Method method);
    // Seconds to cross the spline once. In speed-based mode it is the container's length divided
    // by the speed, and a new duration is ignored.
    float duration() const;
    void setDuration(float seconds);
    float speed() const { return speed_; }
    void setSpeed(float unitsPerSecond);
    LoopMode loopMode() const { return loopMode_; }
    void setLoopMode(LoopMode mode);

    // Position along the spline in [0, 1] (on the way back, in ping-pong mode, it falls).
    float normalizedTime() const { return phase_ <= 1.f ? phase_ : 2.f - phase_; }
    void setNormalizedTime(float t);

    // Playing again after a single run that ended starts over from the beginning.
    void Play();
    void Pause() { playing_ = false; }
    bool IsPlaying() const { return playing_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class SplineAnimatorSystem;

    // One frame of motion of the animator on `self`, its object's transform; called by the
    // animator system, which keeps the objects beside the animators.
    void Advance(float dt, Transform& self);
    void Place(Transform& self);
    void Place() { Place(transform()); }
    // What a frame's motion reads of the animator, the line after the engine's fields.
    void PrefetchAdvance() const;

    // The fields lie in the order of their use, whatever their access: after the engine's header,
    // the two that only waking and enabling read; then, in the next cache line, all that a
    // frame's motion reads (the animator system keeps each animator's object itself, so the walk
    // reads no header).
  public:
    bool playOnAwake = false;

  private:
    uint32_t slot_ = UINT32_MAX;  // place in the animator system's list while enabled
    Ref<SplineContainer> container_;
    Method method_ = Method::Time;
    float duration_ = 1.f;
    float speed_ = 10.f;
    LoopMode loopMode_ = LoopMode::Loop;
    // Progress through the cycle: [0, 1] for Once and Loop; [0, 2) for PingPong, whose second
    // half is the way back.
    float phase_ = 0.f;
    bool playing_ = false;

  public:
    Alignment alignment = Alignment::None;
    UpAxis upAxis = UpAxis::Spline;
    float startOffset = 0.f;
};

}  // namespace engine
