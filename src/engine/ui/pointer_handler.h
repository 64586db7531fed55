#pragma once

#include "engine/component.h"
#include "engine/ui/pointer_event.h"

namespace engine {

// A component that takes pointer events. The pointer system delivers them to the enabled handlers
// of the object that was hit (the raycast target or its nearest ancestor that has handlers):
//  - OnPointerDown at the press;
//  - OnPointerDrag for each move while pressed, to the object that took the press;
//  - OnPointerUp at the release, to the object that took the press, wherever the pointer is;
//  - OnPointerClick after OnPointerUp, when the release is over that same object.
// Each handler decides for itself whether its interactable state lets it act.
class PointerHandler : public Component {
  public:
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerDrag(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
};

}  // namespace engine
