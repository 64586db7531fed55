#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object_list.h"

namespace engine {

class GameObject;
class World;

// A loaded scene: a name, its build index and the root objects it owns.
class Scene {
  public:
    Scene(std::string name, int buildIndex);
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const ObjectList& roots() const { return roots_; }
    GameObject* FindRoot(std::string_view name) const;
    // Takes a detached object as a root; wakes it (Awake, OnEnable) unless told not to yet.
    GameObject* AdoptRoot(std::unique_ptr<GameObject> object, bool wake = true);

  private:
    friend class World;
    friend class GameObject;
    friend class Transform;

    std::string name_;
    int buildIndex_;
    ObjectList roots_;
};

}  // namespace engine
