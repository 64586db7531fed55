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

// Bits of a 10-bit cell coordinate spread three apart, for a Morton key.
uint32_t Spread(uint32_t v) {
    v &= 0x3ff;
    v = (v | v << 16) & 0x30000ff;
    v = (v | v << 8) & 0x300f00f;
    v = (v | v << 4) & 0x30c30c3;
    v = (v | v << 2) & 0x9249249;
    return v;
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
    for (Collider* c : colliders_) {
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
    if (++stepsSinceSort_ >= kStepsBetweenSorts) SortBySpace();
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

void PhysicsSystem::SortBySpace() {
    stepsSinceSort_ = 0;
    const float perCell = 1.f / broadPhase_.cellSize();
    spatial_.clear();
    size_t j = 0;
    for (Collider* c : colliders_) {
        uint32_t key = UINT32_MAX;  // left out of this step: at the end
        if (j < proxies_.size() && proxies_[j].collider == c) {
            const glm::vec3 cell = glm::floor(bounds_[j++].center() * perCell);
            key = Spread(uint32_t(int(cell.x))) | Spread(uint32_t(int(cell.y))) << 1 |
                  Spread(uint32_t(int(cell.z))) << 2;
        }
        spatial_.push_back({key, c});
    }
    std::sort(spatial_.begin(), spatial_.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    for (size_t i = 0; i < spatial_.size(); ++i) {
        colliders_[i] = spatial_[i].second;
        colliders_[i]->slot_ = uint32_t(i);
    }
}

}  // namespace engine
