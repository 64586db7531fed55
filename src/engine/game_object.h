#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/object_list.h"
#include "engine/prefetch.h"
#include "engine/transform.h"
#include "engine/type_registry.h"

namespace engine {

class Scene;
struct TypeInfo;

// A node of the scene graph: a name, a tag, an active flag, a transform and components. It owns
// its children; a scene owns its root objects.
class GameObject final : public Object {
  public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    // A new object at the root of the world's active scene, or under `parent`.
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    // Objects are made from slabs of their own (see SlabMemory), so the objects of one prefab
    // instance, and of instances made one after another, lie together; each starts a cache line,
    // so that what a change of its local pose touches is one line.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // A prefab instance's leaves (the parts that hold a mesh and nothing below them, most of a
    // car) come from a slab apart from its inner nodes, which the per-frame walks move and read
    // (a car, its body, its wheels): those of one instance then share a page or two instead of
    // lying spread among the leaves.
    enum class Slab : uint8_t { kInner, kLeaf };
    static void* operator new(std::size_t size, Slab slab);
    static void operator delete(void* p, Slab slab) noexcept;  // when the constructor throws
    // Deferred to the end of the frame; takes the children along.
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    static void DontDestroyOnLoad(GameObject* object);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool destroying() const { return destroying_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    // Ask for the memory that a change of the transform's local pose touches (the pose and the
    // links to the parent and the children) without waiting for it: for a walk over many objects,
    // a few objects ahead of the one it moves or reads.
    void PrefetchLinks() const {
        Prefetch(&transform_);
        Prefetch(&parent_);
    }
    // Once the links have arrived: what a read of the world pose goes on to, going by where the
    // last read found it. The parent's pose, and both matrices only for an object with a pose of
    // its own (the parent's matrix times the local one): a car's body shares the car's pose,
    // which is the car's local one on a lane, and needs no matrix at all.
    void PrefetchWorldSources() const {
        if (!parent_) return;
        parent_->PrefetchLinks();
        if (transform_.source_ == Transform::WorldSource::Own) {
            Prefetch(&worldCache_.matrix);
            Prefetch(&parent_->worldCache_.matrix);
        }
    }
    // A change of the pose also marks the children that were read since the last one: a walk that
    // moves many objects asks for their list once the object has arrived (after PrefetchLinks),
    // then for their poses once the list has.
    void PrefetchChildList() const {
        if (transform_.childRead_ && !children_.empty()) Prefetch(children_.data());
    }
    void PrefetchChildPoses() const {
        if (!transform_.childRead_) return;
        for (const auto& child : children_)
            Prefetch(&child->transform_);  // the line that a marking writes
    }
    GameObject* parent() const { return parent_; }
    const ObjectList& children() const { return children_; }
    Scene* scene() const;
    // Slash-separated names from the scene root ("Canvas/WinPanel/Next").
    std::string path() const;

    template <class T>
    T* AddComponent();
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        }
        return out;
    }
    // Depth first from this object; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_) {
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* FindComponent(std::string_view typeName) const;

  private:
    friend class Transform;
    friend class World;
    friend class Scene;
    friend class Prefab;
    friend class PrefabBuilder;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        }
        for (const auto& child : children_)
            child->CollectInChildren(out, includeInactive);
    }
    Component* Attach(std::unique_ptr<Component> component, const TypeInfo& type);
    bool ParentActive() const;
    void SetParentInternal(GameObject* newParent, bool worldPositionStays);
    // Moves a detached object (a fresh clone) under this one.
    GameObject* Adopt(std::unique_ptr<GameObject> child);
    // Recomputes activity after a change of the flag or of the parent, raising the hooks.
    void RefreshActive();
    void CollectSubtree(std::vector<GameObject*>& out);
    // The owning list of this object (its parent's children or its scene's roots), if any.
    ObjectList* OwnerList();

    // What the per-frame walks read, in three cache lines (see operator new): the header with the
    // transform's local pose; the links up and down the tree with the world rotation and scale;
    // the world matrix. Moving an object reads the first two, reading its world pose all three.
    Transform transform_;
    GameObject* parent_ = nullptr;
    ObjectList children_;
    Transform::WorldCache worldCache_;
    Scene* scene_ = nullptr;  // set on roots; children ask their root
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // true only while in a scene and active up the chain
    bool destroying_ = false;
    std::string name_;
    std::string tag_ = "Untagged";
};

template <class T>
T* GameObject::AddComponent() {
    return static_cast<T*>(
        Attach(std::unique_ptr<Component>(new (TypeRegistry::Of<T>()) T()), TypeRegistry::Of<T>()));
}

}  // namespace engine
