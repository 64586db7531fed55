#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/physics/bounds.h"
#include "engine/physics/broad_phase.h"
#include "engine/physics/oriented_box.h"
#include "engine/physics/pair_set.h"

namespace engine {

class Collider;
class GameObject;

// Trigger contacts of the enabled volumes on active objects. Each physics step first finds every
// pair that began to overlap since the last step, then tells both sides, so a handler that
// deactivates or destroys things cannot upset the search. Overlaps are remembered per pair: a
// pair fires again only after it separated, or after one of its volumes was disabled or its
// object deactivated in between.
class PhysicsSystem {
  public:
    void Physics();

    size_t colliderCount() const { return colliders_.size(); }
    // Pairs overlapping (with a trigger among them) at the last step.
    size_t overlapCount() const { return overlaps_.size(); }

  private:
    friend class Collider;

    // What the pair tests need of a volume, read once per step into one compact array.
    struct Proxy {
        Collider* collider;
        const GameObject* object;
        uint32_t id;
        bool trigger;
    };
    struct Contact {
        Ref<Collider> a, b;
        uint32_t idA, idB;
        uint64_t key;
    };

    void Add(Collider& c);
    void Remove(Collider& c);
    void FindContacts();
    // Still enabled, on an active object, and in the same enabling as when the contact was found.
    static bool TakesPart(const Ref<Collider>& c, uint32_t id);
    void Notify(const Ref<Collider>& self, uint32_t selfId, const Ref<Collider>& other,
                uint32_t otherId);

    // In the order they were enabled, which is about the order of their memory: the step walks
    // them once, and the broad phase's locality comes from its own compact arrays.
    std::vector<Collider*> colliders_;
    uint32_t nextProxyId_ = 1;

    // Step buffers, kept between steps so a steady scene allocates nothing.
    std::vector<Proxy> proxies_;  // the volumes of this step, parallel to the two below
    std::vector<OrientedBox> boxes_;
    std::vector<Bounds> bounds_;
    std::vector<uint8_t> triggers_;  // parallel: 1 for a trigger volume
    std::vector<BroadPhase::Pair> candidates_;
    BroadPhase broadPhase_;
    PairSet overlaps_;
    PairSet previous_;
    std::vector<Contact> contacts_;
};

}  // namespace engine
