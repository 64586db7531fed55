/*
 * Pins down the random generator: its exact output for given seeds, the restart and log line on
 * seeding, and the bounds of its ranges. Fixed seeds make each test repeatable, so the statistical
 * checks give the same result on every run.
 */
#include "engine/random.h"

#include <climits>
#include <set>

#include <gtest/gtest.h>

#include "engine/log.h"

namespace {

using engine::Random;

// Fixed outputs: a change of generator, or a platform that differs, breaks replays of old runs.
TEST(RandomTest, SequenceIsFixedForASeed) {
    Random r(42);
    EXPECT_EQ(r.NextUInt64(), 0x15780b2e0c2ec716ull);
    EXPECT_EQ(r.NextUInt64(), 0x6104d9866d113a7eull);
    EXPECT_EQ(r.NextUInt64(), 0xae17533239e499a1ull);

    Random small(7);
    const int expected[] = {4, 4, 8, 4, 4, 1, 6, 6, 8, 9};
    for (int e : expected)
        EXPECT_EQ(small.Range(0, 10), e);
    small.Seed(7);
    EXPECT_FLOAT_EQ(small.Value(), 0.7005764245986938f);
    EXPECT_FLOAT_EQ(small.Value(), 0.2787511944770813f);
}

TEST(RandomTest, SeedingRestartsTheSequenceAndIsLogged) {
    engine::Log::SetStderrEnabled(false);
    engine::Log::ClearCaptured();
    Random r(1);
    const uint64_t first = r.NextUInt64();
    // Moves the state on, so that the match below can only come from the restart.
    r.NextUInt64();
    r.Seed(1);
    EXPECT_EQ(r.NextUInt64(), first);
    // Gives back the seed as set, not the state after the draws.
    EXPECT_EQ(r.seed(), 1u);
    r.Seed(18446744073709551615ull);
    EXPECT_TRUE(engine::Log::Contains("Random seed: 1"));
    EXPECT_TRUE(engine::Log::Contains("Random seed: 18446744073709551615"));

    Random& d = Random::Default();
    EXPECT_EQ(&d, &Random::Default());
    d.Seed(5);
    EXPECT_EQ(d.NextUInt64(), Random(5).NextUInt64());
    engine::Log::SetStderrEnabled(true);
}

TEST(RandomTest, IntRangeStaysInsideAndReachesEveryValue) {
    Random r(3);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    // The upper bound is excluded: -3 to 3 makes seven values.
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(r.Range(5, 6), 5);
    EXPECT_EQ(r.Range(5, 5), 5);  // empty range
    EXPECT_EQ(r.Range(5, 2), 5);
    for (int i = 0; i < 1000; ++i) {
        // The span, 2^32 - 1, does not fit in an int, so computing it as one would overflow.
        const int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(RandomTest, FloatsStayInsideTheirRange) {
    Random r(9);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        sum += v;
        const float f = r.Range(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        // Unlike Value, a scaled float may equal the upper bound.
        ASSERT_LE(f, 3.0f);
    }
    // The mean of 10000 uniform draws strays by about 0.003, well within 0.02.
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
    EXPECT_EQ(r.Range(1.5f, 1.5f), 1.5f);
}

}  // namespace
