/*
 * Holds named operations until their game time comes, then calls them on their components. Fire
 * first moves the due calls from calls_ to firing_ and runs them from there, so an operation may
 * add or cancel calls without upsetting the loop. A call added meanwhile waits in calls_ for a
 * later Fire.
 */
#include "engine/timed_calls.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/hooks.h"

namespace engine {
namespace {

// Absorbs rounding in summed frame times: ten steps of 0.1 add up to slightly less than 1, yet a
// call due at 1 fires.
constexpr double kTimeEpsilon = 1e-9;

}  // namespace

void TimedCalls::Add(Component& owner, std::string_view operation, double due) {
    calls_.push_back({Ref<Component>(owner), std::string(operation), due, nextOrder_++});
}

void TimedCalls::Cancel(const Component& owner, std::string_view operation) {
    auto match = [&](const Call& c) {
        return c.owner.id() == owner.id() && c.operation == operation;
    };
    std::erase_if(calls_, match);
    // A call due in the same frame as the one cancelling it must not fire either.
    for (Call& c : firing_) {
        // Clearing the owner makes Fire skip the call; erasing it would shift the elements Fire
        // may be looping over.
        if (match(c)) c.owner.reset();
    }
}

void TimedCalls::CancelAll(const Component& owner) {
    auto match = [&](const Call& c) { return c.owner.id() == owner.id(); };
    std::erase_if(calls_, match);
    for (Call& c : firing_) {
        if (match(c)) c.owner.reset();
    }
}

bool TimedCalls::Pending(const Component& owner, std::string_view operation) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.owner.id() == owner.id() && c.operation == operation && c.owner;
    });
}

void TimedCalls::Fire(double gameTime) {
    if (calls_.empty()) return;
    // Calls whose owner is gone count as due, so they leave the list here whatever their time.
    auto due = [&](const Call& c) { return gameTime + kTimeEpsilon >= c.due || !c.owner; };
    auto split =
        std::stable_partition(calls_.begin(), calls_.end(), [&](const Call& c) { return !due(c); });
    if (split == calls_.end()) return;
    std::move(split, calls_.end(), std::back_inserter(firing_));
    calls_.erase(split, calls_.end());
    // Calls due at the same time run in the order they were added.
    std::sort(firing_.begin(), firing_.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Call& call : firing_) {
        // Looked up just before the call, since an earlier operation in this loop may have
        // destroyed or cancelled it.
        Component* c = call.owner.get();
        if (!c) continue;
        GuardedHook(*c, call.operation.c_str(), [&] { c->Call(call.operation); });
    }
    firing_.clear();
}

}  // namespace engine
