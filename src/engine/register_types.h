#pragma once

namespace engine {

// Registers the engine's component types under their design-time names, so that prefabs, scenes
// and timed calls find them. Every program calls it once at start-up, before it loads anything
// (with game::RegisterTypes() when it has the game); calling it again changes nothing.
void RegisterTypes();

}  // namespace engine
