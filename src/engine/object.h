#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

// Slot + generation handle of a live engine object. Index 0 is never used, so a default id is
// empty.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    friend bool operator==(ObjectId, ObjectId) = default;
};

class Object;

// Every live Object has a slot here; destroying the object bumps the slot's generation, so ids
// held elsewhere read as dead from then on. Main thread only.
class ObjectTable {
  public:
    static ObjectId Add(Object* object);
    static void Remove(ObjectId id);
    // Inline and without a call: tweens and references check liveness every frame. Slot 0 holds
    // no object, so an empty id finds nothing without a test of its own.
    static Object* Find(ObjectId id) {
        if (id.index >= slotCount_) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static size_t LiveCount();

  private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
    static std::vector<uint32_t>& FreeList();
    // Where Find reads the slots, kept in step with Slots() whenever it grows.
    static inline const Slot* slots_ = nullptr;
    static inline size_t slotCount_ = 0;
};

// Base of game objects and components: an identity that weak references can check.
class Object {
  public:
    Object() : id_(ObjectTable::Add(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { ObjectTable::Remove(id_); }

    ObjectId id() const { return id_; }

  private:
    ObjectId id_;
};

// A weak reference to an Object (a game object or a component). It reads as empty once its target
// is destroyed, including by a scene reload, so a stale reference can never be dereferenced.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : id_(object ? object->id() : ObjectId{}), ptr_(object) {}
    Ref(T& object) : Ref(&object) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return ptr_ && ObjectTable::Find(id_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = Ref(); }
    ObjectId id() const { return id_; }
    // True when set to something at some point, even if that target is gone now.
    bool assigned() const { return id_.index != 0; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  private:
    ObjectId id_;
    T* ptr_ = nullptr;
};

template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.get()));
}

}  // namespace engine
