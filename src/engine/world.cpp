/*
 * Drives the game one frame at a time and owns its scenes, objects and systems. Components enter
 * through OnComponentAwake, which queues them for Start and files them in per-type update lists;
 * RunStarts and RunUpdates then call their hooks in the order Tick sets. Destruction and scene
 * loads asked for during a frame are only recorded, and EndOfFrame carries them out once the
 * update walks are over, so the raw component pointers in those lists stay valid while they are
 * walked. OnComponentGone must take a component out of every list before its memory goes.
 */
#include "engine/world.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/app.h"
#include "engine/audio/audio_system.h"
#include "engine/effects/effects_system.h"
#include "engine/file_system.h"
#include "engine/game_object.h"
#include "engine/hooks.h"
#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/physics/physics_system.h"
#include "engine/prefab.h"
#include "engine/prefetch.h"
#include "engine/prefs.h"
#include "engine/render/render_system.h"
#include "engine/resources.h"
#include "engine/spline/spline_animator_system.h"
#include "engine/tween/tween_system.h"
#include "engine/type_registry.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

constexpr size_t kPrefetchAhead = 4;  // components ahead in an update walk, per step

}  // namespace

World* World::current_ = nullptr;

World::World()
    : physics_(std::make_unique<PhysicsSystem>()),
      ui_(std::make_unique<UISystem>()),
      splineAnimators_(std::make_unique<SplineAnimatorSystem>()),
      tweens_(std::make_unique<TweenSystem>()),
      effects_(std::make_unique<EffectsSystem>()),
      audio_(std::make_unique<AudioSystem>()),
      render_(std::make_unique<RenderSystem>()) {
    // Slot 0 holds what survives scene loads and slot 1 the active scene; the rest of the code
    // relies on these positions. The index -1 marks a scene that is not in the build list.
    scenes_.push_back(std::make_unique<Scene>("DontDestroyOnLoad", -1));
    scenes_.push_back(std::make_unique<Scene>("Untitled", -1));
    current_ = this;
    MainThread::Clear();
}

World::~World() {
    // Set again because another world may have been constructed since; the hooks run below must
    // find this one.
    current_ = this;
    // Everything dies with the world; hooks may still look things up while it goes.
    for (auto& scene : scenes_) {
        // DestroyNow takes the root out of the list, so this ends once hooks stop creating new
        // roots.
        while (!scene->roots_.empty())
            DestroyNow(*scene->roots_.back());
    }
    // The systems go after all the objects, whose OnDisable and OnDestroy hooks may still use
    // them, and in the reverse of their construction order.
    render_.reset();
    audio_.reset();
    effects_.reset();
    tweens_.reset();
    splineAnimators_.reset();
    ui_.reset();
    physics_.reset();
    MainThread::Clear();
    current_ = nullptr;
}

World& World::Current() {
    return *current_;
}
World* World::CurrentOrNull() {
    return current_;
}

void World::Tick(double dt) {
    if (dt < 0) dt = 0;
    ++frame_;
    unscaledDeltaTime_ = dt;
    // With dt 0.02 and a time scale of 0.5, game time advances by 0.01 and real time by 0.02. At
    // scale 0 game time stands still while frames and real time go on.
    deltaTime_ = dt * timeScale_;
    time_ += deltaTime_;
    realTime_ += dt;

    // Main-thread tasks and preferences run on real time, so a time scale of 0 does not hold them
    // up.
    MainThread::Drain(realTime_);
    Prefs::Update(realTime_);
    physics_->Physics();
    ui_->Input();
    // Start comes before Update, so a component that wakes during the updates below gets its Start
    // in the next frame at the earliest.
    RunStarts();
    RunUpdates(false);
    routines_.Resume(frame_, time_, realTime_);
    timedCalls_.Fire(time_);
    splineAnimators_->Animate();
    tweens_->Animate();
    effects_->Animate();
    RunUpdates(true);
    audio_->SubmitVoices();
    EndOfFrame();
}

void World::RunStarts() {
    if (pendingStart_.empty()) return;
    // Components that are not active and enabled yet wait for a later frame.
    starting_.swap(pendingStart_);
    for (Component* c : starting_) {
        if (c->started_ || c->destroying_) continue;
        if (!c->isActiveAndEnabled()) {
            pendingStart_.push_back(c);
            continue;
        }
        // Set before the hook, so a Start that throws is not tried again next frame. The runnable
        // flag is refreshed after it, as the update walk looks only at that flag.
        c->started_ = true;
        c->UpdateRunnable();
        GuardedHook(*c, "Start", [c] { c->Start(); });
    }
    starting_.clear();
}

void World::RunUpdates(bool late) {
    HookLists& lists = late ? lateUpdates_ : updates_;
    const char* hook = late ? "LateUpdate" : "Update";
    for (size_t k = 0; k < lists.types.size(); ++k) {
        const uint32_t type = lists.types[k];
        // A type keeps its place in the index list after its last component is gone, so empty
        // lists do occur, and the next line reads element 0.
        if (lists.byType[type].empty()) continue;
        // The components lie apart from one another, and what their updates read further still:
        // both are asked for a few components ahead, so that the misses of many overlap.
        const auto prefetchUpdate = lists.byType[type][0]->type().prefetchUpdate;
        // Components added during the loop are appended and have not started yet; a hook may add
        // a type, so the lists are indexed afresh after each call. The exception boundary sits
        // around the whole walk (cheaper than one per call); after a throw the walk resumes with
        // the next component.
        size_t i = 0;
        while (i < lists.byType[type].size()) {
            try {
                for (; i < lists.byType[type].size(); ++i) {
                    const auto& list = lists.byType[type];
                    // With a step of 4, the component 8 ahead is fetched first and what its update
                    // reads is asked for when it is 4 ahead, by which time its own memory is
                    // probably cached. In a list of 10, only positions 0 and 1 look 8 ahead.
                    if (i + 2 * kPrefetchAhead < list.size()) {
                        // Two lines: a component's own fields follow the engine's.
                        const char* ahead =
                            reinterpret_cast<const char*>(list[i + 2 * kPrefetchAhead]);
                        Prefetch(ahead);
                        Prefetch(ahead + 64);
                    }
                    if (prefetchUpdate && i + kPrefetchAhead < list.size())
                        prefetchUpdate(list[i + kPrefetchAhead]);
                    Component* c = list[i];
                    // Components that may not run keep their slot and are skipped, so enabling or
                    // disabling one does not reorder the list.
                    if (!c->runnable_) continue;
                    if (late)
                        c->LateUpdate();
                    else
                        c->Update();
                }
            } catch (const std::exception& e) {
                // The index still points at the component that threw, because the loop's increment
                // was not reached; hence the label is read first and the index moved after.
                Log::Error("Exception in " + HookLabel(*lists.byType[type][i], hook) + ": " +
                           e.what());
                ++i;
            } catch (...) {
                Log::Error("Exception in " + HookLabel(*lists.byType[type][i], hook));
                ++i;
            }
        }
        // A type that first woke during the walk may have been placed before this one.
        while (lists.types[k] != type)
            ++k;
    }
}

// Queues the component for Start and appends it to the list of each update hook its type has. The
// slot kept in the component is its position in that list, which lets OnComponentGone remove it
// without a search.
void World::OnComponentAwake(Component& c) {
    const TypeInfo& type = c.type();
    pendingStart_.push_back(&c);
    auto add = [&](HookLists& lists, uint32_t& slot) {
        if (lists.byType.size() <= type.index) lists.byType.resize(type.index + 1);
        auto& list = lists.byType[type.index];
        if (list.empty()) {
            // The type may already be listed from components that have since gone, so it is
            // inserted only when absent; the lower bound keeps the indices ascending.
            const auto at = std::lower_bound(lists.types.begin(), lists.types.end(), type.index);
            if (at == lists.types.end() || *at != type.index) lists.types.insert(at, type.index);
        }
        slot = static_cast<uint32_t>(list.size());
        list.push_back(&c);
    };
    if (type.hasUpdate) add(updates_, c.updateSlot_);
    if (type.hasLateUpdate) add(lateUpdates_, c.lateUpdateSlot_);
}

// Removes the component from everything that would call it later. A slot of UINT32_MAX means it is
// in no list, so a second call does no harm.
void World::OnComponentGone(Component& c) {
    auto remove = [&](HookLists& lists, uint32_t& slot, uint32_t Component::*slotMember) {
        if (slot == UINT32_MAX) return;
        auto& list = lists.byType[c.type().index];
        Component* last = list.back();
        // The last component fills the gap: removing A from A, B, C leaves C, B. When the
        // component is itself the last, it is written over itself, and its slot must therefore be
        // cleared at the very end.
        list[slot] = last;
        last->*slotMember = slot;
        list.pop_back();
        slot = UINT32_MAX;
    };
    remove(updates_, c.updateSlot_, &Component::updateSlot_);
    remove(lateUpdates_, c.lateUpdateSlot_, &Component::lateUpdateSlot_);
    // A component destroyed before its Start would otherwise leave a dangling pointer for the next
    // RunStarts.
    std::erase(pendingStart_, &c);
    if (c.routineCount_) routines_.StopAll(c);
    timedCalls_.CancelAll(c);
}

void World::Destroy(GameObject* object) {
    if (!object || object->destroying_) return;
    // The id is kept, not the pointer, so asking twice, or for an object that dies with its parent
    // first, is harmless: the later lookup finds nothing.
    pendingDestroy_.push_back(object->id());
}

void World::Destroy(Component* component) {
    if (!component || component->destroying_) return;
    pendingDestroy_.push_back(component->id());
}

// Destroys the object and its whole subtree at once; the reference is dangling on return. It must
// not be called for an object already being destroyed.
void World::DestroyNow(GameObject& object) {
    // Disable hooks first (as a deactivation), then OnDestroy, then the memory.
    if (object.activeInHierarchy_) {
        object.activeSelf_ = false;
        object.RefreshActive();
    }
    std::vector<GameObject*> subtree;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        // Marked throughout the subtree before any OnDestroy runs, so that a Destroy from those
        // hooks on a member of it is ignored.
        o.destroying_ = true;
        subtree.push_back(&o);
        for (auto& child : o.children_)
            collect(*child);
    };
    collect(object);
    // All components leave the world's lists before the first OnDestroy, while every object of the
    // subtree is still in memory for the hooks to reach.
    for (GameObject* o : subtree) {
        for (auto& c : o->components_) {
            c->destroying_ = true;
            c->UpdateRunnable();
            OnComponentGone(*c);
        }
    }
    for (GameObject* o : subtree) {
        for (auto& c : o->components_) {
            if (c->awoken_) GuardedHook(*c, "OnDestroy", [&c] { c->OnDestroy(); });
        }
    }
    if (auto* list = object.OwnerList()) {
        auto it =
            std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == &object; });
        if (it != list->end()) {
            // Ownership is moved out first, so the destructors run at the end of this block, when
            // the list no longer holds the entry.
            std::unique_ptr<GameObject> dying = std::move(*it);
            list->erase(it);
        }
    }
}

void World::EndOfFrame() {
    // Destroying may run hooks that destroy more; keep going until nothing is pending.
    while (!pendingDestroy_.empty()) {
        std::vector<ObjectId> batch;
        // Requests made by hooks during this batch collect in the emptied list and form the next
        // one.
        batch.swap(pendingDestroy_);
        for (ObjectId id : batch) {
            Object* o = ObjectTable::Find(id);
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                if (!go->destroying_) DestroyNow(*go);
            } else if (auto* c = dynamic_cast<Component*>(o); c && !c->destroying_) {
                GameObject& owner = c->gameObject();
                if (c->enabledCalled_) {
                    // Cleared before the hook, so that OnDisable is not called twice for one
                    // enabling.
                    c->enabledCalled_ = false;
                    GuardedHook(*c, "OnDisable", [c] { c->OnDisable(); });
                }
                c->destroying_ = true;
                c->UpdateRunnable();
                OnComponentGone(*c);
                if (c->awoken_) GuardedHook(*c, "OnDestroy", [c] { c->OnDestroy(); });
                std::erase_if(owner.components_, [c](auto& p) { return p.get() == c; });
            }
        }
    }
    if (sceneRequested_) {
        // Flag and name are taken before loading, so a scene requested by a hook or listener
        // during the load is kept for the end of the next frame.
        sceneRequested_ = false;
        const std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        LoadSceneNow(name);
    }
}

void World::SetBuildList(std::vector<std::string> sceneNames) {
    buildList_ = std::move(sceneNames);
}

// Replaces the build list only when the whole file is well formed; on failure it logs the reason
// and the old list stays.
bool World::LoadBuildList() {
    const auto file = Resources::AssetPath("Scenes/build_list.json");
    std::string text;
    if (FileResult r = FileSystem::Default().ReadFile(file, text); !r) {
        Log::Error("Cannot read the build list " + file.string());
        return false;
    }
    std::string error;
    const std::optional<nlohmann::json> j = ParseJson(text, error);
    if (!j) {
        Log::Error("Malformed build list " + file.string() + " at " + error);
        return false;
    }
    const auto scenes = j->is_object() ? j->find("scenes") : j->end();
    if (scenes == j->end() || !scenes->is_array()) {
        Log::Error("Malformed build list " + file.string() + ": \"scenes\" is not a list");
        return false;
    }
    std::vector<std::string> names;
    for (const nlohmann::json& n : *scenes) {
        if (!n.is_string()) {
            // The count of names read so far is the index of the bad entry: in ["A", 5] the
            // message says /scenes/1.
            Log::Error("Malformed build list " + file.string() + " (/scenes/" +
                       std::to_string(names.size()) + "): not a scene name");
            return false;
        }
        names.push_back(n.get<std::string>());
    }
    SetBuildList(std::move(names));
    return true;
}

// Only records the request; a second one in the same frame replaces the first.
void World::LoadScene(std::string_view name) {
    pendingScene_ = std::string(name);
    sceneRequested_ = true;
}

void World::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " is not in the build list");
        return;
    }
    LoadScene(buildList_[static_cast<size_t>(buildIndex)]);
}

void World::UnloadActiveScene() {
    Scene& scene = *scenes_[1];
    // Roots that dying objects' hooks create in this scene are destroyed by the same loop.
    while (!scene.roots_.empty())
        DestroyNow(*scene.roots_.back());
    // Hooks of dying objects may have asked for destruction of others; they are gone already.
    pendingDestroy_.clear();
}

bool World::LoadSceneNow(std::string_view name) {
    // Read before anything is unloaded, so a scene that fails to load leaves the current one in
    // place.
    auto prefab = Prefab::LoadFile(Resources::AssetPath("Scenes/" + std::string(name) + ".json"),
                                   "scene " + std::string(name));
    if (!prefab) {
        Log::Error("Scene '" + std::string(name) + "' could not be loaded");
        return false;
    }
    UnloadActiveScene();
    // Stays -1 for a scene outside the build list; if a name occurs twice, the last index counts.
    int index = -1;
    for (size_t i = 0; i < buildList_.size(); ++i) {
        if (buildList_[i] == name) index = static_cast<int>(i);
    }
    // The old Scene object is freed here, so references obtained from activeScene() before the
    // load are no longer valid.
    scenes_[1] = std::make_unique<Scene>(std::string(name), index);
    prefab->InstantiateScene(*scenes_[1]);
    // Copied so that a listener may add or remove listeners; one removed during this pass is still
    // told of this load.
    auto listeners = sceneLoadedListeners_;
    for (auto& listener : listeners)
        Guarded("scene loaded listener", [&] { listener.second(*scenes_[1]); });
    return true;
}

int World::AddSceneLoadedListener(std::function<void(Scene&)> listener) {
    sceneLoadedListeners_.emplace_back(nextListenerId_, std::move(listener));
    return nextListenerId_++;
}

void World::RemoveSceneLoadedListener(int id) {
    std::erase_if(sceneLoadedListeners_, [id](auto& l) { return l.first == id; });
}

GameObject* World::CreateGameObject(std::string name) {
    Scene& scene = *scenes_[1];
    auto object = std::make_unique<GameObject>(std::move(name));
    GameObject* go = object.get();
    go->scene_ = &scene;
    scene.roots_.push_back(std::move(object));
    // Comes after the object has its scene and its place among the roots, since hooks and lookups
    // may need both.
    go->RefreshActive();
    return go;
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    while (object->parent_)
        object = object->parent_;  // the whole root goes along
    Scene* from = object->scene_;
    Scene& to = *scenes_[0];
    if (!from || from == &to) return;
    auto it = std::find_if(from->roots_.begin(), from->roots_.end(),
                           [&](auto& p) { return p.get() == object; });
    if (it == from->roots_.end()) return;
    // The object moves between lists without changing address, so pointers to it stay valid.
    to.roots_.push_back(std::move(*it));
    from->roots_.erase(it);
    object->scene_ = &to;
}

namespace {

// Matches one path segment per level. For "Canvas/Next" with two roots named Canvas, the second is
// tried when the first has no Next. An inactive object hides everything below it unless inactive
// ones are included.
GameObject* FindIn(const ObjectList& list, std::string_view path, bool includeInactive) {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& o : list) {
        if (o->name() != head || (!includeInactive && !o->activeInHierarchy())) continue;
        if (slash == std::string_view::npos) return o.get();
        if (GameObject* found = FindIn(o->children(), path.substr(slash + 1), includeInactive))
            return found;
    }
    return nullptr;
}

// Tests an object before its children and finishes its subtree before its next sibling, so a deep
// match under the first root wins over the second root itself.
GameObject* FindNamed(const ObjectList& list, std::string_view name, bool includeInactive) {
    for (const auto& o : list) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (o->name() == name) return o.get();
        if (GameObject* found = FindNamed(o->children(), name, includeInactive)) return found;
    }
    return nullptr;
}

}  // namespace

GameObject* World::Find(std::string_view path, bool includeInactive) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // The active scene is searched before the persistent one, so its object wins when both have a
    // match.
    for (int i = 1; i >= 0; --i) {
        if (GameObject* go = FindIn(scenes_[static_cast<size_t>(i)]->roots_, path, includeInactive))
            return go;
    }
    return nullptr;
}

GameObject* World::FindByName(std::string_view name, bool includeInactive) const {
    for (int i = 1; i >= 0; --i) {
        if (GameObject* go =
                FindNamed(scenes_[static_cast<size_t>(i)]->roots_, name, includeInactive))
            return go;
    }
    return nullptr;
}

// Walks the live root lists, so the callback must not create, destroy or move roots.
void World::ForEachRoot(const std::function<void(GameObject&)>& fn) const {
    for (const auto& scene : scenes_) {
        for (const auto& root : scene->roots_)
            fn(*root);
    }
}

void World::ApplicationFocus(bool hasFocus) {
    App::Get().NotifyFocus(hasFocus);
    // Collected first and called afterwards through references, because a handler may change the
    // object tree. Each component is checked again just before its call, so one that an earlier
    // handler disabled is skipped.
    std::vector<Ref<Component>> all;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components())
            all.emplace_back(c.get());
        for (auto& child : o.children())
            collect(*child);
    };
    ForEachRoot(collect);
    for (auto& ref : all) {
        if (Component* c = ref.get(); c && c->isActiveAndEnabled()) {
            GuardedHook(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(hasFocus); });
        }
    }
}

void World::Quit() {
    App::Get().NotifyQuit();
}

}  // namespace engine
