#pragma once

#include "engine/ui/selectable.h"
#include "engine/wired_event.h"

namespace engine {

template <class T>
class TypeBuilder;

// Raises `onClick` when a press that began on it is released over it, while interactable.
class Button : public Selectable {
  public:
    WiredEvent onClick;

    void OnPointerClick(const PointerEvent& e) override;

    static void Describe(TypeBuilder<Button>& t);
};

}  // namespace engine
