/*
 * Derives the canvas scale and size from the current screen on each call, and registers the canvas
 * with the world's UISystem only while it is enabled.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/app.h"
#include "engine/reflection.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace engine {
namespace {

glm::vec2 ScreenSize() {
    const App& app = App::Get();
    // A minimised window may report nothing; keep the arithmetic finite.
    return {std::max(app.screenWidth(), 1), std::max(app.screenHeight(), 1)};
}

}  // namespace

float Canvas::scaleFactor() const {
    const glm::vec2 screen = ScreenSize();
    // Keeps the divisions below finite when content sets a zero or negative resolution.
    const glm::vec2 reference = glm::max(referenceResolution_, glm::vec2(1.f));
    const float match = std::clamp(matchWidthOrHeight_, 0.f, 1.f);
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    // Blends the ratios as logarithms: against 1080 x 1920, a 2160 x 1920 screen gives logs 1 and
    // 0, so a match of 0.5 yields 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

glm::vec2 Canvas::size() const {
    return ScreenSize() / scaleFactor();
}

void Canvas::OnEnable() {
    World::Current().GetSystem<UISystem>().Register(*this);
}

void Canvas::OnDisable() {
    World::Current().GetSystem<UISystem>().Unregister(*this);
}

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution_)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight_)
        .Field("sortOrder", &Canvas::sortOrder_);
}

}  // namespace engine
