/*
 * Checks curve evaluation against values worked out by hand. One table drives a parameterised
 * test, each row pairing a curve with a time and the value expected there, from easing and
 * straight lines to empty curves and a NaN time. A separate test measures slopes by finite
 * differences.
 */
#include "engine/curve.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using engine::Curve;
using engine::Keyframe;

struct CurveCase {
    const char* name;
    Curve curve;
    float time;
    float expected;
};

void PrintTo(const CurveCase& c, std::ostream* os) {
    *os << c.name;
}

// A key holds time, value, arriving slope and leaving slope. Slopes of 2 and −2 over two units
// make this the parabola 2t − t², which peaks at 1 when t = 1.
const Curve kBump({{0.0f, 0.0f, 0.0f, 2.0f}, {2.0f, 0.0f, -2.0f, 0.0f}});
// In time order the values are 1, 3 and 5; the flat slopes put each segment's middle at the mean
// of its ends.
const Curve kThreeKeys({{2.0f, 5.0f, 0.0f, 0.0f},
                        {0.0f, 1.0f, 0.0f, 0.0f},
                        {1.0f, 3.0f, 0.0f, 0.0f}});

class CurveValueTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveValueTest, Evaluates) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-6f);
}

// EaseInOutScaled by hand: at 1.5 between times 1 and 3, u = 0.25, so 3u² − 2u³ = 0.15625 and the
// value is 10 + 10 · 0.15625 = 11.5625. A NaN time yields the first key's value.
INSTANTIATE_TEST_SUITE_P(
    Values, CurveValueTest,
    ::testing::Values(
        // 1 − (3u² − 2u³) with u = t / 0.5, held outside its keys.
        CurveCase{"EaseOutBefore", Curve::DefaultEaseOut(), -1.0f, 1.0f},
        CurveCase{"EaseOutStart", Curve::DefaultEaseOut(), 0.0f, 1.0f},
        CurveCase{"EaseOutEighth", Curve::DefaultEaseOut(), 0.125f, 0.84375f},
        CurveCase{"EaseOutQuarter", Curve::DefaultEaseOut(), 0.25f, 0.5f},
        CurveCase{"EaseOutThreeEighths", Curve::DefaultEaseOut(), 0.375f, 0.15625f},
        CurveCase{"EaseOutEnd", Curve::DefaultEaseOut(), 0.5f, 0.0f},
        CurveCase{"EaseOutAfter", Curve::DefaultEaseOut(), 0.7f, 0.0f},
        CurveCase{"EaseInBefore", Curve::DefaultEaseIn(), -0.1f, 0.0f},
        CurveCase{"EaseInEighth", Curve::DefaultEaseIn(), 0.125f, 0.15625f},
        CurveCase{"EaseInQuarter", Curve::DefaultEaseIn(), 0.25f, 0.5f},
        CurveCase{"EaseInAfter", Curve::DefaultEaseIn(), 3.0f, 1.0f},
        CurveCase{"EaseInOutScaled", Curve::EaseInOut(1.0f, 10.0f, 3.0f, 20.0f), 1.5f, 11.5625f},
        CurveCase{"LinearInside", Curve::Linear(0.0f, 0.0f, 2.0f, 4.0f), 0.5f, 1.0f},
        CurveCase{"LinearAfter", Curve::Linear(0.0f, 0.0f, 2.0f, 4.0f), 5.0f, 4.0f},
        CurveCase{"LinearZeroLength", Curve::Linear(1.0f, 2.0f, 1.0f, 8.0f), 1.5f, 8.0f},
        CurveCase{"Constant", Curve::Constant(3.0f), -50.0f, 3.0f},
        CurveCase{"Empty", Curve(), 0.3f, 0.0f},
        CurveCase{"OneKey", Curve({{4.0f, 7.0f, 1.0f, 1.0f}}), 9.0f, 7.0f},
        // Slopes count per unit of time: over an interval of 2 they lift the middle to 1.
        CurveCase{"TangentsScaledByInterval", kBump, 1.0f, 1.0f},
        CurveCase{"KeysSortedFirstSegment", kThreeKeys, 0.5f, 2.0f},
        CurveCase{"KeysSortedOnMiddleKey", kThreeKeys, 1.0f, 3.0f},
        CurveCase{"KeysSortedSecondSegment", kThreeKeys, 1.5f, 4.0f},
        CurveCase{"NaNTime", Curve::DefaultEaseOut(), std::numeric_limits<float>::quiet_NaN(),
                  1.0f}),
    [](const ::testing::TestParamInfo<CurveCase>& caseInfo) {
        // GoogleTest requires these suffixes to be unique and made of letters, digits or
        // underscores.
        return std::string(caseInfo.param.name);
    });

TEST(CurveTest, SlopeAtAKeyIsItsTangent) {
    const float h = 1e-3f;
    // On 2t − t² this quotient is 2 − h = 1.999, so the tolerance must exceed h.
    EXPECT_NEAR((kBump.Evaluate(h) - kBump.Evaluate(0.0f)) / h, 2.0f, 0.01f);
    EXPECT_NEAR((kBump.Evaluate(2.0f) - kBump.Evaluate(2.0f - h)) / h, -2.0f, 0.01f);
    const Curve line = Curve::Linear(0.0f, 1.0f, 4.0f, -3.0f);
    for (float t = 0.0f; t <= 4.0f; t += 0.25f)
        EXPECT_NEAR(line.Evaluate(t), 1.0f - t, 1e-5f);
}

}  // namespace
