#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/object.h"
#include "engine/routine_scheduler.h"
#include "engine/scene.h"
#include "engine/timed_calls.h"

namespace engine {

class AudioSystem;
class Component;
class EffectsSystem;
class GameObject;
class PhysicsSystem;
class RenderSystem;
class SplineAnimatorSystem;
class TweenSystem;
class UISystem;

// The running game: scenes, time, the frame, routines, timed calls and the engine's systems. The
// host calls Tick once per frame; the world owns no loop. One world is current at a time.
class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();

    // One frame: time, main-thread tasks, physics, input, Start, Update, routines and timed
    // calls, animation, LateUpdate, audio, then deferred destruction and a requested scene load.
    void Tick(double dt);

    // Time. Game time is scaled by timeScale; real time is not.
    double deltaTime() const { return deltaTime_; }
    double unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double time() const { return time_; }
    double realTime() const { return realTime_; }
    double timeScale() const { return timeScale_; }
    void setTimeScale(double scale) { timeScale_ = scale < 0 ? 0 : scale; }
    uint64_t frameCount() const { return frame_; }

    // Scenes. The build list names the scenes by index; a load happens at the end of the frame.
    void SetBuildList(std::vector<std::string> sceneNames);
    // Reads Scenes/build_list.json of the assets folder.
    bool LoadBuildList();
    const std::vector<std::string>& buildList() const { return buildList_; }
    int sceneCountInBuildSettings() const { return static_cast<int>(buildList_.size()); }
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    // Loads at once, outside a frame (start-up and tests).
    bool LoadSceneNow(std::string_view name);
    Scene& activeScene() { return *scenes_[1]; }
    Scene& persistentScene() { return *scenes_[0]; }
    // Listeners outside the components, told after each scene load.
    int AddSceneLoadedListener(std::function<void(Scene&)> listener);
    void RemoveSceneLoadedListener(int id);

    // Objects.
    GameObject* CreateGameObject(std::string name);
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject* object);
    // By path of names from a root of any scene ("Canvas/WinPanel"); active objects only unless
    // asked for.
    GameObject* Find(std::string_view path, bool includeInactive = false) const;
    // The first object with this name anywhere (depth first).
    GameObject* FindByName(std::string_view name, bool includeInactive = false) const;
    void ForEachRoot(const std::function<void(GameObject&)>& fn) const;

    // The engine's systems, made with the world: GetSystem<PhysicsSystem>(), and so on.
    template <class S>
    S& GetSystem() {
        if constexpr (std::is_same_v<S, PhysicsSystem>)
            return *physics_;
        else if constexpr (std::is_same_v<S, UISystem>)
            return *ui_;
        else if constexpr (std::is_same_v<S, SplineAnimatorSystem>)
            return *splineAnimators_;
        else if constexpr (std::is_same_v<S, TweenSystem>)
            return *tweens_;
        else if constexpr (std::is_same_v<S, EffectsSystem>)
            return *effects_;
        else if constexpr (std::is_same_v<S, AudioSystem>)
            return *audio_;
        else if constexpr (std::is_same_v<S, RenderSystem>)
            return *render_;
        else
            static_assert(!sizeof(S*), "not an engine system");
    }

    RoutineScheduler& routines() { return routines_; }
    TimedCalls& timedCalls() { return timedCalls_; }

    // Focus changes reach every component's OnApplicationFocus (and the app's listeners).
    void ApplicationFocus(bool hasFocus);
    // Tells the app's quit listeners (the prefs store saves) and destroys every object.
    void Quit();

    // Called by the object model when components come and go.
    void OnComponentAwake(Component& c);
    void OnComponentGone(Component& c);

  private:
    void RunStarts();
    void RunUpdates(bool late);
    void EndOfFrame();
    void DestroyNow(GameObject& object);
    void UnloadActiveScene();
    bool InstantiateScene(std::string_view name);

    static World* current_;

    std::vector<std::unique_ptr<Scene>> scenes_;  // [0] persistent, [1] active
    std::vector<std::string> buildList_;
    std::string pendingScene_;
    bool sceneRequested_ = false;

    double deltaTime_ = 0, unscaledDeltaTime_ = 0, time_ = 0, realTime_ = 0, timeScale_ = 1;
    uint64_t frame_ = 0;

    // One hook's lists by type index, and the indices that have a list, ascending: the walk
    // visits only those, not every registered type.
    struct HookLists {
        std::vector<std::vector<Component*>> byType;
        std::vector<uint32_t> types;
    };
    HookLists updates_;
    HookLists lateUpdates_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> starting_;
    std::vector<ObjectId> pendingDestroy_;
    std::vector<std::pair<int, std::function<void(Scene&)>>> sceneLoadedListeners_;
    int nextListenerId_ = 1;

    RoutineScheduler routines_;
    TimedCalls timedCalls_;

    // In the order Tick calls them.
    std::unique_ptr<PhysicsSystem> physics_;
    std::unique_ptr<UISystem> ui_;
    std::unique_ptr<SplineAnimatorSystem> splineAnimators_;
    std::unique_ptr<TweenSystem> tweens_;
    std::unique_ptr<EffectsSystem> effects_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<RenderSystem> render_;  // read by the host's renderer after Tick
};

// Shorthands for game code.
namespace Time {
inline double deltaTime() {
    return World::Current().deltaTime();
}
inline double time() {
    return World::Current().time();
}
inline double realTime() {
    return World::Current().realTime();
}
inline double unscaledDeltaTime() {
    return World::Current().unscaledDeltaTime();
}
inline uint64_t frameCount() {
    return World::Current().frameCount();
}
}  // namespace Time

}  // namespace engine
