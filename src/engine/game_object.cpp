/*
 * Keeps the tree of objects: who owns whom, which are active, and when components get their hooks.
 * Ownership sits in unique_ptr lists, a parent's children_ or a scene's roots_, and reparenting
 * moves the pointer between them. Activity is cached per object in activeInHierarchy_; SetActive,
 * Adopt and SetParentInternal change what it depends on and then call RefreshActive, which updates
 * the subtree and runs Awake, OnEnable or OnDisable. Attach runs the same first hooks for a
 * component added to an active object. Destruction requests go to the current World.
 */
#include "engine/game_object.h"

#include <cstddef>

#include "engine/hooks.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/slab_memory.h"
#include "engine/world.h"

namespace engine {

namespace {

SlabMemory& Slabs() {
    static auto* slabs = new SlabMemory();  // outlives every static holding objects
    return *slabs;
}

}  // namespace

void* GameObject::operator new(std::size_t size) {
    return operator new(size, Slab::kInner);
}

void* GameObject::operator new(std::size_t size, Slab slab) {
    return Slabs().Allocate(static_cast<uint32_t>(slab), size, SlabMemory::kLineBytes);
}

void GameObject::operator delete(void* p, std::size_t size) noexcept {
    SlabMemory::Release(p, size);
}

// This form is given no size; the class is final, so sizeof(GameObject) is what was allocated.
void GameObject::operator delete(void* p, Slab) noexcept {
    SlabMemory::Release(p, sizeof(GameObject));
}

GameObject::GameObject(std::string name) : name_(std::move(name)) {
    // The lines the per-frame walks read (see the members), on 64-bit hosts.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr size_t kLine = SlabMemory::kLineBytes;
    static_assert(sizeof(void*) != 8 || offsetof(GameObject, parent_) == kLine);
    static_assert(sizeof(void*) != 8 ||
                  offsetof(GameObject, worldCache_) + offsetof(Transform::WorldCache, matrix) ==
                      2 * kLine);
#pragma GCC diagnostic pop
}

GameObject::~GameObject() {
    // Children go first so that every component still sees a whole parent while it dies.
    children_.clear();
    // Left to member destruction, components_ would go before children_, since it is declared
    // later.
    components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    GameObject* go = World::Current().CreateGameObject(std::move(name));
    if (parent) go->transform().SetParent(parent, false);
    return go;
}

void GameObject::Destroy(GameObject* object) {
    if (object) World::Current().Destroy(object);
}

void GameObject::Destroy(Component* component) {
    if (component) World::Current().Destroy(component);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (object) World::Current().DontDestroyOnLoad(object);
}

// Only a root holds scene_, so a detached tree gives null.
Scene* GameObject::scene() const {
    const GameObject* root = this;
    while (root->parent_)
        root = root->parent_;
    return root->scene_;
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* o = parent_; o; o = o->parent_)
        p = o->name_ + "/" + p;
    return p;
}

// A root counts as active only inside a scene, so a detached tree stays inactive and runs no
// hooks.
bool GameObject::ParentActive() const {
    if (parent_) return parent_->activeInHierarchy_;
    return scene_ != nullptr;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive();
}

void GameObject::CollectSubtree(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (auto& child : children_) {
        // A child switched off itself is inactive before and after the change, so its whole branch
        // is left alone.
        if (child->activeSelf_) child->CollectSubtree(out);
    }
}

void GameObject::RefreshActive() {
    const bool now = activeSelf_ && ParentActive();
    if (now == activeInHierarchy_) return;
    // Flags first for the whole subtree, then the hooks, top down, so a hook sees a consistent
    // hierarchy. Refs guard against a hook that destroys what comes next.
    std::vector<GameObject*> subtree;
    CollectSubtree(subtree);
    for (GameObject* o : subtree)
        o->activeInHierarchy_ = now;
    std::vector<Ref<Component>> todo;
    for (GameObject* o : subtree) {
        for (auto& c : o->components_)
            todo.emplace_back(c.get());
    }
    World& world = World::Current();
    for (const Ref<Component>& ref : todo) {
        Component* c = ref.get();
        if (!c) continue;
        c->UpdateRunnable();
        if (c->destroying_) continue;
        if (now) {
            // An earlier hook may have switched this object off again.
            if (!c->gameObject_->activeInHierarchy_) continue;
            if (!c->awoken_) {
                // Set before the call, so a hook that triggers another refresh cannot run Awake
                // twice.
                c->awoken_ = true;
                world.OnComponentAwake(*c);
                GuardedHook(*c, "Awake", [c] { c->Awake(); });
            }
            // Checked after Awake, which may have disabled the component or its object;
            // enabledCalled_ keeps OnEnable from running twice in a row.
            if (c->enabled_ && !c->enabledCalled_ && c->gameObject_->activeInHierarchy_) {
                c->enabledCalled_ = true;
                GuardedHook(*c, "OnEnable", [c] { c->OnEnable(); });
            }
        } else {
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                GuardedHook(*c, "OnDisable", [c] { c->OnDisable(); });
            }
            if (c->routineCount_) world.routines().StopAll(*c);
        }
    }
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    return Attach(type.create(), type);
}

// On an inactive object the hooks wait for RefreshActive. Returns null when the component was
// deleted during its own hooks.
Component* GameObject::Attach(std::unique_ptr<Component> component, const TypeInfo& type) {
    Component* c = component.get();
    c->gameObject_ = this;
    c->type_ = &type;
    components_.push_back(std::move(component));
    if (activeInHierarchy_) {
        Ref<Component> ref(c);
        c->awoken_ = true;
        World::Current().OnComponentAwake(*c);
        GuardedHook(*c, "Awake", [c] { c->Awake(); });
        // The ref is tested first, because c dangles if Awake got the component deleted.
        if (ref && c->enabled_ && !c->enabledCalled_ && activeInHierarchy_) {
            c->enabledCalled_ = true;
            GuardedHook(*c, "OnEnable", [c] { c->OnEnable(); });
        }
        if (!ref) return nullptr;
    }
    return c;
}

Component* GameObject::FindComponent(std::string_view typeName) const {
    for (const auto& c : components_) {
        if (!c->destroying_ && c->typeName() == typeName) return c.get();
    }
    return nullptr;
}

ObjectList* GameObject::OwnerList() {
    if (parent_) return &parent_->children_;
    if (scene_) return &scene_->roots_;
    return nullptr;
}

GameObject* GameObject::Adopt(std::unique_ptr<GameObject> child) {
    GameObject* c = child.get();
    c->parent_ = this;
    c->scene_ = nullptr;
    children_.push_back(std::move(child));
    c->transform_.MarkDirty();
    c->RefreshActive();
    return c;
}

void GameObject::SetParentInternal(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Starts at newParent itself, so parenting an object to itself is refused too.
    for (GameObject* p = newParent; p; p = p->parent_) {
        if (p == this) {
            Log::Error("Cannot parent '" + name_ + "' under its own descendant '" +
                       newParent->name_ + "'");
            return;
        }
    }
    auto* from = OwnerList();
    if (!from) {
        Log::Error("Cannot reparent detached object '" + name_ + "'");
        return;
    }
    // Read while the old links stand: the scene is found through the parent chain, and the world
    // pose depends on the parent.
    Scene* homeScene = scene();
    const glm::vec3 pos = transform_.position();
    const glm::quat rot = transform_.rotation();
    const glm::vec3 scale = transform_.lossyScale();

    std::unique_ptr<GameObject> self;
    for (auto it = from->begin(); it != from->end(); ++it) {
        if (it->get() == this) {
            // Moved out before the erase, which would otherwise delete this object.
            self = std::move(*it);
            from->erase(it);
            break;
        }
    }
    if (newParent) {
        parent_ = newParent;
        scene_ = nullptr;
        newParent->children_.push_back(std::move(self));
    } else {
        parent_ = nullptr;
        scene_ = homeScene;
        homeScene->roots_.push_back(std::move(self));
    }
    transform_.MarkDirty();
    if (worldPositionStays) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
        const glm::vec3 parentScale =
            newParent ? newParent->transform_.lossyScale() : glm::vec3(1.f);
        // World scale 2 under a parent of scale 4 gives local scale 0.5; the floor keeps a parent
        // scale of 0 from dividing by zero.
        transform_.setLocalScale(scale / glm::max(parentScale, glm::vec3(1e-12f)));
    }
    // Comes last, so the hooks see the new parent and the final pose.
    RefreshActive();
}

}  // namespace engine
