// Spline costs beside hand-written baselines: evaluation by arc length against a plain cubic
// evaluation by segment parameter, and a nearest-point query that follows a moving point. The
// spacing error of equal steps of t is reported as a counter.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <vector>

#include "engine/random.h"
#include "engine/spline/spline.h"

namespace {

constexpr int kKnots = 50;
constexpr int kParameters = 10000;

std::vector<engine::SplineKnot> Road() {
    engine::Random random(7);
    std::vector<engine::SplineKnot> knots;
    glm::vec3 at{0.f};
    float heading = 0.f;
    for (int i = 0; i < kKnots; ++i) {
        engine::SplineKnot k;
        k.position = at;
        knots.push_back(k);
        heading += random.Range(-0.8f, 0.8f);
        const float step = random.Range(8.f, 30.f);
        at += glm::vec3(std::sin(heading), 0.f, std::cos(heading)) * step;
    }
    return knots;
}

const engine::Spline& Shared() {
    static const engine::Spline spline(Road());
    return spline;
}

std::vector<float> Parameters() {
    engine::Random random(11);
    std::vector<float> ts(kParameters);
    for (float& t : ts)
        t = random.Range(0.f, 1.f);
    return ts;
}

// Evaluation at random normalised positions (position, tangent, up).
void BM_SplineEvaluate(benchmark::State& state) {
    const engine::Spline& spline = Shared();
    const std::vector<float> ts = Parameters();
    glm::vec3 p, tangent, up;
    for (auto _ : state) {
        for (float t : ts) {
            spline.Evaluate(t, p, tangent, up);
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(tangent);
            benchmark::DoNotOptimize(up);
        }
    }
    state.SetItemsProcessed(state.iterations() * kParameters);
}
BENCHMARK(BM_SplineEvaluate);

// The baseline: Catmull-Rom segments in power form, evaluated by segment and local parameter
// (no arc length), with the tangent and a world-up frame.
void BM_PlainCubicEvaluate(benchmark::State& state) {
    struct Segment {
        glm::vec3 a, b, c, d;
    };
    const std::vector<engine::SplineKnot> knots = Road();
    std::vector<Segment> segments;
    for (size_t i = 0; i + 1 < kKnots; ++i) {
        const glm::vec3 p0 = knots[i > 0 ? i - 1 : 0].position, p1 = knots[i].position,
                        p2 = knots[i + 1].position,
                        p3 = knots[std::min<size_t>(i + 2, kKnots - 1)].position;
        segments.push_back({p1, 0.5f * (p2 - p0), p0 - 2.5f * p1 + 2.f * p2 - 0.5f * p3,
                            -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3});
    }
    const std::vector<float> ts = Parameters();
    const float n = static_cast<float>(segments.size());
    for (auto _ : state) {
        for (float t : ts) {
            const float x = std::clamp(t, 0.f, 1.f) * n;
            const int i = std::min(static_cast<int>(x), static_cast<int>(segments.size()) - 1);
            const float u = x - static_cast<float>(i);
            const Segment& s = segments[static_cast<size_t>(i)];
            glm::vec3 p = s.a + u * (s.b + u * (s.c + u * s.d));
            glm::vec3 tangent = glm::normalize(s.b + u * (2.f * s.c + u * 3.f * s.d));
            glm::vec3 up =
                glm::normalize(glm::cross(tangent, glm::cross(glm::vec3(0.f, 1.f, 0.f), tangent)));
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(tangent);
            benchmark::DoNotOptimize(up);
        }
    }
    state.SetItemsProcessed(state.iterations() * kParameters);
}
BENCHMARK(BM_PlainCubicEvaluate);

// A point driving forward along the road, 1 m off to the side: nearest point from the last answer.
void BM_SplineNearestFollowing(benchmark::State& state) {
    const engine::Spline& spline = Shared();
    std::vector<glm::vec3> points(kParameters);
    for (size_t i = 0; i < kParameters; ++i)
        points[i] =
            spline.EvaluatePosition(static_cast<float>(i) / kParameters) + glm::vec3(1.f, 0, 0);
    for (auto _ : state) {
        float hint = 0.f;
        engine::Spline::Nearest out;
        for (const glm::vec3& p : points) {
            spline.FindNearest(p, hint, out);
            hint = out.t;
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kParameters);
}
BENCHMARK(BM_SplineNearestFollowing);

// Spacing: the largest relative deviation of the chord between neighbouring equal steps of t
// from the mean chord (steps short enough that chord and arc agree).
void BM_SplineSpacingError(benchmark::State& state) {
    const engine::Spline& spline = Shared();
    double worst = 0;
    for (auto _ : state) {
        const int steps = 20000;
        std::vector<float> chords(steps);
        glm::vec3 last = spline.EvaluatePosition(0.f);
        double sum = 0;
        for (int i = 1; i <= steps; ++i) {
            const glm::vec3 p = spline.EvaluatePosition(static_cast<float>(i) / steps);
            chords[static_cast<size_t>(i - 1)] = glm::length(p - last);
            sum += chords[static_cast<size_t>(i - 1)];
            last = p;
        }
        const double mean = sum / steps;
        worst = 0;
        for (float c : chords)
            worst = std::max(worst, std::abs(c - mean) / mean);
        benchmark::DoNotOptimize(worst);
    }
    state.counters["max_spacing_error_pct"] = worst * 100.0;
    state.counters["length"] = spline.length();
}
BENCHMARK(BM_SplineSpacingError)->Iterations(1);

}  // namespace
