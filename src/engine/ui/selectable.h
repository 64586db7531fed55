#pragma once

#include "engine/ui/pointer_handler.h"

namespace engine {

template <class T>
class TypeBuilder;

// A widget the player operates (a button, a slider). It acts only while interactable: its own
// flag is set, it is active and enabled, and every widget group above allows interaction. A
// non-interactable widget still takes the pointer hits that land on it, so they do not fall
// through to what lies below.
class Selectable : public PointerHandler {
  public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable) { interactable_ = interactable; }
    bool IsInteractable() const;

    static void Describe(TypeBuilder<Selectable>& t);

  private:
    bool interactable_ = true;
};

}  // namespace engine
