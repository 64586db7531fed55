#include "engine/component.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/game_object.h"
#include "engine/hooks.h"
#include "engine/log.h"
#include "engine/type_registry.h"
#include "engine/world.h"

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUseSlabs = false;  // let the sanitizer see every component on its own
#else
constexpr bool kUseSlabs = true;
#endif

// One free list per component type over 16 KiB chunks, so that a type's update list walks its own
// memory in order even when types are created interleaved. A chunk starts with the head of the
// free list it belongs to, which lets a sized delete (that knows no type) return a block. Chunks
// are never returned. Components are made and destroyed on the main thread only.
class ComponentSlabs {
  public:
    static constexpr std::size_t kChunkBytes = 16384;
    static constexpr std::size_t kHeader = 64;
    static constexpr std::size_t kMaxSize = 1024;

    void* Allocate(uint32_t type, std::size_t size) {
        if (heads_.size() <= type) heads_.resize(type + 1);
        if (!heads_[type]) heads_[type] = std::make_unique<Node*>(nullptr);
        Node** head = heads_[type].get();
        if (!*head) Refill(head, size);
        Node* n = *head;
        *head = n->next;
        return n;
    }
    static void Release(void* p) {
        auto* chunk = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(p) &
                                               ~(std::uintptr_t{kChunkBytes} - 1));
        auto* n = static_cast<Node*>(p);
        n->next = *chunk->head;
        *chunk->head = n;
    }

  private:
    struct Node {
        Node* next;
    };
    struct Chunk {
        Node** head;
    };
    static void Refill(Node** head, std::size_t size) {
        const std::size_t bytes = (size + 15) / 16 * 16;
        char* raw = static_cast<char*>(::operator new (kChunkBytes, std::align_val_t{kChunkBytes}));
        reinterpret_cast<Chunk*>(raw)->head = head;
        for (std::size_t at = kHeader; at + bytes <= kChunkBytes; at += bytes)
            Release(raw + at);
    }
    std::vector<std::unique_ptr<Node*>> heads_;  // stable addresses: chunks point at them
};

ComponentSlabs& Slabs() {
    static auto* slabs = new ComponentSlabs();  // outlives every static holding components
    return *slabs;
}

}  // namespace

void* Component::operator new(std::size_t size, const TypeInfo& type) {
    if (!kUseSlabs || size > ComponentSlabs::kMaxSize) return ::operator new(size);
    return Slabs().Allocate(type.index, size);
}

void Component::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!kUseSlabs || size > ComponentSlabs::kMaxSize)
        ::operator delete(p);
    else
        ComponentSlabs::Release(p);
}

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

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::UpdateRunnable() {
    runnable_ =
        started_ && enabled_ && !destroying_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    UpdateRunnable();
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

void Component::StopRoutine(RoutineHandle& handle) {
    if (handle.empty()) return;
    World::Current().routines().Stop(handle.id());
    handle.reset();
}

void Component::StopAllRoutines() {
    if (routineCount_) World::Current().routines().StopAll(*this);
}

void Component::Invoke(std::string_view operation, double delaySeconds) {
    if (!type_->FindOperation(operation)) {
        Log::Warning("Invoke: " + typeName() + " has no operation '" + std::string(operation) +
                     "'");
        return;
    }
    World& world = World::Current();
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

Arg Component::Call(std::string_view operation, const Arg& arg) {
    const OperationInfo* op = type_->FindOperation(operation);
    if (!op) {
        Log::Warning(typeName() + " has no operation '" + std::string(operation) + "'");
        return {};
    }
    return op->call(*this, arg);
}

}  // namespace engine
