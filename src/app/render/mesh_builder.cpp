#include "app/render/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/transform.h"

namespace app::mesh_builder {
namespace {

using Shape = engine::MeshRenderer::Shape;

struct LocalVertex {
    glm::vec3 position;
    glm::vec3 normal;
};
using LocalMesh = std::vector<LocalVertex>;

// A flat face of a unit shape: centred at `centre`, spanned by the half-axes `u` and `v`.
struct Face {
    glm::vec3 centre, u, v, normal;
};

std::vector<Face> BoxFaces() {
    std::vector<Face> faces;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.f, 1.f}) {
            glm::vec3 n(0.f);
            n[axis] = sign;
            glm::vec3 u(0.f), v(0.f);
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            faces.push_back({n * 0.5f, u, v, n});
        }
    }
    return faces;
}

constexpr int kRoundSegments = 20;

LocalMesh UnitCylinder() {
    LocalMesh m;
    const float step = glm::two_pi<float>() / kRoundSegments;
    for (int i = 0; i < kRoundSegments; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        const glm::vec3 r0(std::cos(a0) * 0.5f, 0.f, std::sin(a0) * 0.5f);
        const glm::vec3 r1(std::cos(a1) * 0.5f, 0.f, std::sin(a1) * 0.5f);
        const glm::vec3 up(0.f, 0.5f, 0.f);
        const glm::vec3 n0 = r0 * 2.f, n1 = r1 * 2.f;
        // The side, with smooth normals.
        for (const LocalVertex& v :
             {LocalVertex{r0 - up, n0}, LocalVertex{r1 - up, n1}, LocalVertex{r1 + up, n1},
              LocalVertex{r0 - up, n0}, LocalVertex{r1 + up, n1}, LocalVertex{r0 + up, n0}}) {
            m.push_back(v);
        }
        // The caps.
        for (float sign : {-1.f, 1.f}) {
            const glm::vec3 n(0.f, sign, 0.f);
            m.push_back({up * sign, n});
            m.push_back({r0 + up * sign, n});
            m.push_back({r1 + up * sign, n});
        }
    }
    return m;
}

LocalMesh UnitSphere() {
    LocalMesh m;
    const int rings = kRoundSegments / 2;
    auto at = [&](int ring, int seg) {
        const float theta = glm::pi<float>() * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi =
            glm::two_pi<float>() * static_cast<float>(seg) / static_cast<float>(kRoundSegments);
        const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                          std::sin(theta) * std::sin(phi));
        return LocalVertex{n * 0.5f, n};
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < kRoundSegments; ++s) {
            const LocalVertex a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1),
                              d = at(r + 1, s);
            for (const LocalVertex& v : {a, b, c, a, c, d})
                m.push_back(v);
        }
    }
    return m;
}

const LocalMesh& Unit(Shape shape) {
    static const LocalMesh cylinder = UnitCylinder(), sphere = UnitSphere(), none;
    return shape == Shape::Cylinder ? cylinder : shape == Shape::Sphere ? sphere : none;
}

glm::vec3 SafeNormalize(const glm::vec3& v) {
    const float len = glm::length(v);
    return len > 1e-12f ? v / len : glm::vec3(0.f, 1.f, 0.f);
}

// Turns the triangles from `first` on to face where their normals point (counter-clockwise seen
// from that side), whatever order their maker gave or a mirroring scale made, so that the
// renderer can cull back faces.
void FaceAlongNormals(std::vector<MeshVertex>& out, size_t first) {
    for (size_t i = first; i + 2 < out.size(); i += 3) {
        const glm::vec3 facing = glm::cross(out[i + 1].position - out[i].position,
                                            out[i + 2].position - out[i].position);
        if (glm::dot(facing, out[i].normal + out[i + 1].normal + out[i + 2].normal) < 0.f)
            std::swap(out[i + 1], out[i + 2]);
    }
}

engine::RibbonPoint LerpPoint(const engine::RibbonPoint& a, const engine::RibbonPoint& b, float t) {
    engine::RibbonPoint p;
    p.position = glm::mix(a.position, b.position, t);
    p.right = SafeNormalize(glm::mix(a.right, b.right, t));
    p.up = SafeNormalize(glm::mix(a.up, b.up, t));
    p.distance = a.distance + (b.distance - a.distance) * t;
    return p;
}

// How far a drawn ribbon strays at most between kept cross-sections (a few millimetres: well
// under the lift of its paint).
constexpr float kRibbonTolerance = 0.005f;
// The ground that a ribbon hides is taken in stretches this long at most, straying by this much
// from its path (the cover is inset by more than that).
constexpr float kCoverTolerance = 0.1f;
constexpr float kLongestCover = 64.f;

// The cross-sections of a ribbon `half` wide that keep its straight stretches within `tolerance`
// of its path, one at least every `longest`: far-off strips of many thin triangles cost a
// software renderer much more than their pixels.
std::vector<engine::RibbonPoint> KeptSections(const std::vector<engine::RibbonPoint>& points,
                                              float half, float tolerance, float longest) {
    std::vector<engine::RibbonPoint> kept;
    if (points.empty()) return kept;
    kept.push_back(points.front());
    auto strays = [&](const engine::RibbonPoint& a, const engine::RibbonPoint& b,
                      const engine::RibbonPoint& m) {
        const float span = b.distance - a.distance;
        const engine::RibbonPoint p =
            LerpPoint(a, b, span > 0.f ? (m.distance - a.distance) / span : 0.f);
        for (float side : {-1.f, 0.f, 1.f}) {
            const glm::vec3 at = m.position + m.right * (side * half);
            const glm::vec3 guess = p.position + p.right * (side * half);
            if (glm::length(at - guess) > tolerance) return true;
        }
        return glm::length(m.up - p.up) > tolerance;
    };
    size_t from = 0;
    for (size_t next = 1; next < points.size(); ++next) {
        // Can the stretch from the last kept section reach one further?
        const size_t to = next + 1;
        bool fits = to < points.size() && points[to].distance - points[from].distance <= longest;
        for (size_t m = from + 1; fits && m < to; ++m)
            fits = !strays(points[from], points[to], points[m]);
        if (!fits) {
            kept.push_back(points[next]);
            from = next;
        }
    }
    return kept;
}

// One strip of a ribbon: across [offset - half, offset + half] from the centre line, lifted by
// `lift`, over the stretches of distance that `dash` leaves painted (every other `dash` length,
// starting painted; the whole length when dash is 0).
void Strip(std::vector<MeshVertex>& out, const std::vector<engine::RibbonPoint>& points,
           float offset, float half, float lift, const glm::vec4& color, float dash) {
    auto edge = [&](const engine::RibbonPoint& p, float side) {
        return p.position + p.right * (offset + side * half) + p.up * lift;
    };
    auto quad = [&](const engine::RibbonPoint& a, const engine::RibbonPoint& b) {
        const glm::vec3 a0 = edge(a, -1.f), a1 = edge(a, 1.f), b0 = edge(b, -1.f),
                        b1 = edge(b, 1.f);
        for (const auto& [p, n] :
             {std::pair{a0, a.up}, {a1, a.up}, {b1, b.up}, {a0, a.up}, {b1, b.up}, {b0, b.up}}) {
            out.push_back({p, n, color});
        }
    };
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const engine::RibbonPoint& a = points[i];
        const engine::RibbonPoint& b = points[i + 1];
        const float d0 = a.distance, d1 = b.distance;
        if (d1 <= d0) continue;
        if (dash <= 0.f) {
            quad(a, b);
            continue;
        }
        // The painted stretches [2k dash, (2k+1) dash) that overlap this segment.
        for (float start = std::floor(d0 / (2.f * dash)) * 2.f * dash; start < d1;
             start += 2.f * dash) {
            const float s = std::max(start, d0), e = std::min(start + dash, d1);
            if (e <= s) continue;
            quad(LerpPoint(a, b, (s - d0) / (d1 - d0)), LerpPoint(a, b, (e - d0) / (d1 - d0)));
        }
    }
}

}  // namespace

void AppendShape(std::vector<MeshVertex>& out, Shape shape, const glm::mat4& model,
                 const glm::vec3& size, const glm::vec4& color) {
    const size_t first = out.size();
    const glm::mat4 m = glm::scale(model, size);
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    if (shape == Shape::Box || shape == Shape::Plane) {
        static const std::vector<Face> box = BoxFaces();
        static const std::vector<Face> plane = {
            {{0.f, 0.f, 0.f}, {0.f, 0.f, 0.5f}, {0.5f, 0.f, 0.f}, {0.f, 1.f, 0.f}}};
        for (const Face& f : shape == Shape::Box ? box : plane) {
            const glm::vec3 n = SafeNormalize(normalMatrix * f.normal);
            // Cells no wider than kLongestEdge in the world, each a quad of two triangles.
            auto cells = [&](const glm::vec3& half) {
                const float world = 2.f * glm::length(glm::vec3(m * glm::vec4(half, 0.f)));
                return std::clamp(static_cast<int>(std::ceil(world / kLongestEdge)), 1, 256);
            };
            const int nu = cells(f.u), nv = cells(f.v);
            auto at = [&](int i, int j) {
                const glm::vec3 local =
                    f.centre + f.u * (2.f * static_cast<float>(i) / static_cast<float>(nu) - 1.f) +
                    f.v * (2.f * static_cast<float>(j) / static_cast<float>(nv) - 1.f);
                return glm::vec3(m * glm::vec4(local, 1.f));
            };
            for (int i = 0; i < nu; ++i) {
                for (int j = 0; j < nv; ++j) {
                    const glm::vec3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1),
                                    d = at(i, j + 1);
                    for (const glm::vec3& p : {a, b, c, a, c, d})
                        out.push_back({p, n, color});
                }
            }
        }
    } else {
        for (const LocalVertex& v : Unit(shape)) {
            out.push_back({glm::vec3(m * glm::vec4(v.position, 1.f)),
                           SafeNormalize(normalMatrix * v.normal), color});
        }
    }
    FaceAlongNormals(out, first);
}

void AppendRibbon(std::vector<MeshVertex>& out, const std::vector<engine::RibbonPoint>& all,
                  const engine::MeshRenderer& r, float coveredHalf) {
    const size_t first = out.size();
    const float half = r.width * 0.5f;
    const std::vector<engine::RibbonPoint> points =
        KeptSections(all, half, kRibbonTolerance, kLongestEdge);
    coveredHalf = std::max(coveredHalf, 0.f);
    if (coveredHalf <= 0.f) {
        Strip(out, points, 0.f, half, 0.f, r.color, 0.f);
    } else if (coveredHalf < half) {
        for (float side : {-1.f, 1.f}) {
            Strip(out, points, side * (half + coveredHalf) * 0.5f, (half - coveredHalf) * 0.5f, 0.f,
                  r.color, 0.f);
        }
    }
    const float markHalf = std::min(r.markingWidth * 0.5f, half);
    if (r.edgeMarkingColor.a > 0.f && half - markHalf * 2.f > coveredHalf) {
        // Inset by one line width, as painted roads leave a kerb strip.
        const float inset = half - markHalf * 3.f;
        for (float side : {-1.f, 1.f})
            Strip(out, points, side * inset, markHalf, kMarkingLift, r.edgeMarkingColor, 0.f);
    }
    if (r.centerMarkingColor.a > 0.f && markHalf > coveredHalf) {
        Strip(out, points, 0.f, markHalf, kMarkingLift, r.centerMarkingColor,
              std::max(r.centerDashLength, 0.f));
    }
    FaceAlongNormals(out, first);
}

void AppendMesh(std::vector<MeshVertex>& out, const engine::MeshRenderer& mesh,
                std::vector<engine::RibbonPoint>& scratch, float coveredHalf) {
    if (mesh.shape == Shape::Ribbon) {
        if (mesh.BuildRibbon(scratch)) AppendRibbon(out, scratch, mesh, coveredHalf);
    } else {
        AppendShape(out, mesh.shape, mesh.transform().localToWorldMatrix(), mesh.size, mesh.color);
    }
}

std::vector<std::vector<glm::vec2>> RibbonCover(const std::vector<engine::RibbonPoint>& all,
                                                float width, float inset) {
    std::vector<std::vector<glm::vec2>> out;
    const float half = width * 0.5f;
    const float reach = half - inset - kCoverTolerance;
    if (reach <= 0.f) return out;
    const std::vector<engine::RibbonPoint> points =
        KeptSections(all, half, kCoverTolerance, kLongestCover);
    auto at = [&](const engine::RibbonPoint& p, float side) {
        const glm::vec3 q = p.position + p.right * (side * reach);
        return glm::vec2(q.x, q.z);
    };
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const engine::RibbonPoint &a = points[i], &b = points[i + 1];
        out.push_back({at(a, -1.f), at(a, 1.f), at(b, 1.f), at(b, -1.f)});
    }
    return out;
}

void AppendSprite(std::vector<SpriteVertex>& out, const glm::vec3& c, const glm::vec3& u,
                  const glm::vec3& v, const glm::vec4& color) {
    const SpriteVertex a{c - u - v, {-1.f, -1.f}, color}, b{c + u - v, {1.f, -1.f}, color},
        d{c + u + v, {1.f, 1.f}, color}, e{c - u + v, {-1.f, 1.f}, color};
    for (const SpriteVertex& s : {a, b, d, a, d, e})
        out.push_back(s);
}

}  // namespace app::mesh_builder
