#pragma once

#include "engine/game_object.h"
#include "engine/object.h"

namespace game {

// Registers `self` as its class's static Instance unless a live one is registered already; the
// newcomer then removes its own component (disabled at once, so it never starts) and gets false.
template <class T>
bool ClaimInstance(engine::Ref<T>& instance, T& self) {
    if (instance && instance.get() != &self) {
        self.setEnabled(false);
        engine::GameObject::Destroy(&self);
        return false;
    }
    instance = &self;
    return true;
}

}  // namespace game
