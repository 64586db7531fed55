#pragma once

namespace app {

// The longest frame a window host hands the game: a stall (a dragged window, a tab in the
// background) is not a jump in the game.
inline constexpr double kLongestFrame = 0.1;

}  // namespace app
