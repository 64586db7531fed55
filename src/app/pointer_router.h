#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <map>

namespace engine {
class UISystem;
}

namespace app {

// Routes the mouse and the fingers of a window host: a press goes to an ad or the consent form
// when they take it, otherwise to the game's widgets, which then get that pointer's moves and
// release too (so a hold that began before an ad appeared still ends).
class PointerRouter {
  public:
    void Press(engine::UISystem& ui, int id, const glm::vec2& p, const glm::vec2& screen);
    void Move(engine::UISystem& ui, int id, const glm::vec2& p);
    void Release(engine::UISystem& ui, int id, const glm::vec2& p);
    // A finger's id for the engine from the host's own: the mouse is 0, fingers count up from 1.
    int FingerId(int64_t finger);
    void ForgetFinger(int64_t finger) { fingers_.erase(finger); }

  private:
    std::map<int, bool> down_;  // pointer id -> its press went to the game
    std::map<int64_t, int> fingers_;
    int nextFinger_ = 1;
};

}  // namespace app
