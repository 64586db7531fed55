#pragma once

namespace engine {

// A per-world engine module that takes part in the frame (physics, widgets, tweens, rendering).
// The world makes one of each type on first use and calls its phases in the frame order.
class System {
  public:
    virtual ~System() = default;
    virtual void Physics() {}  // after time advanced: trigger contacts
    virtual void Input() {}    // pointer events, widget clicks
    virtual void Animate() {}  // after routines: tweens, spline animators
    virtual void Render() {}   // after LateUpdate
    // Before the objects of an unloading scene are destroyed (drop what belongs to it).
    virtual void SceneUnloading() {}
};

}  // namespace engine
