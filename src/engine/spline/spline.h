#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

#include "engine/spline/spline_knot.h"

namespace engine {

// A piecewise cubic Bézier curve through a list of knots, open or closed, in its own space.
// Positions along it are normalised by arc length: t = 0 is the first knot, t = 1 the end (the
// first knot again when closed), and equal steps of t cover equal distances. The tables behind
// that are built on the first query after the knots change.
class Spline {
  public:
    struct Nearest {
        float t = 0.f;            // normalised position of the nearest point
        glm::vec3 position{0.f};  // the nearest point
        float distance = 0.f;     // from the queried point to it
    };

    Spline() = default;
    explicit Spline(std::vector<SplineKnot> knots, bool closed = false);

    const std::vector<SplineKnot>& knots() const { return knots_; }
    int count() const { return static_cast<int>(knots_.size()); }
    bool empty() const { return knots_.empty(); }
    bool closed() const { return closed_; }

    // Edits. An index out of range throws std::out_of_range.
    void SetKnots(std::vector<SplineKnot> knots);
    void AddKnot(const SplineKnot& knot);
    void InsertKnot(int index, const SplineKnot& knot);
    void SetKnot(int index, const SplineKnot& knot);
    void RemoveKnot(int index);
    void Clear();
    void setClosed(bool closed);

    float length() const;
    // Length after a linear map of the spline's space (a container's non-uniform scale).
    float Length(const glm::mat3& linear) const;

    // Position, unit tangent (direction of travel) and unit up (the knots' up, interpolated and
    // made square to the tangent) at t. An open spline clamps t to [0, 1]; a closed one wraps it.
    // False, with zeroed outputs, for an empty spline.
    bool Evaluate(float t, glm::vec3& position, glm::vec3& tangent, glm::vec3& up) const;
    // Position alone (the origin for an empty spline).
    glm::vec3 EvaluatePosition(float t) const;

    // The point of the spline nearest to `point`. False for an empty spline.
    bool FindNearest(const glm::vec3& point, Nearest& out) const;
    // The same, searched from `hintT` (the previous answer of a point that moves along the
    // curve): a few steps instead of a scan, so it finds the nearest point of the stretch
    // around the hint, which is not the overall nearest one when the point jumped far away.
    bool FindNearest(const glm::vec3& point, float hintT, Nearest& out) const;

  private:
    // Four floats, the last one zero: a segment's vectors in the shape of one SSE register, so
    // that each step of its cubics is one instruction (four scalar ones where there are no vector
    // registers, as in the browser build). Lane by lane the arithmetic is glm's, to the bit.
    using Lanes = float __attribute__((vector_size(16)));
    static Lanes ToLanes(const glm::vec3& v) { return Lanes{v.x, v.y, v.z, 0.f}; }
    static glm::vec3 ToVec3(Lanes v) { return {v[0], v[1], v[2]}; }
    // As glm::dot sums: (x + y) + z.
    static float Dot(Lanes a, Lanes b) {
        const Lanes m = a * b;
        return m[0] + m[1] + m[2];
    }
    // One cubic in power form: a + u (b + u (c + u d)), u in [0, 1], with the up vector of its
    // first knot and the change to the second's.
    struct Segment {
        Lanes a, b, c, d;
        Lanes up0, upRise;
        // The speed falls to (nearly) zero at this end: the arc-length table's step there is
        // fitted in the square root of the distance, as u goes near a stop.
        bool stopsAtStart = false, stopsAtEnd = false;
        Lanes PositionLanes(float u) const { return a + u * (b + u * (c + u * d)); }
        // The same cubic with a shorter chain of dependent steps (u squared beside c + u d), for
        // the nearest-point search, whose every step waits on it; not the same bits.
        Lanes PositionLanesShort(float u) const { return (a + u * b) + (u * u) * (c + u * d); }
        Lanes VelocityLanes(float u) const { return b + u * (2.f * c + u * 3.f * d); }
        glm::vec3 Position(float u) const { return ToVec3(PositionLanes(u)); }
        glm::vec3 Velocity(float u) const { return ToVec3(VelocityLanes(u)); }
        Lanes AccelerationLanes(float u) const { return 2.f * c + u * 6.f * d; }
        glm::vec3 Acceleration(float u) const { return ToVec3(AccelerationLanes(u)); }
    };
    struct Cubic {
        float a, b, c, d;
    };
    struct Cache {
        std::vector<Segment> segments;
        // Arc length from the start of the spline at u = k / samples of every segment (samples + 1
        // per segment), and the points there (for the nearest-point scan).
        std::vector<float> sampleDistance;
        std::vector<glm::vec3> samplePosition;
        // Distance at the start of each segment, then the whole length.
        std::vector<float> segmentStart;
        // Per segment: u over equal steps of its length (the arc-length parameterisation), one
        // cubic in the fraction of the step each, and steps per unit of distance.
        std::vector<Cubic> inverse;
        std::vector<float> segmentScale;
        // What a lookup reads at equal steps of distance, in one record: the start and scale of
        // the segment where the step starts and of the one after it (whose start is +inf past the
        // last), and where the segment after that begins. Steps are a quarter of the shortest
        // segment where that stays small, so few of them hold a knot and a lookup moves on by one
        // segment at most, reading nothing else before the inverse.
        struct Bucket {
            struct Side {
                float start, scale;
            };
            Side side[2];
            float far;  // or +inf
            int segment;
        };
        std::vector<Bucket> buckets;
        float bucketScale = 0.f;
        float length = 0.f;
        // 1 / length (0 for a spline of no length): the nearest-point search's answer is often
        // the next search's hint, and a multiply is shorter on that chain than a divide.
        float inverseLength = 0.f;
        // The sizes of `segments` and `buckets`, kept beside them for the lookup.
        int segmentCount = 0;
        int bucketCount = 0;
    };
    // Entries of the distance -> parameter table per segment.
    static constexpr int kInverse = 32;

    static float ArcLength(const Segment& s, float u0, float u1);
    // The u in [u0, u0 + one sample step], spanning d0..d1 from the spline's start, at which the
    // arc length reaches `target`.
    static float SolveForDistance(const Segment& s, float u0, float d0, float d1, float target);
    const Cache& cache() const {
        if (dirty_) Rebuild();
        return cache_;
    }
    void Rebuild() const;
    void MarkDirty() { dirty_ = true, ready_ = false; }
    // Evaluate before the first build and for an empty spline.
    [[gnu::noinline]] bool EvaluateUnready(float t, glm::vec3& position, glm::vec3& tangent,
                                           glm::vec3& up) const;
    float Normalise(float t) const {
        if (!std::isfinite(t)) return 0.f;
        if (closed_) return t - std::floor(t);
        return std::clamp(t, 0.f, 1.f);
    }
    // A segment and a parameter on it.
    struct Place {
        int segment;
        float u;
    };
    // The place at normalised position t. With `searchStart`, u only to the first order of its
    // table step: a start for Newton's method, which converges from there in as many steps, and
    // sooner on the chain of a search that starts from its last answer.
    [[gnu::always_inline]] inline Place Locate(const Cache& c, float t,
                                               bool searchStart = false) const;
    // Normalised position of (segment, u).
    // (Inline in the nearest-point search, whose answer is often the next search's hint: the
    // call would sit on that chain.)
    [[gnu::always_inline]] inline float ToT(const Cache& c, int segment, float u) const;
    bool Refine(const Cache& c, const glm::vec3& point, int segment, float u, Nearest& out) const;
    [[gnu::always_inline]] inline Lanes Direction(const Segment& s, int segment, float u) const;
    // The rare tangent where the curve's speed is zero.
    [[gnu::noinline]] glm::vec3 StoppedDirection(const Segment& s, int segment, float u) const;
    // Any direction square to the tangent, for where the knots' up runs along the curve.
    [[gnu::noinline]] static glm::vec3 SquareUp(const glm::vec3& tangent);

    std::vector<SplineKnot> knots_;
    bool closed_ = false;
    mutable Cache cache_;
    mutable bool dirty_ = true;
    // Built and not empty: the one test in front of the inline evaluation, which then calls
    // nothing on its way (no value is kept across a call).
    mutable bool ready_ = false;
};

// The lookup and the evaluation are inline: they run for every car on every frame, and most of
// their cost around the cubic is the call.
inline Spline::Place Spline::Locate(const Cache& c, float t, bool searchStart) const {
    const float s = Normalise(t) * c.length;
    const Cache::Bucket& b = c.buckets[static_cast<size_t>(
        std::min(static_cast<int>(s * c.bucketScale), c.bucketCount - 1))];
    int i = b.segment;
    float start = b.side[0].start;
    float scale = b.side[0].scale;
    // Few buckets hold a knot, so the jump is mostly foreseen and the lookup goes on at once.
    if (s >= b.side[1].start) [[unlikely]] {
        ++i;
        start = b.side[1].start;
        scale = b.side[1].scale;
        if (s >= b.far) [[unlikely]] {
            const int segments = c.segmentCount;
            while (i + 1 < segments && s >= c.segmentStart[static_cast<size_t>(i + 1)])
                ++i;
            start = c.segmentStart[static_cast<size_t>(i)];
            scale = c.segmentScale[static_cast<size_t>(i)];
        }
    }
    const auto segment = static_cast<size_t>(i);
    const float x = std::min((s - start) * scale, static_cast<float>(kInverse));
    const int e = std::min(static_cast<int>(x), kInverse - 1);
    const Segment& seg = c.segments[segment];
    const Cubic& q = c.inverse[segment * kInverse + static_cast<size_t>(e)];
    float f = x - static_cast<float>(e);
    // The flags first: they are the same for every query on the segment, so the tests go one way.
    if (seg.stopsAtStart && e == 0)
        f = std::sqrt(f);
    else if (seg.stopsAtEnd && e == kInverse - 1)
        f = 1.f - std::sqrt(1.f - f);
    if (searchStart) return {i, std::clamp(q.a + f * q.b, 0.f, 1.f)};
    return {i, std::clamp(q.a + f * (q.b + f * (q.c + f * q.d)), 0.f, 1.f)};
}

inline Spline::Lanes Spline::Direction(const Segment& s, int segment, float u) const {
    const Lanes v = s.VelocityLanes(u);
    const float l2 = Dot(v, v);
    if (l2 > 1e-12f) [[likely]]
        return v * (1.f / std::sqrt(l2));
    return ToLanes(StoppedDirection(s, segment, u));
}

inline bool Spline::Evaluate(float t, glm::vec3& position, glm::vec3& tangent,
                             glm::vec3& up) const {
    if (!ready_) [[unlikely]]
        return EvaluateUnready(t, position, tangent, up);
    const Cache& c = cache_;
    const auto [segment, u] = Locate(c, t);
    const Segment& s = c.segments[static_cast<size_t>(segment)];
    position = s.Position(u);
    const Lanes forward = Direction(s, segment, u);
    tangent = ToVec3(forward);
    Lanes square = s.up0 + s.upRise * u;
    square -= Dot(square, forward) * forward;
    const float l2 = Dot(square, square);
    if (l2 > 1e-12f) {
        up = ToVec3(square * (1.f / std::sqrt(l2)));
    } else {
        up = SquareUp(tangent);
    }
    return true;
}

}  // namespace engine
