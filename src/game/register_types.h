#pragma once

namespace game {

// Registers the game's component types under their design-time names (after
// engine::RegisterTypes()). Called once by every entry point that runs the game: the app, the
// content tools, the benches and the tests.
void RegisterTypes();

}  // namespace game
