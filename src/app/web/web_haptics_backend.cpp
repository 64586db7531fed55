#include "app/web/web_haptics_backend.h"

#include <emscripten.h>

namespace app {
namespace {

// Milliseconds on, off, on; a zero second pulse is a single one.
struct Pattern {
    int on;
    int off;
    int again;
};

Pattern PatternOf(platform::HapticPreset preset) {
    using P = platform::HapticPreset;
    switch (preset) {
        case P::Selection:
            return {10, 0, 0};
        case P::Success:
            return {30, 60, 40};
        case P::Warning:
            return {40, 80, 40};
        case P::Failure:
            return {60, 60, 120};
        case P::RigidImpact:
            return {25, 0, 0};
        case P::SoftImpact:
            return {45, 0, 0};
        case P::LightImpact:
            return {15, 0, 0};
        case P::MediumImpact:
            return {30, 0, 0};
        case P::HeavyImpact:
            return {60, 0, 0};
    }
    return {0, 0, 0};
}

// clang-format off
EM_JS(void, curbside_vibrate, (int on, int off, int again), {
    if (!navigator.vibrate) return;
    try {
        navigator.vibrate(again > 0 ? [ on, off, again ] : on);
    } catch (e) {
        // a page without a gesture yet may not vibrate; the preset is simply not felt
    }
});
// clang-format on

}  // namespace

void WebHapticsBackend::Play(platform::HapticPreset preset) {
    const Pattern p = PatternOf(preset);
    if (p.on > 0) curbside_vibrate(p.on, p.off, p.again);
}

}  // namespace app
