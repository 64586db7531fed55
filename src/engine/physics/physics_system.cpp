#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/hooks.h"
#include "engine/log.h"
#include "engine/physics/collider.h"

namespace engine {
namespace {

bool Finite(const Bounds& b) {
    const glm::vec3 span = b.max() - b.min();  // NaN or infinite when a corner is
    return std::isfinite(span.x) && std::isfinite(span.y) && std::isfinite(span.z);
}

// Volumes ahead of the one being read whose memory is fetched meanwhile.
constexpr size_t kPrefetchAhead = 8;

// The lines of an object that a world box reads: its transform and its parent link.
void Prefetch(const GameObject& object) {
    const char* transform = reinterpret_cast<const char*>(&object.transform());
    __builtin_prefetch(transform);
    __builtin_prefetch(transform + 64);
    __builtin_prefetch(transform + 128);
}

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
}

void PhysicsSystem::Remove(Collider& c) {
    if (c.system_ != this) return;
    Collider* last = colliders_.back();
    colliders_[c.slot_] = last;
    last->slot_ = c.slot_;
    colliders_.pop_back();
    c.system_ = nullptr;
}

void PhysicsSystem::Physics() {
    FindContacts();
    for (const Contact& c : contacts_) {
        Notify(c.a, c.idA, c.b, c.idB);
        Notify(c.b, c.idB, c.a, c.idA);
    }
    contacts_.clear();
}

void PhysicsSystem::FindContacts() {
    proxies_.clear();
    boxes_.clear();
    bounds_.clear();
    triggers_.clear();
    const size_t count = colliders_.size();
    for (size_t k = 0; k < count; ++k) {
        // The volumes and their objects lie all over the heap: their memory is asked for a few
        // volumes ahead, each collider first, then its object once the collider has arrived.
        if (k + 2 * kPrefetchAhead < count) __builtin_prefetch(colliders_[k + 2 * kPrefetchAhead]);
        if (k + kPrefetchAhead < count) Prefetch(colliders_[k + kPrefetchAhead]->gameObject());
        Collider* c = colliders_[k];
        const OrientedBox box = c->worldBox();
        const Bounds bounds = box.bounds();
        if (!Finite(bounds)) {
            if (!c->reportedBadBox_) {
                c->reportedBadBox_ = true;
                Log::Warning("Collider on '" + c->gameObject().path() +
                             "' has a non-finite box and takes no part in contacts");
            }
            continue;
        }
        proxies_.push_back({c, &c->gameObject(), c->proxyId_, c->isTrigger});
        boxes_.push_back(box);
        bounds_.push_back(bounds);
        triggers_.push_back(c->isTrigger);
    }

    // Only pairs with a trigger make contacts: traffic against traffic is never looked at.
    candidates_.clear();
    broadPhase_.FindPairs(bounds_, candidates_, triggers_);

    // This step's overlaps become the next step's memory; a pair is new when it was not there.
    std::swap(overlaps_, previous_);
    overlaps_.Reset(previous_.size() + previous_.size() / 4);
    for (const BroadPhase::Pair& p : candidates_) {
        const Proxy& a = proxies_[p.a];
        const Proxy& b = proxies_[p.b];
        if (!a.trigger && !b.trigger) continue;
        if (a.object == b.object) continue;
        if (!boxes_[p.a].Overlaps(boxes_[p.b])) continue;
        const uint64_t key = PairKey(a.id, b.id);
        overlaps_.Insert(key);
        if (!previous_.Contains(key)) {
            // The earlier-enabled volume goes first, so the order is the same however the grid
            // happens to lay the pairs out.
            const Proxy& first = a.id < b.id ? a : b;
            const Proxy& second = a.id < b.id ? b : a;
            contacts_.push_back({first.collider, second.collider, first.id, second.id, key});
        }
    }
    std::sort(contacts_.begin(), contacts_.end(),
              [](const Contact& x, const Contact& y) { return x.key < y.key; });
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
