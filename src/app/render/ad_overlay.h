#pragma once

#include <glm/glm.hpp>

#include "engine/ui/rect.h"

namespace app {

class UiRenderer;

// The simulated ads as a player sees them, over the game: a full-screen ad naming its format
// with a close control (a rewarded ad counts down the seconds to its reward), each visible
// banner view at its bounds, and the consent form while it waits for an answer. Presses on them
// act on the simulated network and do not reach the game.
class AdOverlay {
  public:
    // Where the controls sit on a screen of `size` pixels.
    struct Layout {
        engine::Rect panel;
        engine::Rect close;
        engine::Rect accept;
        engine::Rect deny;
    };
    static Layout LayoutFor(const glm::vec2& size);

    // True while a full-screen ad or the consent form covers the screen.
    static bool Covering();
    // Acts on a press at `p` (screen pixels); true when an ad or the form took it.
    static bool TakePress(const glm::vec2& p, const glm::vec2& size);
    static void Draw(UiRenderer& ui, const glm::vec2& size);
};

}  // namespace app
