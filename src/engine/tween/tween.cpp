/*
 * Implements the handle side of tweens: a call looks up the current world's tween system, checks
 * that the handle still names a live record there, and only then edits that record or its Extra. A
 * stale or default handle fails the lookup, so the call falls through without effect.
 */
#include "engine/tween/tween.h"

#include <algorithm>

#include "engine/tween/tween_system.h"
#include "engine/world.h"

namespace engine {

TweenSystem* Tween::System() const {
    World* world = World::CurrentOrNull();
    if (!world || system_ == 0) return nullptr;
    TweenSystem& system = world->GetSystem<TweenSystem>();
    // A handle kept from an earlier world holds another serial, so it cannot reach a tween that
    // happens to share its index.
    return system.serial_ == system_ ? &system : nullptr;
}

template <class F>
void Tween::Edit(F&& edit) const {
    TweenSystem* system = System();
    if (TweenSystem::Record* r = system ? system->Find(*this) : nullptr) edit(*system, *r);
}

Tween& Tween::SetEase(Ease ease) {
    Edit([&](TweenSystem&, auto& r) { r.ease = ease; });
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    Edit([&](TweenSystem&, auto& r) {
        // A delay is negative elapsed time that counts up to 0; a new delay replaces the old one.
        if (!r.Is(TweenSystem::kStarted)) r.elapsed = -std::max(seconds, 0.f);
    });
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    Edit([&](TweenSystem& s, auto&) {
        TweenSystem::Extra& x = s.extras_[index_];
        // Counts the runs after the current one: 3 gives 2, 0 and 1 give 0, and a negative count
        // gives -1 for endless.
        x.loopsLeft = loops < 0 ? -1 : std::max(loops, 1) - 1;
        x.loopType = type;
    });
    return *this;
}

Tween& Tween::SetId(std::string_view id) {
    Edit([&](TweenSystem& s, auto&) { s.extras_[index_].id = s.InternId(id); });
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    Edit([&](TweenSystem&, auto& r) { r.relative = relative; });
    return *this;
}

Tween& Tween::OnComplete(TweenCallback callback) {
    Edit([&](TweenSystem& s, auto&) { s.extras_[index_].onComplete = std::move(callback); });
    return *this;
}

void Tween::Kill(bool complete) {
    // A completion callback run in here may start tweens and move the records, so the record must
    // not be used after this call.
    Edit([&](TweenSystem& s, auto&) { s.Kill(index_, complete); });
}

void Tween::Pause() {
    Edit([](TweenSystem&, auto& r) { r.Set(TweenSystem::kPaused, true); });
}

void Tween::Play() {
    Edit([](TweenSystem&, auto& r) { r.Set(TweenSystem::kPaused, false); });
}

bool Tween::IsActive() const {
    bool live = false;
    // A record can outlast its target until the next Animate, so the owner is checked as well.
    Edit([&](TweenSystem&, auto& r) { live = ObjectTable::Find(r.owner) != nullptr; });
    return live;
}

bool Tween::IsPlaying() const {
    bool playing = false;
    Edit([&](TweenSystem&, auto& r) {
        playing = ObjectTable::Find(r.owner) && !r.Is(TweenSystem::kPaused);
    });
    return playing;
}

}  // namespace engine
