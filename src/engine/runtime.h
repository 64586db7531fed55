#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/app.h"
#include "engine/main_thread.h"
#include "engine/object.h"
#include "engine/posix_file_system.h"
#include "engine/prefs_store.h"
#include "engine/random.h"

namespace engine {

// Everything that lives for one run of the app: the object table behind Ref, the app services,
// the prefs store, the resource cache, the main-thread queue, the random source, the file system,
// and a typed context for the run state of the libraries above the engine (the platform's
// clients and simulations, the game's statics). The static accessors (App::Get(), Prefs, Random::
// Default(), MainThread, ...) reach the current runtime, so starting afresh is making a new one.
//
// A runtime is current from its construction to its destruction, and the one current before it
// is current again afterwards: runtimes nest, and end in the reverse order they were made. When
// none was made, the first use makes a process runtime that is never destroyed. Main thread only.
class Runtime {
  public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current() { return current_ ? *current_ : Process(); }

    ObjectTable& objects() { return objects_; }
    App& app() { return app_; }
    MainThreadQueue& mainThread() { return mainThread_; }
    FileSystem& fileSystem() { return fileSystem_; }
    // Made on first use, seeded from the system's entropy (the seed is logged).
    Random& random();
    // Seeds the random source; a source not made yet is made with this seed, so no system seed
    // is drawn.
    void SeedRandom(uint64_t seed);

    // The prefs store, if one is open (Prefs opens it on first use).
    std::unique_ptr<PrefsStore>& prefs() { return prefs_; }

    // The resource cache: loaded assets by type and path, and the templates being read now.
    struct ResourceCache {
        std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> assets;
        std::vector<std::string> loading;
    };
    ResourceCache& resources() { return *resources_; }

    // The run's instance of `T` (default-constructed on first use). Instances go when the
    // runtime does, in the reverse order of their making, before the engine's own state.
    template <class T>
    T& Get() {
        // `new` here, so a class may keep its constructor for its friend Runtime.
        return Get<T>(&kTypeKey<T>, [] { return new T(); });
    }
    // The run's value behind `key` (a RunStatic's), made by `make` (returning a new T) on first
    // use.
    template <class T, class Make>
    T& Get(const void* key, const Make& make) {
        for (auto& slot : context_)
            if (slot.key == key) return *static_cast<T*>(slot.object.get());
        T* made = make();
        context_.push_back({key, {made, [](void* p) { delete static_cast<T*>(p); }}});
        return *made;
    }

  private:
    template <class T>
    static constexpr char kTypeKey = 0;  // its address stands for T

    struct Slot {
        const void* key;
        std::unique_ptr<void, void (*)(void*)> object;
    };

    static Runtime& Process();
    static inline Runtime* current_ = nullptr;

    // Members in the order of their making; they go in the reverse order (see the destructor).
    PosixFileSystem fileSystem_;
    App app_;
    MainThreadQueue mainThread_;
    std::optional<Random> random_;
    std::unique_ptr<PrefsStore> prefs_;
    ObjectTable objects_;
    std::unique_ptr<ResourceCache> resources_;
    std::vector<Slot> context_;
    Runtime* previous_;
};

}  // namespace engine
