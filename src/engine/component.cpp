/*
 * Holds the parts of a component that reach into the rest of the engine: allocation from per-type
 * slabs, switching on and off with the matching hooks, and calls by name. Routines and timed calls
 * are not kept here but handed to the schedulers of the current World, with the component as their
 * owner. The flags for enabled, started and destroying feed a cached runnable flag, which has to
 * be recomputed whenever one of its inputs changes.
 */
#include "engine/component.h"

#include "engine/game_object.h"
#include "engine/hooks.h"
#include "engine/log.h"
#include "engine/slab_memory.h"
#include "engine/type_registry.h"
#include "engine/world.h"

namespace engine {
namespace {

// One free list per component type, so that a type's update list walks its own memory in order
// even when types are created interleaved.
SlabMemory& Slabs() {
    static auto* slabs = new SlabMemory();  // outlives every static holding components
    return *slabs;
}

}  // namespace

void* Component::operator new(std::size_t size, const TypeInfo& type) {
    return Slabs().Allocate(type.index, size);
}

// The virtual destructor makes `size` that of the most derived class, even when the delete goes
// through a Component pointer.
void Component::operator delete(void* p, std::size_t size) noexcept {
    SlabMemory::Release(p, size);
}

// The language picks this overload to match the two-argument operator new. It is passed no size,
// so the size comes from the type record.
void Component::operator delete(void* p, const TypeInfo& type) noexcept {
    operator delete(p, type.size);  // a constructor threw
}

std::string HookLabel(const Component& c, const char* hook) {
    return c.typeName() + "." + hook + " on '" + c.gameObject().path() + "'";
}

Transform& Component::transform() const {
    return gameObject_->transform();
}

const std::string& Component::typeName() const {
    return type_->name;
}

// Unlike the cached flag, this is worked out on each call and does not ask whether Start has run,
// so it can already be true before the first Update.
bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::UpdateRunnable() {
    runnable_ =
        started_ && enabled_ && !destroying_ && gameObject_ && gameObject_->activeInHierarchy();
}

// The flag enabledCalled_ changes before its hook runs. If OnEnable itself calls
// setEnabled(false), the nested call then sees true and runs OnDisable, so the two hooks stay
// paired.
void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    UpdateRunnable();
    // Before Awake, or on an inactive object, only the flags change and no hook runs here. Testing
    // awoken_ first also keeps gameObject_ from being used before then.
    if (!awoken_ || !gameObject_->activeInHierarchy()) return;
    if (enabled && !enabledCalled_) {
        enabledCalled_ = true;
        GuardedHook(*this, "OnEnable", [this] { OnEnable(); });
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        GuardedHook(*this, "OnDisable", [this] { OnDisable(); });
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroying_) {
        Log::Warning("Routine not started: '" +
                     (gameObject_ ? gameObject_->path() : std::string("?")) + "' is inactive");
        return {};
    }
    return World::Current().routines().Start(*this, std::move(routine));
}

// Resetting the caller's handle makes a second stop with it do nothing.
void Component::StopRoutine(RoutineHandle& handle) {
    if (handle.empty()) return;
    World::Current().routines().Stop(handle.id());
    handle.reset();
}

void Component::StopAllRoutines() {
    if (routineCount_) World::Current().routines().StopAll(*this);
}

void Component::Invoke(std::string_view operation, double delaySeconds) {
    // Checking the name now reports a misspelt operation at the call that made it, not when the
    // delay is over.
    if (!type_->FindOperation(operation)) {
        Log::Warning("Invoke: " + typeName() + " has no operation '" + std::string(operation) +
                     "'");
        return;
    }
    World& world = World::Current();
    // The scheduler gets an absolute due time: at world time 10 a delay of 2 gives 12, and a
    // negative delay counts as 0.
    world.timedCalls().Add(*this, operation, world.time() + std::max(0.0, delaySeconds));
}

void Component::CancelInvoke(std::string_view operation) {
    World::Current().timedCalls().Cancel(*this, operation);
}

void Component::CancelInvoke() {
    World::Current().timedCalls().CancelAll(*this);
}

bool Component::IsInvoking(std::string_view operation) const {
    return World::Current().timedCalls().Pending(*this, operation);
}

// An unknown name logs a warning and returns a default Arg.
Arg Component::Call(std::string_view operation, const Arg& arg) {
    const OperationInfo* op = type_->FindOperation(operation);
    if (!op) {
        Log::Warning(typeName() + " has no operation '" + std::string(operation) + "'");
        return {};
    }
    return op->call(*this, arg);
}

}  // namespace engine
