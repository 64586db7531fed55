/*
 * Owns the tweens and advances them once per frame. A tween is split over two parallel arrays
 * sharing one index: records_ holds what the frame loop touches, extras_ the rarer data such as
 * loops, id and callback. Start fills a slot, Animate adds time, captures the start value on the
 * first playing frame, writes the eased value and wraps loops, and Release frees the slot for
 * reuse. Raising a slot's generation on release is what makes old handles fail in Find. Callbacks
 * run only after their slot is released, since they may start or kill tweens themselves.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/hooks.h"
#include "engine/prefetch.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {
namespace {

constexpr uint32_t kPrefetchAhead = 8;

// Starts at 1, which leaves 0 to mean a handle that belongs to no system.
uint32_t NextSerial() {
    static uint32_t serial = 0;
    return ++serial;
}

// The type was erased in Start, so V must match the record's kind: float for Float, glm::vec3 for
// Vec3, glm::quat for RotateBy and Punch. Only the pointer is stored, so the property must outlive
// the tween.
template <class V>
const TweenProperty<V>& As(const void* property) {
    return *static_cast<const TweenProperty<V>*>(property);
}

// Offset of a punch at eased progress e: `vibrato` half swings under a linear decay, the swings
// away from the punch scaled by elasticity. Zero at both ends.
float PunchShape(float e, int vibrato, float elasticity) {
    // With vibrato 2 and elasticity 0.5, e = 0.25 gives 1 * 0.75 = 0.75 and e = 0.75 gives -1 *
    // 0.5 * 0.25 = -0.125. A vibrato below 1 counts as 1, as 0 would give no motion.
    const float swings = static_cast<float>(std::max(vibrato, 1));
    float s = std::sin(std::numbers::pi_v<float> * swings * e);
    if (s < 0.f) s *= elasticity;
    return s * (1.f - e);
}

}  // namespace

TweenSystem::TweenSystem() : serial_(NextSerial()) {
    records_.reserve(kInitialCapacity);
    extras_.reserve(kInitialCapacity);
    free_.reserve(kInitialCapacity);
    fresh_.reserve(kInitialCapacity);
}

Tween TweenSystem::To(Ref<Object> owner, void* target, const TweenProperty<float>* property,
                      float to, float duration) {
    Tween t = Start(Kind::Float, owner, target, property, duration);
    // Start resets the record, so the end value has to be stored afterwards.
    records_[t.index_].to.x = to;
    return t;
}

Tween TweenSystem::To(Ref<Object> owner, void* target, const TweenProperty<glm::vec3>* property,
                      const glm::vec3& to, float duration) {
    Tween t = Start(Kind::Vec3, owner, target, property, duration);
    records_[t.index_].to = to;
    return t;
}

Tween TweenSystem::To(Ref<Object> owner, Transform& target, TransformPart part, const glm::vec3& to,
                      float duration) {
    // These kinds have no property: Apply calls the Transform directly, and the null pointer must
    // never reach As.
    const Kind kind = part == TransformPart::LocalPosition ? Kind::LocalPosition : Kind::LocalScale;
    Tween t = Start(kind, owner, &target, nullptr, duration);
    records_[t.index_].to = to;
    return t;
}

Tween TweenSystem::RotateBy(Ref<Object> owner, void* target,
                            const TweenProperty<glm::quat>* property, const glm::vec3& eulerDegrees,
                            float duration) {
    Tween t = Start(Kind::RotateBy, owner, target, property, duration);
    records_[t.index_].to = eulerDegrees;
    return t;
}

Tween TweenSystem::Punch(Ref<Object> owner, void* target, const TweenProperty<glm::quat>* property,
                         const glm::vec3& eulerDegrees, float duration, int vibrato,
                         float elasticity) {
    Tween t = Start(Kind::Punch, owner, target, property, duration);
    records_[t.index_].to = eulerDegrees;
    Extra& x = extras_[t.index_];
    x.vibrato = vibrato;
    x.elasticity = std::clamp(elasticity, 0.f, 1.f);
    return t;
}

Tween TweenSystem::Start(Kind kind, Ref<Object> owner, void* target, const void* property,
                         float duration) {
    uint32_t index;
    if (free_.empty()) {
        index = static_cast<uint32_t>(records_.size());
        records_.emplace_back();
        extras_.emplace_back();
        // Every record can be free at once; growing here keeps Release from allocating.
        free_.reserve(records_.capacity());
    } else {
        index = free_.back();
        free_.pop_back();
    }
    // Taken only after the arrays may have grown, which would have left the reference dangling.
    Record& r = records_[index];
    r = Record{};
    r.owner = owner.id();
    r.target = target;
    r.kind = kind;
    r.duration = std::max(duration, 0.f);
    r.state = kAlive;
    if (animating_) {
        // Started by a completion callback: waits for the next frame.
        r.Set(kFresh, true);
        // A callback's tween may reuse a slot the running loop has yet to reach; the list lets
        // Animate clear the flag without a search.
        fresh_.push_back(index);
    }
    Extra& x = extras_[index];
    x.property = property;
    // The generation is deliberately not reset: clearing it could make an old handle match the new
    // tween.
    x.id = 0;
    x.loopsLeft = 0;
    x.loopType = LoopType::Restart;
    ++active_;
    return Tween(serial_, index, x.generation);
}

// The pointer holds only until a Start grows the records. A live record may still have a destroyed
// target, which is not checked here.
TweenSystem::Record* TweenSystem::Find(const Tween& handle) {
    if (handle.index_ >= records_.size()) return nullptr;
    Record& r = records_[handle.index_];
    return r.Is(kAlive) && extras_[handle.index_].generation == handle.generation_ ? &r : nullptr;
}

uint32_t TweenSystem::InternId(std::string_view id) {
    if (id.empty()) return 0;
    if (auto it = ids_.find(id); it != ids_.end()) return it->second;
    // Numbers start at 1 because 0 means no id; they stay unique only as long as no entry is
    // erased.
    const auto value = static_cast<uint32_t>(ids_.size() + 1);
    ids_.emplace(std::string(id), value);
    return value;
}

void TweenSystem::Capture(Record& r, Extra& x) const {
    switch (r.kind) {
        case Kind::Float:
            r.from.x = As<float>(x.property).get(r.target);
            if (r.relative) r.to.x += r.from.x;
            break;
        case Kind::Vec3:
        case Kind::LocalPosition:
        case Kind::LocalScale: {
            // Used only by the two Transform kinds; for Vec3 the target may be another type, so t
            // must not be read there.
            const auto* t = static_cast<const Transform*>(r.target);
            r.from = r.kind == Kind::Vec3            ? As<glm::vec3>(x.property).get(r.target)
                     : r.kind == Kind::LocalPosition ? t->localPosition()
                                                     : t->localScale();
            if (r.relative) r.to += r.from;
            break;
        }
        case Kind::RotateBy:
        case Kind::Punch:
            // Rotations are offsets from this start by nature, so the relative flag is not
            // consulted.
            x.start = As<glm::quat>(x.property).get(r.target);
            break;
    }
    r.Set(kStarted, true);
}

float TweenSystem::Progress(const Record& r) {
    return r.duration > 0.f ? std::min(r.elapsed / r.duration, 1.f) : 1.f;
}

void TweenSystem::Apply(const Record& r, uint32_t index, float u) const {
    // Flipping before easing makes the way back retrace the way out: with InQuad, u = 0.25
    // backwards gives 0.75 squared, the same as u = 0.75 forwards.
    const float e = EaseValue(r.ease, r.backwards ? 1.f - u : u);
    if (r.kind == Kind::LocalPosition) {
        static_cast<Transform*>(r.target)->setLocalPosition(r.from + (r.to - r.from) * e);
    } else if (r.kind == Kind::LocalScale) {
        static_cast<Transform*>(r.target)->setLocalScale(r.from + (r.to - r.from) * e);
    } else {
        ApplyProperty(r, index, e);
    }
}

void TweenSystem::ApplyProperty(const Record& r, uint32_t index, float e) const {
    const Extra& x = extras_[index];
    switch (r.kind) {
        case Kind::Float:
            As<float>(x.property).set(r.target, r.from.x + (r.to.x - r.from.x) * e);
            break;
        case Kind::Vec3:
            As<glm::vec3>(x.property).set(r.target, r.from + (r.to - r.from) * e);
            break;
        case Kind::RotateBy:
        case Kind::Punch: {
            const float amount = r.kind == Kind::Punch ? PunchShape(e, x.vibrato, x.elasticity) : e;
            // Scaling the angles instead of blending quaternions keeps full turns: 360 degrees at
            // 0.5 is 180, not a standstill. Building on the stored start avoids accumulating
            // error.
            As<glm::quat>(x.property).set(r.target, x.start * Transform::Euler(r.to * amount));
            break;
        }
        case Kind::LocalPosition:
        case Kind::LocalScale:
            break;  // written in Apply
    }
}

// Expects elapsed to have reached the duration, and returns true when the last run is over. With
// duration 1, elapsed 2.5 and 3 loops left, it leaves 1 loop and elapsed 0.5; a yoyo keeps its
// direction, as 2 wraps cancel out.
bool TweenSystem::Wrap(Record& r, Extra& x) {
    if (r.duration <= 0.f) {
        r.elapsed = 0.f;
        if (x.loopsLeft < 0) return false;  // an endless zero-length tween sits at its end
        SetToEnd(r, x);
        return true;
    }
    const double wraps = std::floor(r.elapsed / r.duration);
    if (x.loopsLeft >= 0 && wraps > x.loopsLeft) {
        SetToEnd(r, x);
        return true;
    }
    if (x.loopsLeft >= 0) x.loopsLeft -= static_cast<int32_t>(wraps);
    if (x.loopType == LoopType::Yoyo && std::fmod(wraps, 2.0) != 0.0) r.backwards = !r.backwards;
    // The quotient may round up to a whole number, making the remainder slightly negative, which
    // would read as a delay.
    r.elapsed = std::max(0.f, static_cast<float>(r.elapsed - wraps * r.duration));
    return false;
}

void TweenSystem::SetToEnd(Record& r, Extra& x) {
    // An odd number of runs still to come means the last one goes the other way: a yoyo of 2 runs,
    // ended during its first, finishes at its start value.
    if (x.loopType == LoopType::Yoyo && (x.loopsLeft & 1)) r.backwards = !r.backwards;
    if (x.loopsLeft > 0) x.loopsLeft = 0;
    r.elapsed = r.duration;
}

// Hands the callback to the caller instead of running it; dropping the result discards the
// callback uncalled. The slot may be reused from here on.
TweenCallback TweenSystem::Release(uint32_t index) {
    records_[index].Set(kAlive, false);
    Extra& x = extras_[index];
    ++x.generation;
    free_.push_back(index);
    --active_;
    return std::move(x.onComplete);
}

void TweenSystem::Complete(TweenCallback& onComplete) {
    if (onComplete) Guarded("tween completion", onComplete);
}

void TweenSystem::Kill(uint32_t index, bool complete) {
    Record& r = records_[index];
    if (!complete || !ObjectTable::Find(r.owner)) {
        Release(index);
        return;
    }
    // A tween still in its delay has no start value yet, and a relative end value has not been
    // added to it.
    if (!r.Is(kStarted)) Capture(r, extras_[index]);
    SetToEnd(r, extras_[index]);
    Apply(r, index, Progress(r));
    TweenCallback onComplete = Release(index);
    Complete(onComplete);
}

int TweenSystem::KillById(std::string_view id, bool complete) {
    const auto it = id.empty() ? ids_.end() : ids_.find(id);
    if (it == ids_.end()) return 0;
    // Completion callbacks may start or kill tweens (even by id): pick the victims first, as
    // pairs of index and generation.
    std::vector<uint32_t> victims;
    // Borrows the buffer to save an allocation. A nested KillById from a callback finds scratch_
    // without this list and cannot overwrite it.
    victims.swap(scratch_);
    victims.clear();
    for (uint32_t i = 0; i < records_.size(); ++i) {
        if (records_[i].Is(kAlive) && extras_[i].id == it->second) {
            victims.push_back(i);
            victims.push_back(extras_[i].generation);
        }
    }
    int killed = 0;
    for (size_t k = 0; k < victims.size(); k += 2) {
        const uint32_t i = victims[k];
        // An earlier victim's callback may have killed this tween, or its slot may already hold a
        // new one.
        if (!records_[i].Is(kAlive) || extras_[i].generation != victims[k + 1]) continue;
        Kill(i, complete);
        ++killed;
    }
    victims.swap(scratch_);
    return killed;
}

void TweenSystem::Animate() {
    const auto dt = static_cast<float>(World::Current().deltaTime());
    animating_ = true;
    // Callbacks may start tweens, which can move the records: refetch after each.
    Record* records = records_.data();
    // Fixed before the loop, so tweens appended by callbacks are not visited this frame.
    const auto count = static_cast<uint32_t>(records_.size());
    for (uint32_t i = 0; i < count; ++i) {
        Record& r = records[i];
        // The targets lie all over the heap: ask for one a few tweens ahead, so that its write
        // finds it in cache.
        if (i + kPrefetchAhead < count) PrefetchToWrite((&r)[kPrefetchAhead].target);
        const uint8_t state = r.state;
        // One test passes a running tween; the others take the checks in order.
        if (state != (kAlive | kStarted)) [[unlikely]] {
            if ((state & (kAlive | kFresh)) != kAlive) continue;
            if (state & kPaused) {
                if (!ObjectTable::Find(r.owner)) Release(i);  // the target is gone: end quietly
                continue;
            }
        }
        if (!ObjectTable::Find(r.owner)) {
            Release(i);
            continue;
        }
        r.elapsed += dt;
        if (r.elapsed < 0.f) continue;  // still waiting
        // Time left over from the delay counts: a delay of 0.1 and a step of 0.25 start the tween
        // 0.15 in.
        if (!(state & kStarted)) Capture(r, extras_[i]);
        // Inside the loop (so its length is positive) the progress is below 1 as it stands.
        if (r.elapsed < r.duration) [[likely]] {
            Apply(r, i, r.elapsed / r.duration);
            continue;
        }
        const bool finished = r.elapsed >= r.duration && Wrap(r, extras_[i]);
        // Written before the callback runs, so the callback finds the target at its final value.
        Apply(r, i, Progress(r));
        if (finished) {
            TweenCallback onComplete = Release(i);
            Complete(onComplete);
            records = records_.data();
        }
    }
    // Slots released meanwhile, or listed twice after reuse, do no harm: only the flag is cleared.
    for (uint32_t i : fresh_)
        records_[i].Set(kFresh, false);
    fresh_.clear();
    animating_ = false;
}

}  // namespace engine
