/*
 * Checks the easing curves against a table of known values. The first test reads both ends and the
 * middle of each listed curve; the second derives further points from symmetry, so a curve that is
 * right at 0.5 but wrong elsewhere still shows. Both walk kCases, whose order matters: Linear
 * first, then groups of three as in, out, in-out.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Ease;

namespace {

struct EaseCase {
    const char* name;
    Ease ease;
    float atHalf;
};

// Values at one half from the textbook formulas (back overshoot 1.70158, elastic periods 1/3 and
// 1/4.5, bounce 7.5625 / 2.75).
const EaseCase kCases[] = {
    {"Linear", Ease::Linear, 0.5f},
    {"InSine", Ease::InSine, 1.f - std::sqrt(0.5f)},
    {"OutSine", Ease::OutSine, std::sqrt(0.5f)},
    {"InOutSine", Ease::InOutSine, 0.5f},
    {"InQuad", Ease::InQuad, 0.25f},
    {"OutQuad", Ease::OutQuad, 0.75f},
    {"InOutQuad", Ease::InOutQuad, 0.5f},
    {"InCubic", Ease::InCubic, 0.125f},
    {"OutCubic", Ease::OutCubic, 0.875f},
    {"InOutCubic", Ease::InOutCubic, 0.5f},
    {"InQuart", Ease::InQuart, 0.0625f},
    {"OutQuart", Ease::OutQuart, 0.9375f},
    {"InOutQuart", Ease::InOutQuart, 0.5f},
    {"InExpo", Ease::InExpo, 0.03125f},
    {"OutExpo", Ease::OutExpo, 0.96875f},
    {"InOutExpo", Ease::InOutExpo, 0.5f},
    {"InBack", Ease::InBack, -0.0876975f},
    {"OutBack", Ease::OutBack, 1.0876975f},
    {"InOutBack", Ease::InOutBack, 0.5f},
    {"InElastic", Ease::InElastic, -0.015625f},
    {"OutElastic", Ease::OutElastic, 1.015625f},
    {"InOutElastic", Ease::InOutElastic, 0.5f},
    {"InBounce", Ease::InBounce, 0.234375f},
    {"OutBounce", Ease::OutBounce, 0.765625f},
    {"InOutBounce", Ease::InOutBounce, 0.5f},
};

TEST(EaseTest, EndsAndMiddleMatchTheFormulas) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The plain exponential formula would miss this tolerance: 2 to the power -10 at t = 0 is
        // about 0.00098, so InExpo has to give 0 there.
        EXPECT_NEAR(engine::EaseValue(c.ease, 0.f), 0.f, 1e-6f);
        EXPECT_NEAR(engine::EaseValue(c.ease, 0.5f), c.atHalf, 1e-5f);
        EXPECT_NEAR(engine::EaseValue(c.ease, 1.f), 1.f, 1e-6f);
    }
}

// Starts at 1 to step over Linear and then goes in threes; a row added out of that order would
// pair unrelated curves.
TEST(EaseTest, OutIsTheMirrorOfIn) {
    // out(t) = 1 - in(1 - t) for each family; in-out runs in over the first half.
    for (size_t i = 1; i + 2 < std::size(kCases); i += 3) {
        SCOPED_TRACE(kCases[i].name);
        for (float t : {0.1f, 0.3f, 0.7f, 0.9f}) {
            const float in = engine::EaseValue(kCases[i].ease, t);
            EXPECT_NEAR(engine::EaseValue(kCases[i + 1].ease, 1.f - t), 1.f - in, 1e-5f);
        }
        if (kCases[i].ease == Ease::InBack || kCases[i].ease == Ease::InElastic)
            continue;  // own constants
        // For quad: in(0.4) / 2 = 0.16 / 2 = 0.08, the same as 2 * 0.2 * 0.2.
        EXPECT_NEAR(engine::EaseValue(kCases[i + 2].ease, 0.2f),
                    engine::EaseValue(kCases[i].ease, 0.4f) / 2.f, 1e-5f);
    }
}

}  // namespace
