/*
 * Maps each haptic preset to a fixed text name.
 */
#include "platform/haptic_preset.h"

namespace platform {

const char* HapticPresetName(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::Selection:
            return "Selection";
        case HapticPreset::Success:
            return "Success";
        case HapticPreset::Warning:
            return "Warning";
        case HapticPreset::Failure:
            return "Failure";
        case HapticPreset::RigidImpact:
            return "RigidImpact";
        case HapticPreset::SoftImpact:
            return "SoftImpact";
        case HapticPreset::LightImpact:
            return "LightImpact";
        case HapticPreset::MediumImpact:
            return "MediumImpact";
        case HapticPreset::HeavyImpact:
            return "HeavyImpact";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. With no
    // default label in the switch, compilers can warn when a new preset lacks a case.
    return "Unknown";
}

}  // namespace platform
