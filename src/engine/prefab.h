#pragma once

#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object_list.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

// A template read from a prefab or scene file: detached objects that never run, cloned into the
// world by Instantiate. A prefab file is one object node; a scene file is {"objects": [nodes]}.
// docs/assets.md describes the format.
class Prefab {
  public:
    // Null after an error line that names the file and the place in it.
    static std::shared_ptr<Prefab> LoadFile(const std::filesystem::path& file,
                                            const std::string& label);
    static std::shared_ptr<Prefab> Parse(std::string_view text, const std::string& label);
    ~Prefab();

    const std::string& label() const { return label_; }
    const ObjectList& roots() const { return roots_; }
    const GameObject& root() const { return *roots_.front(); }

    // A clone of the (first) root under `parent`, keeping its local placement, or at the root of
    // the active scene.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    GameObject* Instantiate(const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr) const;
    // Clones every root into `scene`.
    void InstantiateScene(Scene& scene) const;

    // Clones any object (a template or a live one) with its design-time fields; references inside
    // the cloned tree point at the clones.
    static GameObject* Clone(const GameObject& original, Transform* parent = nullptr);
    static std::unique_ptr<GameObject> CloneDetached(const GameObject& original);
    // Places a detached object under `parent`, or at the root of `scene` (default: the active
    // one), and wakes it if it is active there.
    static GameObject* Attach(std::unique_ptr<GameObject> object, Transform* parent,
                              Scene* scene = nullptr);

  private:
    Prefab() = default;
    std::string label_;
    ObjectList roots_;
};

}  // namespace engine
