/*
 * Shakes an object by placing it anew each frame around a fixed start, so the offsets never add
 * up. StartShake parses the text argument, ends a running shake and starts the Shake routine,
 * keeping its handle and the rest position for the next call.
 */
#include "game/gameplay/camera_shake.h"

#include <cmath>
#include <stdexcept>

#include "engine/char_conv.h"
#include "engine/random.h"
#include "engine/reflection.h"
#include "engine/world.h"

namespace game {

engine::Routine CameraShake::Shake(float duration, float magnitude) {
    engine::Transform& self = transform();
    const glm::vec3 start = self.localPosition();
    float elapsed = 0.f;
    // A zero or negative duration skips the loop and only writes the start position back.
    while (elapsed < duration) {
        const float x = engine::Random::Default().Range(-1.f, 1.f) * magnitude;
        const float y = engine::Random::Default().Range(-1.f, 1.f) * magnitude;
        self.setLocalPosition(start + glm::vec3(x, y, 0.f));
        elapsed += static_cast<float>(engine::Time::deltaTime());
        co_await engine::NextFrame{};
    }
    self.setLocalPosition(start);
}

void CameraShake::StartShake(const std::string& durationAndMagnitude) {
    float values[2] = {};
    const char* at = durationAndMagnitude.data();
    const char* const end = at + durationAndMagnitude.size();
    const auto skipSpaces = [&] {
        while (at < end && *at == ' ')
            ++at;
    };
    bool ok = true;
    for (float& value : values) {
        skipSpaces();
        const auto [next, ec] = engine::FromChars(at, end, value);
        // Finite is required because an infinite duration would never let the loop in Shake end.
        ok = ec == std::errc() && std::isfinite(value);
        if (!ok) break;
        at = next;
    }
    skipSpaces();
    // Text after the second number is refused too: "0.5 2 x" stops at the x, while trailing spaces
    // pass.
    if (!ok || at != end) {
        throw std::invalid_argument("CameraShake.Shake takes \"DURATION MAGNITUDE\", not '" +
                                    durationAndMagnitude + "'");
    }
    // Two shakes at once would leave the object where the second one found it, off its place.
    if (shaking_.running()) {
        StopRoutine(shaking_);
        transform().setLocalPosition(rest_);
    }
    // Read after the restore above, so it is the true place and not a jittered one.
    rest_ = transform().localPosition();
    shaking_ = StartRoutine(Shake(values[0], values[1]));
}

void CameraShake::Describe(engine::TypeBuilder<CameraShake>& t) {
    t.Op("Shake", &CameraShake::StartShake);
}

}  // namespace game
