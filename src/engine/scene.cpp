/*
 * Owns a scene's root objects, finds them by name and adopts new ones.
 */
#include "engine/scene.h"

#include "engine/game_object.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
Scene::~Scene() = default;

GameObject* Scene::FindRoot(std::string_view name) const {
    for (const auto& r : roots_) {
        if (r->name() == name) return r.get();
    }
    return nullptr;
}

GameObject* Scene::AdoptRoot(std::unique_ptr<GameObject> object, bool wake) {
    GameObject* go = object.get();
    go->parent_ = nullptr;
    go->scene_ = this;
    go->transform_.MarkDirty();
    roots_.push_back(std::move(object));
    // Comes last, so that Awake and OnEnable find the object already among the roots with its
    // scene set.
    if (wake) go->RefreshActive();
    return go;
}

}  // namespace engine
