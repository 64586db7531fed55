#pragma once

#include "engine/component.h"

namespace engine {

template <class T>
class TypeBuilder;

// Opacity and input flags for a widget and everything under it. The enabled groups on an object
// and its ancestors combine: opacities multiply, and a widget is interactable (or hit by pointers)
// only if every one of them allows it.
class WidgetGroup : public Component {
  public:
    float alpha() const { return alpha_; }
    void setAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable) { interactable_ = interactable; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void setBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }

    // What the groups on `object` and above it leave.
    static float AlphaOf(const GameObject& object);
    static bool InteractableOf(const GameObject& object);
    static bool BlocksRaycastsOf(const GameObject& object);

    static void Describe(TypeBuilder<WidgetGroup>& t);

  private:
    float alpha_ = 1.f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

}  // namespace engine
