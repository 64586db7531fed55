#include "engine/physics/physics_system.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/game_object.h"
#include "engine/hooks.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/radix_sort.h"
#include "engine/prefetch.h"

namespace engine {
namespace {

bool Finite(const Bounds& b) {
    const glm::vec3 span = b.max() - b.min();  // NaN or infinite when a corner is
    return std::isfinite(span.x) && std::isfinite(span.y) && std::isfinite(span.z);
}

// Volumes ahead of the one being read whose memory is fetched meanwhile.
constexpr size_t kPrefetchAhead = 8;
// Volumes move little in this many steps, so the slots stay nearly in the grid's order.
constexpr uint32_t kStepsPerReorder = 64;

uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? uint64_t(a) << 32 | b : uint64_t(b) << 32 | a;
}

}  // namespace

bool PhysicsSystem::TakesPart(const Ref<Collider>& c, uint32_t id) {
    const Collider* collider = c.get();
    return collider && collider->isActiveAndEnabled() && collider->proxyId_ == id;
}

void PhysicsSystem::Add(Collider& c) {
    if (c.system_) return;
    c.system_ = this;
    c.slot_ = uint32_t(colliders_.size());
    c.proxyId_ = nextProxyId_;
    nextProxyId_ = nextProxyId_ == UINT32_MAX ? 1 : nextProxyId_ + 1;
    colliders_.push_back(&c);
    objects_.push_back(&c.gameObject());
    sources_.emplace_back();
    bounds_.emplace_back();
    roles_.push_back(BroadPhase::kLeftOut);
    shapes_.push_back({{}, c.gameObject().id().index});
    ids_.push_back(c.proxyId_);
}

void PhysicsSystem::Remove(Collider& c) {
    if (c.system_ != this) return;
    // The last volume takes the slot.
    colliders_.back()->slot_ = c.slot_;
    ForEachSlotArray([slot = c.slot_](auto& v) {
        v[slot] = v.back();
        v.pop_back();
    });
    c.system_ = nullptr;
}

void PhysicsSystem::Reorder() {
    broadPhase_.Order(order_);
    if (order_.size() != colliders_.size()) return;
    // Slot k takes the volume at slot order_[k]: each cycle of the permutation is followed with
    // swaps, and a slot whose volume has arrived points at itself.
    for (uint32_t start = 0; start < order_.size(); ++start) {
        uint32_t at = start;
        while (order_[at] != start) {
            const uint32_t from = order_[at];
            ForEachSlotArray([at, from](auto& v) { std::swap(v[at], v[from]); });
            order_[at] = at;
            at = from;
        }
        order_[at] = at;
    }
    for (uint32_t k = 0; k < colliders_.size(); ++k)
        colliders_[k]->slot_ = k;
}

void PhysicsSystem::Physics() {
    Refresh();
    FindContacts();
    if (++stepsSinceReorder_ == kStepsPerReorder) {
        stepsSinceReorder_ = 0;
        Reorder();
    }
    for (const Contact& c : contacts_) {
        Notify(c.a, c.idA, c.b, c.idB);
        Notify(c.b, c.idB, c.a, c.idA);
    }
    contacts_.clear();
}

void PhysicsSystem::Refresh() {
    const size_t count = colliders_.size();
    for (size_t k = 0; k < count; ++k) {
        // The objects lie all over the heap: their memory is asked for a few volumes ahead, each
        // object's links first, then, once they have arrived, what a read of its world pose goes
        // on to (for a car's body, the car's local pose).
        if (k + 2 * kPrefetchAhead < count) objects_[k + 2 * kPrefetchAhead]->PrefetchLinks();
        if (k + kPrefetchAhead < count) objects_[k + kPrefetchAhead]->PrefetchWorldSources();
        Source& source = sources_[k];
        const Transform& transform = objects_[k]->transform();
        const uint32_t changes = transform.changeCount();
        if (!source.stale && changes == source.changes) continue;
        if (source.stale) {
            const Collider& c = *colliders_[k];
            source.center = c.center_;
            source.size = c.size_;
            source.isTrigger = c.isTrigger_;
            source.stale = false;
        }
        source.changes = changes;
        shapes_[k].box = Collider::WorldBox(transform, source.center, source.size);
        bounds_[k] = shapes_[k].box.bounds();
        source.finite = Finite(bounds_[k]);
        roles_[k] = !source.finite     ? BroadPhase::kLeftOut
                    : source.isTrigger ? BroadPhase::kWanted
                                       : BroadPhase::kPassive;
        if (!source.finite && !colliders_[k]->reportedBadBox_) {
            Collider& c = *colliders_[k];
            c.reportedBadBox_ = true;
            Log::Warning("Collider on '" + c.gameObject().path() +
                         "' has a non-finite box and takes no part in contacts");
        }
    }
}

void PhysicsSystem::FindContacts() {
    // Only pairs with a trigger make contacts: traffic against traffic is never looked at.
    candidates_.clear();
    broadPhase_.FindPairs(bounds_, candidates_, roles_);

    found_.clear();
    uint64_t highestId = 0;  // the second id of a key is the higher one
    for (size_t i = 0; i < candidates_.size(); ++i) {
        // The pairs come in the grid's order, which is about the order of the slots, with jumps.
        if (i + kPrefetchAhead < candidates_.size()) {
            Prefetch(&shapes_[candidates_[i + kPrefetchAhead].a]);
            Prefetch(&shapes_[candidates_[i + kPrefetchAhead].b]);
        }
        const BroadPhase::Pair& p = candidates_[i];
        const Shape& a = shapes_[p.a];
        const Shape& b = shapes_[p.b];
        if (a.owner == b.owner || !a.box.Overlaps(b.box)) continue;
        found_.push_back({PairKey(ids_[p.a], ids_[p.b]), p.a, p.b});
        highestId = std::max(highestId, found_.back().key & 0xffffffffu);
    }
    // Sorted by the two ids with the bits above the highest id left out.
    const int idBits = int(std::bit_width(highestId));
    RadixSort(found_, foundScratch_, counts_, 2 * idBits, [idBits](const Overlap& o) {
        return (o.key >> 32) << idBits | (o.key & 0xffffffffu);
    });

    // This step's overlaps become the next step's memory; a pair is new when it was not there.
    // Both lists are sorted, so one walk finds the new ones, in the order of their keys, which
    // is the same however the grid happens to lay the pairs out.
    nextOverlaps_.clear();
    auto before = overlaps_.cbegin();
    for (const Overlap& o : found_) {
        nextOverlaps_.push_back(o.key);
        while (before != overlaps_.cend() && *before < o.key)
            ++before;
        if (before != overlaps_.cend() && *before == o.key) continue;
        // The earlier-enabled volume goes first.
        const uint32_t first = ids_[o.a] < ids_[o.b] ? o.a : o.b;
        const uint32_t second = first == o.a ? o.b : o.a;
        contacts_.push_back({colliders_[first], colliders_[second], ids_[first], ids_[second]});
    }
    overlaps_.swap(nextOverlaps_);
}

void PhysicsSystem::Notify(const Ref<Collider>& self, uint32_t selfId, const Ref<Collider>& other,
                           uint32_t otherId) {
    if (!TakesPart(self, selfId) || !TakesPart(other, otherId)) return;
    const Ref<GameObject> object = &self->gameObject();
    // By index: a handler may add components to its own object.
    for (size_t i = 0; i < object->components().size(); ++i) {
        Component* c = object->components()[i].get();
        if (c->destroying() || !c->enabled()) continue;
        GuardedHook(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*other); });
        // A handler may have ended this side's or the other's part in the contact.
        if (!object || !TakesPart(self, selfId) || !TakesPart(other, otherId)) return;
    }
}

}  // namespace engine
