#include "engine/object.h"

namespace engine {

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
    // Never freed: templates held by static caches unregister during static destruction.
    static auto* slots = new std::vector<Slot>(1);  // slot 0 stays empty
    return *slots;
}

std::vector<uint32_t>& ObjectTable::FreeList() {
    static auto* free = new std::vector<uint32_t>();
    return *free;
}

ObjectId ObjectTable::Add(Object* object) {
    auto& slots = Slots();
    auto& free = FreeList();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
        slots_ = slots.data();
        slotCount_ = slots.size();
    }
    slots[index].object = object;
    return {index, slots[index].generation};
}

void ObjectTable::Remove(ObjectId id) {
    auto& slots = Slots();
    if (id.index == 0 || id.index >= slots.size()) return;
    Slot& s = slots[id.index];
    if (s.generation != id.generation) return;
    s.object = nullptr;
    ++s.generation;
    FreeList().push_back(id.index);
}

size_t ObjectTable::LiveCount() {
    return Slots().size() - 1 - FreeList().size();
}

}  // namespace engine
