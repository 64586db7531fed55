/*
 * Hands out slot-and-generation ids for live objects and takes them back, reusing freed slots of
 * the current table, while one generation count shared by all tables keeps old ids from matching.
 */
#include "engine/object.h"

#include "engine/runtime.h"

namespace engine {
namespace {

uint32_t lastGeneration = 0;

}  // namespace

#if __cpp_lib_constexpr_vector
constinit
#endif
    ObjectTable ObjectTable::none_;
ObjectTable* ObjectTable::current_ = &ObjectTable::none_;
uint64_t ObjectTable::removals_ = 0;

ObjectId ObjectTable::Add(Object* object) {
    // An object made before any runtime makes the process's.
    if (current_ == &none_) Runtime::Current();
    return current_->Insert(object);
}

void ObjectTable::Remove(ObjectId id) {
    current_->Erase(id);
}

size_t ObjectTable::LiveCount() {
    const ObjectTable& t = *current_;
    // Slot 0 and the freed slots are not live: 6 slots with 2 free give 6 - 1 - 2 = 3.
    return t.slots_.empty() ? 0 : t.slots_.size() - 1 - t.free_.size();
}

ObjectId ObjectTable::Insert(Object* object) {
    if (slots_.empty()) slots_.emplace_back();  // slot 0
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.object = object;
    if (++lastGeneration == 0) ++lastGeneration;  // 0 marks a free slot
    s.generation = lastGeneration;
    return {index, s.generation};
}

void ObjectTable::Erase(ObjectId id) {
    if (id.index == 0 || id.index >= slots_.size()) return;
    Slot& s = slots_[id.index];
    // An id already removed, or issued by another table, stops here, so a slot is never queued in
    // free_ twice.
    if (s.generation != id.generation) return;
    s.object = nullptr;
    s.generation = 0;
    free_.push_back(id.index);
    ++removals_;
}

}  // namespace engine
