#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/object.h"
#include "engine/physics/bounds.h"
#include "engine/physics/broad_phase.h"
#include "engine/physics/oriented_box.h"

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

    // What a volume's box was last computed from: the collider's fields, copied when it was
    // enabled or set since, and its transform's change count. The box is computed again only
    // when one of them changed, so a volume that stands still costs a comparison per step, and
    // a step reads no collider at all.
    struct Source {
        glm::vec3 center{0.f}, size{0.f};
        uint32_t changes = 0;  // the transform's change count
        bool stale = true;     // the collider's fields are to be copied again
        bool isTrigger = false;
        bool finite = false;
    };
    // What the pair test reads of a volume, in one cache line. Volumes of one object never touch;
    // the object is told by its place in the object table.
    struct alignas(64) Shape {
        OrientedBox box;
        uint32_t owner;
    };
    static_assert(sizeof(Shape) == 64);
    struct Overlap {
        uint64_t key;
        uint32_t a, b;  // slots
    };
    struct Contact {
        Ref<Collider> a, b;
        uint32_t idA, idB;
    };

    // Calls `fn` with each of the per-slot arrays.
    template <class F>
    void ForEachSlotArray(F&& fn) {
        fn(colliders_);
        fn(objects_);
        fn(sources_);
        fn(bounds_);
        fn(roles_);
        fn(shapes_);
        fn(ids_);
    }
    void Add(Collider& c);
    void Remove(Collider& c);
    // Gives the slots the grid's order of the last search, so that the next steps read the
    // volumes' arrays nearly in sequence.
    void Reorder();
    // Brings every volume's box and role up to date.
    void Refresh();
    void FindContacts();
    // Still enabled, on an active object, and in the same enabling as when the contact was found.
    static bool TakesPart(const Ref<Collider>& c, uint32_t id);
    void Notify(const Ref<Collider>& self, uint32_t selfId, const Ref<Collider>& other,
                uint32_t otherId);

    // The enabled volumes, by slot (a collider's place while it is enabled), in parallel arrays:
    // the broad phase reads only the bounds and roles, the pair test the shapes, and the ids of
    // the pairs that overlap. Every few steps the slots take the grid's order, so that nearby
    // volumes have nearby slots; the contacts do not depend on it (they go by the volumes' ids).
    std::vector<Collider*> colliders_;
    std::vector<GameObject*> objects_;  // the colliders' objects, whose poses the boxes follow
    std::vector<Source> sources_;
    std::vector<Bounds> bounds_;
    std::vector<uint8_t>
        roles_;  // BroadPhase::Role: triggers are wanted, non-finite boxes left out
    std::vector<Shape> shapes_;
    std::vector<uint32_t> ids_;  // new for every enabling, so a re-enabled volume starts afresh
    uint32_t nextProxyId_ = 1;
    uint32_t stepsSinceReorder_ = 0;
    std::vector<uint32_t> order_;

    // Step buffers, kept between steps so a steady scene allocates nothing.
    std::vector<BroadPhase::Pair> candidates_;
    BroadPhase broadPhase_;
    std::vector<Overlap> found_;
    std::vector<Overlap> foundScratch_;
    std::vector<uint32_t> counts_;
    std::vector<uint64_t> overlaps_;  // keys of the pairs overlapping at the last step, sorted
    std::vector<uint64_t> nextOverlaps_;
    std::vector<Contact> contacts_;
};

}  // namespace engine
