#include "engine/runtime.h"

#include <random>

namespace engine {

Runtime::Runtime() : resources_(std::make_unique<ResourceCache>()), previous_(current_) {
    current_ = this;
    ObjectTable::current_ = &objects_;
}

// Runs while this runtime is still current, so what goes can still reach the services it talks
// to; each step goes before what it may use.
Runtime::~Runtime() {
    // Queued work first: its captures (ads kept on screen, callbacks into the clients) would
    // otherwise outlive what they point to. Work posted from here on is dropped with the queue.
    mainThread_.Clear();
    // The libraries' run state, newest first (a client made later may use one made before).
    while (!context_.empty())
        context_.pop_back();
    // Cached templates hold objects, which leave the object table.
    resources_.reset();
    // Pending settings reach the disk, as when the app quits.
    if (prefs_) {
        prefs_->Save();
        prefs_.reset();
    }
    current_ = previous_;
    ObjectTable::current_ = previous_ ? &previous_->objects_ : &ObjectTable::none_;
}

Runtime& Runtime::Process() {
    // Never destroyed: objects and listeners of a process that made no runtime of its own may
    // still go during static destruction.
    static Runtime* process = new Runtime();
    return *process;
}

Random& Runtime::random() {
    if (!random_) {
        std::random_device device;
        random_.emplace(0);
        random_->Seed((uint64_t{device()} << 32) ^ device());
    }
    return *random_;
}

void Runtime::SeedRandom(uint64_t seed) {
    if (!random_) random_.emplace(seed);
    random_->Seed(seed);
}

}  // namespace engine
