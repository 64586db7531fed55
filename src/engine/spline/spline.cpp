#include "engine/spline/spline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

// Arc-length samples per segment (the distance -> parameter table has kInverse entries per
// segment). With these, equal steps of t stay within a small fraction of a percent of equal
// distances.
constexpr int kSamples = 16;
constexpr size_t kMaxBucketsPerSegment = 16;
constexpr float kBucketsPerShortestSegment = 4.f;

// Five-point Gauss-Legendre rule on [u0, u1] of a speed |dB/du|.
template <class Speed>
float Integrate(float u0, float u1, Speed speed) {
    static constexpr float x[5] = {0.f, -0.5384693101f, 0.5384693101f, -0.9061798459f,
                                   0.9061798459f};
    static constexpr float w[5] = {0.5688888889f, 0.4786286705f, 0.4786286705f, 0.2369268851f,
                                   0.2369268851f};
    const float half = 0.5f * (u1 - u0), mid = 0.5f * (u1 + u0);
    float sum = 0.f;
    for (int i = 0; i < 5; ++i)
        sum += w[i] * speed(mid + half * x[i]);
    return sum * half;
}

// Whether the control points lie in order along the chord: the segment is then the straight line
// between its knots, however its handles pace it.
bool Straight(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3) {
    const glm::vec3 chord = p3 - p0;
    const float c2 = glm::dot(chord, chord);
    if (c2 <= 0.f) return false;
    const float a1 = glm::dot(p1 - p0, chord) / c2, a2 = glm::dot(p2 - p0, chord) / c2;
    const float off1 = glm::length(p1 - p0 - a1 * chord), off2 = glm::length(p2 - p0 - a2 * chord);
    const float tolerance = 1e-6f * std::sqrt(c2);
    return off1 <= tolerance && off2 <= tolerance && 0.f <= a1 && a1 <= a2 && a2 <= 1.f;
}

glm::vec3 UnitOrZero(const glm::vec3& v) {
    const float l2 = glm::dot(v, v);
    return l2 > 1e-12f ? v * (1.f / std::sqrt(l2)) : glm::vec3(0.f);
}

// Offsets to the control points on either side of knot i; see SplineKnot.
void Tangents(const std::vector<SplineKnot>& knots, bool closed, size_t i, glm::vec3& in,
              glm::vec3& out) {
    const SplineKnot& k = knots[i];
    if (k.tangentIn || k.tangentOut) {
        in = k.tangentIn ? *k.tangentIn : -*k.tangentOut;
        out = k.tangentOut ? *k.tangentOut : -*k.tangentIn;
        return;
    }
    const size_t n = knots.size();
    const bool hasPrev = i > 0 || (closed && n > 1);
    const bool hasNext = i + 1 < n || (closed && n > 1);
    const glm::vec3 prev = hasPrev ? knots[(i + n - 1) % n].position : k.position;
    const glm::vec3 next = hasNext ? knots[(i + 1) % n].position : k.position;
    // Along the line from the previous knot to the next, each side as long as a third of its
    // segment's chord (as Catmull-Rom does), so that short segments do not overshoot.
    glm::vec3 dir = UnitOrZero(next - prev);
    if (!(hasPrev && hasNext)) dir = UnitOrZero(hasNext ? next - k.position : k.position - prev);
    in = -dir * (glm::length(k.position - prev) / 3.f);
    out = dir * (glm::length(next - k.position) / 3.f);
}

}  // namespace

Spline::Spline(std::vector<SplineKnot> knots, bool closed)
    : knots_(std::move(knots)), closed_(closed) {}

void Spline::SetKnots(std::vector<SplineKnot> knots) {
    knots_ = std::move(knots);
    MarkDirty();
}

void Spline::AddKnot(const SplineKnot& knot) {
    knots_.push_back(knot);
    MarkDirty();
}

void Spline::InsertKnot(int index, const SplineKnot& knot) {
    if (index < 0 || index > count()) {
        throw std::out_of_range("spline knot index " + std::to_string(index) + " out of range");
    }
    knots_.insert(knots_.begin() + index, knot);
    MarkDirty();
}

void Spline::SetKnot(int index, const SplineKnot& knot) {
    knots_.at(static_cast<size_t>(index)) = knot;
    MarkDirty();
}

void Spline::RemoveKnot(int index) {
    if (index < 0 || index >= count()) {
        throw std::out_of_range("spline knot index " + std::to_string(index) + " out of range");
    }
    knots_.erase(knots_.begin() + index);
    MarkDirty();
}

void Spline::Clear() {
    knots_.clear();
    MarkDirty();
}

void Spline::setClosed(bool closed) {
    if (closed == closed_) return;
    closed_ = closed;
    MarkDirty();
}

void Spline::Rebuild() const {
    dirty_ = false;
    Cache& c = cache_;
    c = Cache{};
    const size_t n = knots_.size();
    ready_ = n > 0;
    if (n == 0) return;

    std::vector<glm::vec3> in(n), out(n), up(n);
    for (size_t i = 0; i < n; ++i) {
        Tangents(knots_, closed_, i, in[i], out[i]);
        up[i] = glm::normalize(knots_[i].rotation * glm::vec3(0.f, 1.f, 0.f));
    }
    const size_t segments = n == 1 ? 1 : (closed_ ? n : n - 1);
    c.segments.resize(segments);
    for (size_t i = 0; i < segments; ++i) {
        const size_t j = (i + 1) % n;
        const glm::vec3 p0 = knots_[i].position, p3 = knots_[j].position;
        glm::vec3 p1 = n == 1 ? p0 : p0 + out[i];
        glm::vec3 p2 = n == 1 ? p3 : p3 + in[j];
        if (Straight(p0, p1, p2, p3)) {
            // Same points, evenly paced: zero-length handles would stop the curve's parameter at
            // both knots, where no table spaces it evenly.
            p1 = p0 + (p3 - p0) / 3.f;
            p2 = p3 - (p3 - p0) / 3.f;
        }
        c.segments[i] = Segment{ToLanes(p0),
                                ToLanes(3.f * (p1 - p0)),
                                ToLanes(3.f * (p0 - 2.f * p1 + p2)),
                                ToLanes(p3 - p0 + 3.f * (p1 - p2)),
                                ToLanes(up[i]),
                                ToLanes(up[j] - up[i])};
    }

    // Arc length at evenly spaced u of every segment.
    c.sampleDistance.resize(segments * (kSamples + 1));
    c.samplePosition.resize(c.sampleDistance.size());
    c.segmentStart.resize(segments + 1);
    float s = 0.f;
    for (size_t i = 0; i < segments; ++i) {
        const Segment& seg = c.segments[i];
        c.segmentStart[i] = s;
        for (size_t k = 0; k <= kSamples; ++k) {
            const float u = static_cast<float>(k) / kSamples;
            if (k > 0) s += ArcLength(seg, u - 1.f / kSamples, u);
            c.sampleDistance[i * (kSamples + 1) + k] = s;
            c.samplePosition[i * (kSamples + 1) + k] = seg.Position(u);
        }
    }
    c.segmentStart[segments] = c.length = s;
    c.inverseLength = s > 0.f ? 1.f / s : 0.f;
    c.segmentCount = static_cast<int>(segments);

    // The inverse, per segment so that no interpolation runs across a knot, where the pace of u
    // changes: u at equal steps of the segment's length, joined by cubics that match the exact
    // slope du/ds = 1 / speed at both ends of each step, so that short steps of t are as evenly
    // spaced as long ones. The slopes are held to three times the step's mean (Fritsch-Carlson),
    // which keeps u rising. Where the speed falls to zero at a knot (a zero-length handle on a
    // curve), s grows as u squared, so the step next to it is fitted in sqrt(s) instead.
    c.segmentScale.resize(segments);
    c.inverse.resize(segments * kInverse);
    std::vector<float> u(kInverse + 1), slope(kInverse + 1);
    for (size_t i = 0; i < segments; ++i) {
        Segment& seg = c.segments[i];
        const float s0 = c.segmentStart[i], span = c.segmentStart[i + 1] - s0;
        const float step = span / kInverse;
        c.segmentScale[i] = span > 0.f ? kInverse / span : 0.f;
        const float* d = &c.sampleDistance[i * (kSamples + 1)];
        size_t k = 0;
        for (size_t e = 0; e <= kInverse; ++e) {
            const float target = s0 + span * static_cast<float>(e) / kInverse;
            while (k + 1 < kSamples && d[k + 1] <= target)
                ++k;
            u[e] = SolveForDistance(seg, static_cast<float>(k) / kSamples, d[k], d[k + 1], target);
            const float speed = glm::length(seg.Velocity(u[e]));
            slope[e] = speed > 0.f ? step / speed : std::numeric_limits<float>::max();
        }
        // du / d sqrt(distance from the stop), in steps: u ~ sqrt(2 s / |B''|) there.
        auto stopSlope = [step](const glm::vec3& acceleration) {
            const float a = glm::length(acceleration);
            return a > 0.f ? std::sqrt(2.f * step / a) : std::numeric_limits<float>::max();
        };
        seg.stopsAtStart = span > 0.f && slope[0] > 4.f * (u[1] - u[0]);
        seg.stopsAtEnd = span > 0.f && slope[kInverse] > 4.f * (u[kInverse] - u[kInverse - 1]);
        for (size_t e = 0; e < kInverse; ++e) {
            const float u0 = u[e], rise = u[e + 1] - u[e];
            float m0 = slope[e], m1 = slope[e + 1];
            if (e == 0 && seg.stopsAtStart) {
                m0 = stopSlope(seg.Acceleration(0.f));
                m1 *= 2.f;
            } else if (e == kInverse - 1 && seg.stopsAtEnd) {
                m0 *= 2.f;
                m1 = stopSlope(seg.Acceleration(1.f));
            }
            m0 = std::min(m0, 3.f * rise);
            m1 = std::min(m1, 3.f * rise);
            c.inverse[i * kInverse + e] =
                Cubic{u0, m0, 3.f * rise - 2.f * m0 - m1, m0 + m1 - 2.f * rise};
        }
    }

    // The segment at equal steps of distance, where a lookup starts its walk: four steps to the
    // shortest segment, so that the lookup's test for a knot inside its step mostly goes one way.
    float shortest = c.length;
    for (size_t i = 0; i < segments; ++i) {
        const float span = c.segmentStart[i + 1] - c.segmentStart[i];
        if (span > 0.f) shortest = std::min(shortest, span);
    }
    const size_t buckets =
        shortest > 0.f
            ? std::clamp(
                  static_cast<size_t>(std::ceil(kBucketsPerShortestSegment * c.length / shortest)),
                  2 * segments, kMaxBucketsPerSegment * segments)
            : 2 * segments;
    c.bucketScale = c.length > 0.f ? static_cast<float>(buckets) / c.length : 0.f;
    c.buckets.resize(buckets);
    c.bucketCount = static_cast<int>(buckets);
    // Where segment i + 1 begins, as the lookup compares: never past the last segment.
    auto startAfter = [&](size_t i) {
        return i + 1 < segments ? c.segmentStart[i + 1] : std::numeric_limits<float>::infinity();
    };
    size_t segment = 0;
    for (size_t b = 0; b < buckets; ++b) {
        const float at = c.length * static_cast<float>(b) / static_cast<float>(buckets);
        while (segment + 1 < segments && c.segmentStart[segment + 1] <= at)
            ++segment;
        const size_t after = std::min(segment + 1, segments - 1);
        c.buckets[b] = Cache::Bucket{{{c.segmentStart[segment], c.segmentScale[segment]},
                                      {startAfter(segment), c.segmentScale[after]}},
                                     startAfter(after == segment ? segments : after),
                                     static_cast<int>(segment)};
    }
}

float Spline::ArcLength(const Segment& s, float u0, float u1) {
    return Integrate(u0, u1, [&s](float u) { return glm::length(s.Velocity(u)); });
}

// Newton's method on the arc length, kept inside the sample interval by bisection.
float Spline::SolveForDistance(const Segment& s, float u0, float d0, float d1, float target) {
    const float step = 1.f / kSamples;
    if (d1 <= d0) return u0;
    const float wanted = target - d0;
    float lo = u0, hi = u0 + step;
    float u = u0 + step * std::clamp(wanted / (d1 - d0), 0.f, 1.f);
    for (int i = 0; i < 12; ++i) {
        const float f = ArcLength(s, u0, u) - wanted;
        if (std::abs(f) <= 1e-6f * (d1 - d0)) break;
        (f > 0.f ? hi : lo) = u;
        const float speed = glm::length(s.Velocity(u));
        float next = speed > 0.f ? u - f / speed : lo;
        if (!(next > lo && next < hi)) next = 0.5f * (lo + hi);
        u = next;
    }
    return u;
}

float Spline::length() const {
    return empty() ? 0.f : cache().length;
}

float Spline::Length(const glm::mat3& linear) const {
    if (empty()) return 0.f;
    float total = 0.f;
    for (const Segment& seg : cache().segments) {
        auto speed = [&](float u) { return glm::length(linear * seg.Velocity(u)); };
        for (int k = 0; k < kSamples; ++k) {
            total += Integrate(static_cast<float>(k) / kSamples,
                               static_cast<float>(k + 1) / kSamples, speed);
        }
    }
    return total;
}

inline float Spline::ToT(const Cache& c, int segment, float u) const {
    const float x = u * kSamples;
    const int k = std::min(static_cast<int>(x), kSamples - 1);
    const float* d = &c.sampleDistance[static_cast<size_t>(segment * (kSamples + 1) + k)];
    return std::clamp((d[0] + (d[1] - d[0]) * (x - static_cast<float>(k))) * c.inverseLength, 0.f,
                      1.f);
}

glm::vec3 Spline::StoppedDirection(const Segment& s, int segment, float u) const {
    // A zero-length tangent handle stops the curve's parameter at its end; the curve still leaves
    // along its second derivative there (reversed at the far end), else along its chord.
    const glm::vec3 a = u < 0.5f ? s.Acceleration(u) : -s.Acceleration(u);
    if (glm::dot(a, a) > 1e-12f) return glm::normalize(a);
    const glm::vec3 chord = ToVec3(s.b + s.c + s.d);
    if (glm::dot(chord, chord) > 1e-12f) return glm::normalize(chord);
    return glm::normalize(knots_[static_cast<size_t>(segment)].rotation * glm::vec3(0.f, 0.f, 1.f));
}

bool Spline::EvaluateUnready(float t, glm::vec3& position, glm::vec3& tangent,
                             glm::vec3& up) const {
    if (empty()) {
        position = tangent = up = glm::vec3(0.f);
        return false;
    }
    Rebuild();
    return Evaluate(t, position, tangent, up);
}

glm::vec3 Spline::EvaluatePosition(float t) const {
    if (empty()) return glm::vec3(0.f);
    const Cache& c = cache();
    const Place at = Locate(c, t);
    return c.segments[static_cast<size_t>(at.segment)].Position(at.u);
}

glm::vec3 Spline::SquareUp(const glm::vec3& tangent) {
    const glm::vec3 axis = std::abs(tangent.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    return glm::normalize(glm::cross(tangent, axis));
}

bool Spline::FindNearest(const glm::vec3& point, Nearest& out) const {
    if (empty()) return false;
    const Cache& c = cache();
    size_t best = 0;
    float bestD2 = std::numeric_limits<float>::max();
    for (size_t i = 0; i < c.samplePosition.size(); ++i) {
        const glm::vec3 d = c.samplePosition[i] - point;
        const float d2 = glm::dot(d, d);
        if (d2 < bestD2) {
            bestD2 = d2;
            best = i;
        }
    }
    const int segment = static_cast<int>(best / (kSamples + 1));
    const float u = static_cast<float>(best % (kSamples + 1)) / kSamples;
    return Refine(c, point, segment, u, out);
}

bool Spline::FindNearest(const glm::vec3& point, float hintT, Nearest& out) const {
    if (empty()) return false;
    const Cache& c = cache();
    const Place at = Locate(c, hintT, /*searchStart=*/true);
    return Refine(c, point, at.segment, at.u, out);
}

// Newton's method on the squared distance over u, moving into the neighbouring segment when u
// leaves [0, 1]. A step below 1e-3 in u leaves an error of the order of its square, so the search
// stops there and takes the point from the Taylor expansion it already has.
bool Spline::Refine(const Cache& c, const glm::vec3& point, int segment, float u,
                    Nearest& out) const {
    const int segments = c.segmentCount;
    const Lanes target = ToLanes(point);
    Lanes position{};
    bool settled = false;
    int crossed = 0;  // the way the search last crossed a knot
    for (int iteration = 0; iteration < 16 && !settled; ++iteration) {
        const Segment& s = c.segments[static_cast<size_t>(segment)];
        const Lanes b = s.PositionLanesShort(u), b1 = s.VelocityLanes(u),
                    b2 = s.AccelerationLanes(u);
        const Lanes r = b - target;
        const float slope = Dot(r, b1);
        const float speed2 = Dot(b1, b1);
        float curvature = speed2 + Dot(r, b2);
        // Where the point lies beyond the bend's centre of curvature the Newton denominator turns
        // small or negative: take the Gauss-Newton step there, which always goes downhill.
        if (curvature < 0.1f * speed2) curvature = speed2;
        position = b;
        settled = curvature < 1e-20f;  // a segment of one point
        if (settled) break;
        const float du = std::clamp(-slope / curvature, -0.5f, 0.5f);
        float next = u + du;
        int nextSegment = segment;
        // Across a knot into the neighbouring segment, unless the search came from there: the
        // nearest point is then the knot itself (outside a corner).
        const int way = next > 1.f ? 1 : next < 0.f ? -1 : 0;
        if (way != 0 && way != -crossed &&
            (closed_ || (way > 0 ? segment + 1 < segments : segment > 0))) {
            nextSegment = (segment + way + segments) % segments;
            next -= static_cast<float>(way);
            crossed = way;
        } else {
            next = std::clamp(next, 0.f, 1.f);
        }
        if (nextSegment == segment && (std::abs(du) < 1e-3f || next == u)) {
            // Converged, or held at an end or a corner.
            const float step = next - u;
            position = b + (b1 + 0.5f * step * b2) * step;
            settled = true;
        }
        segment = nextSegment;
        u = next;
    }
    if (!settled) position = c.segments[static_cast<size_t>(segment)].PositionLanes(u);
    out.t = ToT(c, segment, u);
    out.position = ToVec3(position);
    out.distance = glm::length(out.position - point);
    return true;
}

}  // namespace engine
