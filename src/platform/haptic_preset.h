#pragma once

namespace platform {

// The haptic patterns the game plays.
enum class HapticPreset {
    Selection,
    Success,
    Warning,
    Failure,
    RigidImpact,
    SoftImpact,
    LightImpact,
    MediumImpact,
    HeavyImpact,
};

// "Selection", "RigidImpact", ...
const char* HapticPresetName(HapticPreset preset);

}  // namespace platform
