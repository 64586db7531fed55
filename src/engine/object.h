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

// Every live Object has a slot here; destroying the object gives the slot a new generation, so
// ids held elsewhere read as dead from then on. Generations are drawn from one process-wide
// count, so an id never matches in another table either: a Ref kept from an earlier runtime reads
// as empty. Each runtime owns a table; the static functions use the current runtime's, which the
// runtime sets when it becomes current (no indirection through the runtime per lookup). Main
// thread only.
class ObjectTable {
  public:
#if __cpp_lib_constexpr_vector  // libc++ 13 (the browser build's) has no constexpr vector
    constexpr ObjectTable() = default;
#else
    ObjectTable() = default;
#endif
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    static ObjectId Add(Object* object);
    static void Remove(ObjectId id);
    static Object* Find(ObjectId id) {
        const auto& slots = current_->slots_;
        if (id.index >= slots.size()) return nullptr;
        const Slot& s = slots[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static size_t LiveCount();
    // How many objects have been removed from any table so far: while it stays the same, every
    // object that was live at an earlier reading still is, so a pointer looked up then is good.
    static uint64_t Removals() {
        return removals_;
    }

  private:
    friend class Runtime;

    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 0;
    };
    ObjectId Insert(Object* object);
    void Erase(ObjectId id);

    std::vector<Slot> slots_;  // slot 0 is never given out
    std::vector<uint32_t> free_;

    // The table while no runtime is current: nothing is found in it.
    static ObjectTable none_;
    static ObjectTable* current_;
    static uint64_t removals_;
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
