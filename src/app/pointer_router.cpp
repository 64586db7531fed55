/*
 * Remembers for each pressed pointer who took its press, and queues its moves and release for the
 * UI only if the game did.
 */
#include "app/pointer_router.h"

#include "app/render/ad_overlay.h"
#include "engine/ui/ui_system.h"

namespace app {

void PointerRouter::Press(engine::UISystem& ui, int id, const glm::vec2& p,
                          const glm::vec2& screen) {
    // Ends an earlier press of the same id, so widgets get its release before the new press.
    Release(ui, id, p);
    const bool toGame = !AdOverlay::TakePress(p, screen);
    if (toGame) ui.Queue({engine::PointerEvent::Phase::Press, p, id});
    down_[id] = toGame;
}

void PointerRouter::Move(engine::UISystem& ui, int id, const glm::vec2& p) {
    auto it = down_.find(id);
    if (it != down_.end() && it->second) ui.Queue({engine::PointerEvent::Phase::Move, p, id});
}

void PointerRouter::Release(engine::UISystem& ui, int id, const glm::vec2& p) {
    auto it = down_.find(id);
    if (it == down_.end()) return;
    if (it->second) ui.Queue({engine::PointerEvent::Phase::Release, p, id});
    down_.erase(it);
}

int PointerRouter::FingerId(int64_t finger) {
    // Known fingers keep their id; forgotten ids aren't reused.
    auto [it, added] = fingers_.try_emplace(finger, nextFinger_);
    if (added) ++nextFinger_;
    return it->second;
}

}  // namespace app
