#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/arg.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct TypeInfo;

// A behaviour attached to a game object. The world calls its hooks:
//  Awake       once, when its object is first active in the hierarchy;
//  OnEnable    each time it becomes active and enabled;
//  Start       once, before its first Update;
//  Update / LateUpdate every frame while active and enabled;
//  OnDisable   each time it stops being active and enabled;
//  OnDestroy   when destroyed, if it was awoken.
class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const TypeInfo& type() const { return *type_; }
    const std::string& typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Routines: the first step runs inside this call. Starting one on an inactive object does
    // nothing but log a warning. They stop when the object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Timed calls of this component's operations by name, in game time.
    void Invoke(std::string_view operation, double delaySeconds);
    void CancelInvoke(std::string_view operation);
    void CancelInvoke();
    bool IsInvoking(std::string_view operation) const;

    // Calls a registered operation by name (as design-time wiring does).
    Arg Call(std::string_view operation, const Arg& arg = {});

    bool destroying() const { return destroying_; }

    // Components are made per type from slabs, so a type's update list walks memory in order:
    // `new (TypeRegistry::Of<T>()) T()`.
    static void* operator new(std::size_t size, const TypeInfo& type);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void operator delete(void* p, const TypeInfo& type) noexcept;

  private:
    friend class GameObject;
    friend class World;
    friend class RoutineScheduler;
    friend class PrefabBuilder;

    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable yet
    bool destroying_ = false;
    // Started, enabled, active in the hierarchy and not being destroyed: what the per-frame loops
    // check, kept here so they need not touch the game object.
    bool runnable_ = false;
    void UpdateRunnable();
    uint32_t routineCount_ = 0;
    uint32_t updateSlot_ = UINT32_MAX;
    uint32_t lateUpdateSlot_ = UINT32_MAX;
};

}  // namespace engine
