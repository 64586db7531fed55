/*
 * Works out the main camera afresh on every call, so a changed tag counts at once.
 */
#include "engine/render/render_system.h"

#include "engine/game_object.h"
#include "engine/render/camera.h"

namespace engine {

Camera* RenderSystem::mainCamera() const {
    for (Camera* c : cameras()) {
        if (c->gameObject().CompareTag("MainCamera")) return c;
    }
    return cameras().empty() ? nullptr : cameras().front();
}

}  // namespace engine
