#include "engine/spline/spline_animator_system.h"

#include "engine/game_object.h"
#include "engine/prefetch.h"
#include "engine/spline/spline_animator.h"
#include "engine/world.h"

namespace engine {
namespace {

// Animators ahead of the one being advanced, per step of the prefetching.
constexpr size_t kPrefetchAhead = 4;

}  // namespace

void SplineAnimatorSystem::Add(SplineAnimator* animator) {
    if (animator->slot_ != UINT32_MAX) return;
    animator->slot_ = static_cast<uint32_t>(animators_.size());
    animators_.push_back(animator);
    objects_.push_back(&animator->gameObject());
}

// The last animator takes the slot: each moves only its own object, so the order of the walk
// changes nothing, and taking a level's thousands of cars down stays linear.
void SplineAnimatorSystem::Remove(SplineAnimator* animator) {
    const uint32_t slot = animator->slot_;
    if (slot == UINT32_MAX) return;
    animators_[slot] = animators_.back();
    animators_[slot]->slot_ = slot;
    animators_.pop_back();
    objects_[slot] = objects_.back();
    objects_.pop_back();
    animator->slot_ = UINT32_MAX;
}

void SplineAnimatorSystem::Animate() {
    const float dt = static_cast<float>(World::Current().deltaTime());
    const size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i) {
        // Each move reads the animator, writes its object's pose and marks the children read
        // since (a car's body, whose box the physics step reads): spread over the heap, they are
        // asked for ahead of the move, each step once the memory of the one before has arrived.
        if (i + 3 * kPrefetchAhead < count) {
            animators_[i + 3 * kPrefetchAhead]->PrefetchAdvance();
            objects_[i + 3 * kPrefetchAhead]->PrefetchLinks();
        }
        if (i + 2 * kPrefetchAhead < count) objects_[i + 2 * kPrefetchAhead]->PrefetchChildList();
        if (i + kPrefetchAhead < count) objects_[i + kPrefetchAhead]->PrefetchChildPoses();
        animators_[i]->Advance(dt, objects_[i]->transform());
    }
}

}  // namespace engine
