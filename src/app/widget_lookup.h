#pragma once

#include <string_view>

#include "engine/arg.h"

namespace engine {
class Button;
class HoldArea;
class World;
}  // namespace engine

namespace app {

// Widgets as a player finds them on screen: active ones only.

// The first active hold area, depth first through the scenes' roots.
engine::HoldArea* FindHoldArea(engine::World& world);

// The first active button whose click is wired to `call` ("UIManager.Retry"), with the fixed
// argument `arg` when one is given.
engine::Button* FindWiredButton(engine::World& world, std::string_view call,
                                const engine::Arg& arg = {});

}  // namespace app
