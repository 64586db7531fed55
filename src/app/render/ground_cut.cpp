#include "app/render/ground_cut.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

using Point = glm::dvec2;
using Polygon = std::vector<Point>;

// A point this close to a cutting line lies on it (metres): a cover's edge that runs along a
// triangle's edge (both across a ribbon at one of its sections) leaves no sliver between them.
constexpr double kOnLine = 1e-4;
// A vertex this close to the edge of another piece lies on it, and the edge takes it in.
constexpr double kOnEdge = 2e-4;
// Pieces with less area than this (square metres) are slivers of rounding, dropped.
constexpr double kSliver = 1e-5;
// Side of the squares in which the covers are looked up.
constexpr double kSquare = 16.0;

double Cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double SignedArea(const Polygon& p) {
    double twice = 0.0;
    for (size_t i = 1; i + 1 < p.size(); ++i)
        twice += Cross(p[0], p[i], p[i + 1]);
    return twice * 0.5;
}

bool Before(const Point& a, const Point& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Splits the convex `p` along the line through `a` and `b` into the part on its left (inside a
// counter-clockwise outline that the edge belongs to) and the part on its right.
void Split(const Polygon& p, const Point& a, const Point& b, Polygon& left, Polygon& right) {
    left.clear();
    right.clear();
    const double length = glm::length(b - a);
    auto side = [&](const Point& q) { return Cross(a, b, q) / length; };
    for (size_t i = 0; i < p.size(); ++i) {
        const Point& c = p[i];
        const Point& n = p[(i + 1) % p.size()];
        const double dc = side(c), dn = side(n);
        if (dc >= -kOnLine) left.push_back(c);
        if (dc <= kOnLine) right.push_back(c);
        if ((dc > kOnLine && dn < -kOnLine) || (dc < -kOnLine && dn > kOnLine)) {
            // Worked out from the edge's lesser end, so that the piece across the edge gets the
            // very same point.
            const bool forward = Before(c, n);
            const Point& s = forward ? c : n;
            const Point& e = forward ? n : c;
            const double ds = forward ? dc : dn, de = forward ? dn : dc;
            const Point x = s + (e - s) * (ds / (ds - de));
            left.push_back(x);
            right.push_back(x);
        }
    }
    if (left.size() < 3 || SignedArea(left) < kSliver) left.clear();
    if (right.size() < 3 || SignedArea(right) < kSliver) right.clear();
}

// True when some edge of the counter-clockwise `edges` has all of `other` on or outside it.
bool Separates(const Polygon& edges, const Polygon& other) {
    for (size_t i = 0; i < edges.size(); ++i) {
        const Point& a = edges[i];
        const Point& b = edges[(i + 1) % edges.size()];
        const double length = glm::length(b - a);
        bool outside = true;
        for (const Point& q : other)
            outside = outside && Cross(a, b, q) / length <= kOnLine;
        if (outside) return true;
    }
    return false;
}

// Counter-clockwise, as the cuts take it; empty when it is not convex.
Polygon Outline(const GroundOutline& outline) {
    Polygon p(outline.begin(), outline.end());
    if (SignedArea(p) < 0.0) std::reverse(p.begin(), p.end());
    for (size_t i = 0; i < p.size(); ++i)
        if (Cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) <= 0.0) return {};
    return p;
}

// The convex counter-clockwise `p` moved in by `margin` on every side; empty when that leaves
// nothing.
Polygon Inset(const Polygon& p, double margin) {
    const size_t n = p.size();
    std::vector<Point> along(n), inward(n);
    for (size_t i = 0; i < n; ++i) {
        const Point d = p[(i + 1) % n] - p[i];
        const double length = glm::length(d);
        if (length <= 0.0) return {};
        along[i] = d / length;
        inward[i] = Point(-along[i].y, along[i].x);
    }
    Polygon out(n);
    for (size_t i = 0; i < n; ++i) {
        // Where the moved lines of the edges before and after corner i meet.
        const size_t before = (i + n - 1) % n;
        const Point a = p[i] + inward[before] * margin, b = p[i] + inward[i] * margin;
        const double turn = along[before].x * along[i].y - along[before].y * along[i].x;
        if (std::abs(turn) < 1e-9) {
            out[i] = b;
            continue;
        }
        const Point d = b - a;
        const double t = (d.x * along[i].y - d.y * along[i].x) / turn;
        out[i] = a + along[before] * t;
    }
    // An edge that turned round has been eaten by the margin.
    for (size_t i = 0; i < n; ++i)
        if (glm::dot(out[(i + 1) % n] - out[i], along[i]) <= 0.0) return {};
    return out;
}

int64_t Key(int64_t x, int64_t z) {
    return (x << 32) ^ (z & 0xffffffff);
}

// A ground triangle and what became of it.
struct CutTriangle {
    size_t first = 0;      // its first vertex
    bool flipped = false;  // clockwise in x and z: its pieces are turned back on the way out
    bool whole = true;     // one piece, the triangle itself
    std::vector<Polygon> pieces;
};

// An edge of a ground triangle, by its ends in x and z, the lesser first: the same for both
// triangles that share it.
struct EdgeKey {
    float ax, az, bx, bz;
    static EdgeKey Of(const glm::vec3& a, const glm::vec3& b) {
        const bool forward = a.x < b.x || (a.x == b.x && a.z < b.z);
        const glm::vec3& s = forward ? a : b;
        const glm::vec3& e = forward ? b : a;
        return {s.x, s.z, e.x, e.z};
    }
    bool operator==(const EdgeKey&) const = default;
    struct Hash {
        size_t operator()(const EdgeKey& k) const {
            size_t h = 0;
            for (float f : {k.ax, k.az, k.bx, k.bz})
                h = h * 1000003u ^ std::hash<float>()(f);
            return h;
        }
    };
};

// Whether `q` lies on the edge from `a` to `b` (in x and z), short of its ends unless `ends`.
bool OnEdge(const glm::vec3& a, const glm::vec3& b, const Point& q, bool ends = false) {
    const Point pa(a.x, a.z), pb(b.x, b.z);
    const Point d = pb - pa;
    const double length = glm::length(d);
    if (length <= 0.0 || std::abs(Cross(pa, pb, q)) / length >= kOnEdge) return false;
    const double s = glm::dot(q - pa, d) / length;
    return ends ? s > -kOnEdge && s < length + kOnEdge : s > kOnEdge && s < length - kOnEdge;
}

bool IsGround(const MeshVertex* v) {
    for (int i = 0; i < 3; ++i)
        if (v[i].normal.y < 0.999f || v[i].position.y > GroundCuts::kGroundTop) return false;
    return true;
}

}  // namespace

void GroundCuts::AddCover(const GroundOutline& outline, float margin, float low, float high,
                          uint64_t tag) {
    const Polygon convex = Outline(outline);
    if (convex.size() < 3) return;
    Cover cover;
    cover.outline = Inset(convex, margin);
    if (cover.outline.size() < 3 || SignedArea(cover.outline) < kSmallestCover) return;
    cover.bottom = low;
    cover.top = high;
    cover.tag = tag;
    cover.low = cover.high = cover.outline.front();
    for (const Point& p : cover.outline) {
        cover.low = glm::min(cover.low, p);
        cover.high = glm::max(cover.high, p);
    }
    const auto index = static_cast<uint32_t>(covers_.size());
    for (auto x = static_cast<int64_t>(std::floor(cover.low.x / kSquare));
         x <= static_cast<int64_t>(std::floor(cover.high.x / kSquare)); ++x) {
        for (auto z = static_cast<int64_t>(std::floor(cover.low.y / kSquare));
             z <= static_cast<int64_t>(std::floor(cover.high.y / kSquare)); ++z)
            grid_[Key(x, z)].push_back(index);
    }
    covers_.push_back(std::move(cover));
}

void GroundCuts::Near(const glm::dvec2& low, const glm::dvec2& high,
                      std::vector<uint32_t>& out) const {
    out.clear();
    for (auto x = static_cast<int64_t>(std::floor(low.x / kSquare));
         x <= static_cast<int64_t>(std::floor(high.x / kSquare)); ++x) {
        for (auto z = static_cast<int64_t>(std::floor(low.y / kSquare));
             z <= static_cast<int64_t>(std::floor(high.y / kSquare)); ++z) {
            const auto it = grid_.find(Key(x, z));
            if (it != grid_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        }
    }
    // Each once, in the order they came: every triangle takes its cuts in the same order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void GroundCuts::TagsNear(const glm::vec2& low, const glm::vec2& high,
                          std::vector<uint64_t>& out) const {
    out.clear();
    if (covers_.empty()) return;
    const Point from(low), to(high);
    std::vector<uint32_t> near;
    Near(from, to, near);
    for (uint32_t i : near) {
        const Cover& c = covers_[i];
        if (c.high.x < from.x || c.low.x > to.x || c.high.y < from.y || c.low.y > to.y) continue;
        out.push_back(c.tag);
    }
}

void GroundCuts::Cut(std::vector<MeshVertex>& triangles) const {
    if (covers_.empty()) return;
    std::vector<CutTriangle> cuts;
    std::vector<uint32_t> near;
    std::vector<Polygon> next;
    Polygon in, out;
    // The new vertices along each edge of a triangle that was cut, which the triangle across
    // that edge must take in too.
    std::unordered_map<EdgeKey, std::vector<Point>, EdgeKey::Hash> alongEdges;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const MeshVertex* v = &triangles[t];
        if (!IsGround(v)) continue;
        Polygon triangle = {{v[0].position.x, v[0].position.z},
                            {v[1].position.x, v[1].position.z},
                            {v[2].position.x, v[2].position.z}};
        const double area = SignedArea(triangle);
        if (std::abs(area) < kSliver) continue;
        CutTriangle cut;
        cut.first = t;
        cut.flipped = area < 0.0;
        if (cut.flipped) std::reverse(triangle.begin(), triangle.end());
        const Point low = glm::min(glm::min(triangle[0], triangle[1]), triangle[2]);
        const Point high = glm::max(glm::max(triangle[0], triangle[1]), triangle[2]);
        const float bottom = std::min({v[0].position.y, v[1].position.y, v[2].position.y});
        const float top = std::max({v[0].position.y, v[1].position.y, v[2].position.y});
        cut.pieces.push_back(triangle);
        Near(low, high, near);
        for (uint32_t i : near) {
            const Cover& c = covers_[i];
            if (cut.pieces.empty()) break;
            if (bottom < c.bottom || top > c.top || c.high.x < low.x || c.low.x > high.x ||
                c.high.y < low.y || c.low.y > high.y)
                continue;
            // What is left of each piece outside the cover: the parts outside each of its
            // edges in turn.
            next.clear();
            for (Polygon& piece : cut.pieces) {
                if (Separates(c.outline, piece) || Separates(piece, c.outline)) {
                    next.push_back(std::move(piece));
                    continue;
                }
                cut.whole = false;
                for (size_t e = 0; e < c.outline.size() && !piece.empty(); ++e) {
                    Split(piece, c.outline[e], c.outline[(e + 1) % c.outline.size()], in, out);
                    if (!out.empty()) next.push_back(out);
                    piece.swap(in);
                }
            }
            cut.pieces.swap(next);
        }
        if (!cut.whole) {
            for (const Polygon& piece : cut.pieces) {
                for (const Point& q : piece) {
                    for (int e = 0; e < 3; ++e) {
                        if (!OnEdge(v[e].position, v[(e + 1) % 3].position, q)) continue;
                        alongEdges[EdgeKey::Of(v[e].position, v[(e + 1) % 3].position)].push_back(
                            q);
                        break;
                    }
                }
            }
        }
        cuts.push_back(std::move(cut));
    }

    // Every edge takes in the vertices of other pieces that lie along it (of its own triangle,
    // and of the triangle across when it lies along their common edge): the pieces then meet
    // vertex to vertex, and no pixel falls between them.
    std::vector<std::pair<double, Point>> along;
    std::vector<Point> own;
    Polygon filled;
    auto fillIn = [&](const MeshVertex* v, const Polygon& outline) {
        filled.clear();
        for (size_t i = 0; i < outline.size(); ++i) {
            const Point& a = outline[i];
            const Point& b = outline[(i + 1) % outline.size()];
            const Point d = b - a;
            const double length = glm::length(d);
            const Point low = glm::min(a, b) - kOnEdge, high = glm::max(a, b) + kOnEdge;
            along.clear();
            auto takeIn = [&](const Point& q) {
                if (q.x < low.x || q.y < low.y || q.x > high.x || q.y > high.y) return;
                const double s = glm::dot(q - a, d) / length;
                if (s <= kOnEdge || s >= length - kOnEdge) return;
                if (std::abs(Cross(a, b, q)) / length >= kOnEdge) return;
                along.emplace_back(s, q);
            };
            for (const Point& q : own)
                takeIn(q);
            for (int e = 0; e < 3; ++e) {
                const glm::vec3 &ea = v[e].position, &eb = v[(e + 1) % 3].position;
                if (!OnEdge(ea, eb, a, true) || !OnEdge(ea, eb, b, true)) continue;
                const auto it = alongEdges.find(EdgeKey::Of(ea, eb));
                if (it != alongEdges.end())
                    for (const Point& q : it->second)
                        takeIn(q);
            }
            std::sort(along.begin(), along.end(),
                      [](const auto& l, const auto& r) { return l.first < r.first; });
            filled.push_back(a);
            for (const auto& [s, q] : along)
                if (glm::length(q - filled.back()) >= kOnEdge) filled.push_back(q);
        }
    };

    std::vector<MeshVertex> result;
    result.reserve(triangles.size());
    size_t kept = 0;
    for (const CutTriangle& cut : cuts) {
        // The triangles before this one that are not ground, as they were.
        result.insert(result.end(), triangles.begin() + static_cast<std::ptrdiff_t>(kept),
                      triangles.begin() + static_cast<std::ptrdiff_t>(cut.first));
        kept = cut.first + 3;
        const MeshVertex* v = &triangles[cut.first];
        if (cut.whole && alongEdges.empty()) {
            result.insert(result.end(), v, v + 3);
            continue;
        }
        own.clear();
        if (!cut.whole) {
            for (const Polygon& piece : cut.pieces)
                own.insert(own.end(), piece.begin(), piece.end());
            std::sort(own.begin(), own.end(), Before);
            own.erase(std::unique(own.begin(), own.end()), own.end());
        }
        const Point p0(v[0].position.x, v[0].position.z), p1(v[1].position.x, v[1].position.z),
            p2(v[2].position.x, v[2].position.z);
        const double whole = Cross(p0, p1, p2);
        // The triangle's vertex at `q`, its height, normal and colour taken across it.
        auto vertex = [&](const Point& q) {
            const auto w0 = static_cast<float>(Cross(q, p1, p2) / whole),
                       w1 = static_cast<float>(Cross(p0, q, p2) / whole),
                       w2 = static_cast<float>(Cross(p0, p1, q) / whole);
            MeshVertex m;
            m.position =
                glm::vec3(static_cast<float>(q.x),
                          v[0].position.y * w0 + v[1].position.y * w1 + v[2].position.y * w2,
                          static_cast<float>(q.y));
            // Flat ground of one colour (all of it, as the mesh builder makes it) keeps them
            // exactly.
            m.normal = v[0].normal == v[1].normal && v[1].normal == v[2].normal
                           ? v[0].normal
                           : v[0].normal * w0 + v[1].normal * w1 + v[2].normal * w2;
            m.color = v[0].color == v[1].color && v[1].color == v[2].color
                          ? v[0].color
                          : v[0].color * w0 + v[1].color * w1 + v[2].color * w2;
            return m;
        };
        auto emit = [&](const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
            const Point pa(a.position.x, a.position.z), pb(b.position.x, b.position.z),
                pc(c.position.x, c.position.z);
            if (std::abs(Cross(pa, pb, pc)) < kSliver) return;  // a fan's flat corner
            result.push_back(a);
            result.push_back(cut.flipped ? c : b);
            result.push_back(cut.flipped ? b : c);
        };
        for (const Polygon& piece : cut.pieces) {
            fillIn(v, piece);
            if (cut.whole && filled.size() == 3) {
                result.insert(result.end(), v, v + 3);
            } else if (filled.size() == piece.size()) {
                // A convex piece with no vertex along its edges: a fan from a corner.
                const MeshVertex apex = vertex(filled[0]);
                for (size_t i = 1; i + 1 < filled.size(); ++i)
                    emit(apex, vertex(filled[i]), vertex(filled[i + 1]));
            } else {
                // Vertices along the edges: a fan from the middle, so that every one of them
                // ends an edge.
                Point middle(0.0);
                for (const Point& q : filled)
                    middle += q;
                const MeshVertex centre = vertex(middle / static_cast<double>(filled.size()));
                for (size_t i = 0; i < filled.size(); ++i)
                    emit(centre, vertex(filled[i]), vertex(filled[(i + 1) % filled.size()]));
            }
        }
    }
    result.insert(result.end(), triangles.begin() + static_cast<std::ptrdiff_t>(kept),
                  triangles.end());
    triangles.swap(result);
}

}  // namespace app
