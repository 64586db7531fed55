/*
 * Combines the enabled widget groups on an object and its ancestors into one opacity or one yes/no
 * flag. The three static queries share one upward walk and differ in the callback they give it,
 * which folds in a group and says whether to go on. Nothing is cached, so a changed group counts
 * from the next query.
 */
#include "engine/ui/widget_group.h"

#include <algorithm>

#include "engine/reflection.h"

namespace engine {
namespace {

// Calls `fn` for every enabled group on `object` and its ancestors until it returns false.
template <class F>
void ForEachGroup(const GameObject& object, F&& fn) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        for (const WidgetGroup* g : o->GetComponents<WidgetGroup>()) {
            if (g->enabled() && !fn(*g)) return;
        }
    }
}

}  // namespace

void WidgetGroup::setAlpha(float alpha) {
    alpha_ = std::clamp(alpha, 0.f, 1.f);
}

float WidgetGroup::AlphaOf(const GameObject& object) {
    float alpha = 1.f;
    ForEachGroup(object, [&](const WidgetGroup& g) {
        // Clamped again because the "alpha" field is bound to the member itself and so can be
        // written without setAlpha. Nested groups of 0.5 and 0.5 leave 0.25.
        alpha *= std::clamp(g.alpha_, 0.f, 1.f);
        return true;
    });
    return alpha;
}

bool WidgetGroup::InteractableOf(const GameObject& object) {
    bool interactable = true;
    // The assignment is also the callback's return value, so the walk ends at the first group that
    // refuses.
    ForEachGroup(object, [&](const WidgetGroup& g) { return interactable = g.interactable_; });
    return interactable;
}

bool WidgetGroup::BlocksRaycastsOf(const GameObject& object) {
    bool blocks = true;
    ForEachGroup(object, [&](const WidgetGroup& g) { return blocks = g.blocksRaycasts_; });
    return blocks;
}

void WidgetGroup::Describe(TypeBuilder<WidgetGroup>& t) {
    t.Field("alpha", &WidgetGroup::alpha_)
        .Field("interactable", &WidgetGroup::interactable_)
        .Field("blocksRaycasts", &WidgetGroup::blocksRaycasts_)
        .Op("SetAlpha", &WidgetGroup::setAlpha)
        .Op("SetInteractable", &WidgetGroup::setInteractable)
        .Op("SetBlocksRaycasts", &WidgetGroup::setBlocksRaycasts);
}

}  // namespace engine
