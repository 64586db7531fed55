/*
 * Turns haptic presets into two-motor rumble on a game controller. Play asks Controller for a
 * connected one, opened on demand, and takes the strengths from RumbleOf; with no controller the
 * preset is dropped.
 */
#include "app/desktop/sdl_haptics_backend.h"

namespace app {
namespace {

struct Rumble {
    Uint16 low;   // the heavy motor
    Uint16 high;  // the light motor
    Uint32 milliseconds;
};

Rumble RumbleOf(platform::HapticPreset preset) {
    using P = platform::HapticPreset;
    // Strengths run from 0 to 0xFFFF: RigidImpact drives the heavy motor at about half and the
    // light one at full for 40 ms.
    switch (preset) {
        case P::Selection:
            return {0, 0x3000, 20};
        case P::Success:
            return {0x4000, 0x8000, 120};
        case P::Warning:
            return {0x6000, 0x6000, 150};
        case P::Failure:
            return {0xC000, 0x8000, 250};
        case P::RigidImpact:
            return {0x8000, 0xFFFF, 40};
        case P::SoftImpact:
            return {0x6000, 0x2000, 60};
        case P::LightImpact:
            return {0x2000, 0x4000, 30};
        case P::MediumImpact:
            return {0x6000, 0x6000, 50};
        case P::HeavyImpact:
            return {0xFFFF, 0x8000, 80};
    }
    // Reached only by a value outside the cases above; zero strengths mean no rumble.
    return {0, 0, 0};
}

}  // namespace

SdlHapticsBackend::SdlHapticsBackend()
    : initialized_(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {}

SdlHapticsBackend::~SdlHapticsBackend() {
    if (controller_) SDL_GameControllerClose(controller_);
    if (initialized_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SDL_GameController* SdlHapticsBackend::Controller() {
    // A controller that was unplugged is closed and the search starts again, so a later Play can
    // pick up another one.
    if (controller_ && SDL_GameControllerGetAttached(controller_)) return controller_;
    if (controller_) SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    if (!initialized_) return nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i) && (controller_ = SDL_GameControllerOpen(i))) break;
    }
    return controller_;
}

void SdlHapticsBackend::Play(platform::HapticPreset preset) {
    if (SDL_GameController* c = Controller()) {
        const Rumble r = RumbleOf(preset);
        SDL_GameControllerRumble(c, r.low, r.high, r.milliseconds);
    }
}

}  // namespace app
