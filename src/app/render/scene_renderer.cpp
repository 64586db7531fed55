#include "app/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "app/render/ground_cut.h"
#include "engine/effects/effects_system.h"
#include "engine/effects/particle_effect.h"
#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/spline/spline_animator.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace app {
namespace {

// Lit and fogged per vertex (the shapes are flat-faced, or smooth and small, and long faces are
// cut into short cells, so this matches per-pixel work): a software renderer then pays for each
// pixel no more than one interpolated colour.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 vColor;
void main() {
    float diffuse = max(dot(normalize(aNormal), -uLightDirection), 0.0);
    vec3 lit = aColor.rgb * (uAmbient + uLightColor * diffuse);
    float fog = exp(-uFogDensity * length(aPosition - uEye));
    vColor = vec4(mix(uFogColor, lit, fog), aColor.a);
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The ground shadows of the city: flat sprites fogged per vertex (they are small).
const char* kFlatVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 vColor;
void main() {
    float fog = exp(-uFogDensity * length(aPosition - uEye));
    vColor = vec4(mix(uFogColor, aColor.rgb, fog), aColor.a);
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kColorFragment = R"(
in vec4 vColor;
out vec4 oColor;
void main() {
    oColor = vColor;
}
)";

// Sprites (particles, blob shadows) are small: fogged per vertex.
const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    float fog = exp(-uFogDensity * length(aPosition - uEye));
    vColor = vec4(mix(uFogColor, aColor.rgb, fog), aColor.a);
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// A soft disc: full inside, fading over its outer half, nothing (blended away) outside it.
const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
    float r = dot(vUv, vUv);
    oColor = vec4(vColor.rgb, vColor.a * clamp((1.0 - r) * 2.0, 0.0, 1.0));
}
)";

// The sky: a screen area whose pixels look up their view ray, from the fog colour at
// the horizon (where the fogged ground meets it) to the zenith colour overhead, over the part of
// the screen above the horizon. The ray's ends on the near and far planes are linear across the
// screen, so its corners work them out.
const char* kSkyVertex = R"(
layout(location = 0) in vec2 aPosition;
uniform mat4 uInverseViewProjection;
out vec4 vNear;
out vec4 vFar;
void main() {
    vNear = uInverseViewProjection * vec4(aPosition, -1.0, 1.0);
    vFar = uInverseViewProjection * vec4(aPosition, 1.0, 1.0);
    gl_Position = vec4(aPosition, 0.9999, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec4 vNear;
in vec4 vFar;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 oColor;
void main() {
    vec3 ray = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
    float up = clamp(ray.y, 0.0, 1.0);
    oColor = vec4(mix(uHorizon, uZenith, pow(up, 0.6)), 1.0);
}
)";

// Overhead the sky is this much deeper than the camera's clear (and fog) colour.
constexpr glm::vec3 kZenithScale{0.55f, 0.72f, 0.95f};
// Frames a mesh must keep still before it joins the still buffer, and the fewest frames between
// two builds of it that only add meshes.
constexpr int kStillAfterFrames = 30;
constexpr int kStillRebuildPause = 60;
// The still buffer is cut into squares of the ground this wide, drawn only when in view.
constexpr float kCellSize = 32.f;
// A ribbon under an opaque one on the same path is drawn only where it shows: outside the upper
// one's width less this margin, which keeps the lower one seen past the upper one's raised edge
// from any slant the camera takes.
constexpr float kCoverMargin = 0.3f;
// Still boxes at least this tall cast a ground shadow (bodies of buildings, posts, trunks; not
// windows or paint), laid this high: over the road, under the painted markings.
constexpr float kCasterMinHeight = 2.f;
constexpr float kGroundShadowHeight = 0.09f;
constexpr glm::vec4 kGroundShadowColor{0.05f, 0.07f, 0.15f, 0.32f};
// A layer of ground hides the ground under it by no more than this, and lies at least this much
// above it: what a step of ground seen past its edge from far off and low down shows beneath it
// must be there.
constexpr float kCoverDepth = 0.15f;
constexpr float kCoverGap = 0.001f;

struct LightSetup {
    glm::vec3 direction = glm::normalize(glm::vec3(0.3f, -1.f, 0.5f));
    glm::vec3 color{1.f, 0.96f, 0.88f};
    glm::vec3 ambient{0.45f, 0.5f, 0.6f};
};

// Makes `program` current with the view and fog uniforms that every scene program shares.
void UseFogged(const GlProgram& program, const glm::mat4& viewProjection, const glm::vec3& eye,
               const glm::vec3& fogColor, float fogDensity) {
    glUseProgram(program.id());
    glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform3fv(program.Uniform("uEye"), 1, glm::value_ptr(eye));
    glUniform3fv(program.Uniform("uFogColor"), 1, glm::value_ptr(fogColor));
    glUniform1f(program.Uniform("uFogDensity"), fogDensity);
}

LightSetup LightOf(const engine::RenderSystem& render) {
    LightSetup s;
    if (!render.lights().empty()) {
        const engine::Light& light = *render.lights().front();
        s.direction = light.direction();
        s.color = glm::vec3(light.color) * light.intensity;
        s.ambient = glm::vec3(light.ambientColor);
    }
    return s;
}

constexpr glm::vec4 kShadowColor{0.f, 0.f, 0.f, 0.45f};
constexpr float kShadowLift = 0.1f;  // above the road, under its painted markings
constexpr float kShadowMargin = 1.15f;

}  // namespace

bool SceneRenderer::Init() {
    return lit_.Build("lit", kLitVertex, kColorFragment) &&
           flat_.Build("flat", kFlatVertex, kColorFragment) &&
           sprite_.Build("sprite", kSpriteVertex, kSpriteFragment) &&
           sky_.Build("sky", kSkyVertex, kSkyFragment);
}

bool SceneRenderer::CastsBlobShadow(const engine::GameObject& object) {
    const auto* animator = object.GetComponent<engine::SplineAnimator>();
    return animator && animator->isActiveAndEnabled();
}

void SceneRenderer::AppendMesh(std::vector<MeshVertex>& out, const engine::MeshRenderer& mesh,
                               const std::vector<const engine::MeshRenderer*>& over) {
    if (mesh.shape == engine::MeshRenderer::Shape::Ribbon) {
        if (mesh.BuildRibbon(ribbon_))
            mesh_builder::AppendRibbon(out, ribbon_, mesh, CoveredHalf(mesh, over));
    } else {
        mesh_builder::AppendShape(out, mesh.shape, mesh.transform().localToWorldMatrix(), mesh.size,
                                  mesh.color);
    }
}

namespace {

// Solid shapes first, then the road and lane ribbons, then the ground planes: what lies on top is
// drawn before what it hides, so the depth test spares the shading of hidden ground.
int Layer(const engine::MeshRenderer& mesh) {
    using Shape = engine::MeshRenderer::Shape;
    return mesh.shape == Shape::Plane ? 2 : mesh.shape == Shape::Ribbon ? 1 : 0;
}

const engine::GameObject* Rider(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent())
        if (o->GetComponent<engine::SplineAnimator>()) return o;
    return nullptr;
}

// Half the extent, along each world axis, of the box of `size` that `model` places.
glm::vec3 BoxReach(const glm::mat4& model, const glm::vec3& size) {
    return (glm::abs(glm::vec3(model[0])) * size.x + glm::abs(glm::vec3(model[1])) * size.y +
            glm::abs(glm::vec3(model[2])) * size.z) *
           0.5f;
}

// The outline of a box's shadow on the ground plane: its corners moved along the light down to
// `height`, wrapped in their convex hull, as a fan of flat sprite triangles.
void AppendGroundShadow(std::vector<SpriteVertex>& out, const glm::mat4& model,
                        const glm::vec3& size, const glm::vec3& light) {
    if (light.y > -0.05f) return;  // a sun at the horizon casts nothing useful
    std::vector<glm::vec2> points;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 c((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                          (corner & 4) ? 0.5f : -0.5f);
        const glm::vec3 p(model * glm::vec4(c * size, 1.f));
        const float along = (p.y - kGroundShadowHeight) / -light.y;
        const glm::vec3 g = p + light * std::max(along, 0.f);
        points.emplace_back(g.x, g.z);
    }
    std::sort(points.begin(), points.end(), [](const glm::vec2& a, const glm::vec2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    auto cross = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::vec2> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const size_t start = hull.size();
        for (const glm::vec2& p : points) {
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0)
                hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back();
        std::reverse(points.begin(), points.end());
    }
    for (size_t i = 1; i + 1 < hull.size(); ++i) {
        for (const glm::vec2& p : {hull[0], hull[i], hull[i + 1]})
            out.push_back({{p.x, kGroundShadowHeight, p.y}, {0.f, 0.f}, kGroundShadowColor});
    }
}

}  // namespace

float SceneRenderer::CoveredHalf(const engine::MeshRenderer& ribbon,
                                 const std::vector<const engine::MeshRenderer*>& over) {
    float covered = 0.f;
    for (const engine::MeshRenderer* other : over) {
        if (other->spline.get() == ribbon.spline.get() && other->elevation > ribbon.elevation &&
            other->color.a >= 1.f)
            covered = std::max(covered, other->width * 0.5f - kCoverMargin);
    }
    return covered;
}

void SceneRenderer::CollectMeshes(engine::World& world, const glm::vec3& lightDirection,
                                  const Frustum& frustum) {
    const auto& meshes = world.GetSystem<engine::RenderSystem>().meshes();
    // Which meshes have kept still, which moved, and whether the still buffer still holds what
    // it should.
    ++frame_;
    moving_.clear();
    bool stillStale = false, stillGrows = false;
    for (const engine::MeshRenderer* mesh : meshes) {
        const glm::mat4& matrix = mesh->transform().localToWorldMatrix();
        const void* spline = mesh->spline.get();
        const int shape = static_cast<int>(mesh->shape);
        auto [known, fresh] = tracked_.try_emplace(mesh);
        Tracked& t = known->second;
        if (!fresh && t.id != mesh->id()) {
            // Another mesh where a destroyed one was.
            stillStale = stillStale || t.inStill;
            t = Tracked{};
            fresh = true;
        }
        if (fresh) {
            t.id = mesh->id();
            t.rider = Rider(mesh->gameObject());
        }
        if (!fresh && t.matrix == matrix && t.color == mesh->color && t.size == mesh->size &&
            t.shape == shape && t.spline == spline) {
            ++t.stillFrames;
        } else {
            stillStale = stillStale || t.inStill;
            t.matrix = matrix;
            t.color = mesh->color;
            t.size = mesh->size;
            t.shape = shape;
            t.spline = spline;
            t.stillFrames = 0;
            t.inStill = false;
        }
        t.seen = frame_;
        if (!t.inStill) {
            if (!t.rider && t.stillFrames >= kStillAfterFrames) stillGrows = true;
            moving_.push_back({mesh, &t});
        }
    }
    // A still mesh that was switched off or destroyed is no longer in the list.
    if (tracked_.size() > meshes.size()) {
        for (auto it = tracked_.begin(); it != tracked_.end();) {
            if (it->second.seen == frame_) {
                ++it;
                continue;
            }
            stillStale = stillStale || it->second.inStill;
            it = tracked_.erase(it);
        }
    }
    ++framesSinceStillBuild_;
    if (stillStale || (stillGrows && framesSinceStillBuild_ >= kStillRebuildPause)) {
        BuildStill(meshes, lightDirection);
        std::erase_if(moving_, [](const Moving& m) { return m.tracked->inStill; });
    }

    // What moves is built only where the camera sees it; the still buffer's squares are culled
    // as they are drawn.
    for (int pass = 0; pass < kLayers; ++pass) {
        for (const Moving& m : moving_) {
            if (Layer(*m.mesh) != pass) continue;
            if (m.mesh->shape != engine::MeshRenderer::Shape::Ribbon) {
                const glm::vec3 centre(m.tracked->matrix[3]);
                const glm::vec3 reach = BoxReach(m.tracked->matrix, m.mesh->size);
                if (!frustum.Sees(centre - reach, centre + reach)) continue;
            }
            AppendMesh(litVertices_, *m.mesh, {});
        }
    }
}

void SceneRenderer::AddGroundCover(GroundCuts& ground, const engine::MeshRenderer& mesh) {
    // Opaque ground: a ribbon or an upright plane no higher than the ground's top hides the
    // ground a little under it, up to its edges less the margin that lets its edge be seen
    // past from any slant.
    if (mesh.color.a < 1.f) return;
    if (mesh.shape == engine::MeshRenderer::Shape::Ribbon) {
        if (!mesh.BuildRibbon(ribbon_)) return;
        float low = 1e30f, high = -1e30f;
        for (const engine::RibbonPoint& p : ribbon_) {
            low = std::min(low, p.position.y);
            high = std::max(high, p.position.y);
        }
        if (high > GroundCuts::kGroundTop) return;
        for (const GroundOutline& quad :
             mesh_builder::RibbonCover(ribbon_, mesh.width, kCoverMargin))
            ground.AddCover(quad, 0.f, low - kCoverDepth, low - kCoverGap);
    } else if (mesh.shape == engine::MeshRenderer::Shape::Plane) {
        const glm::mat4& m = mesh.transform().localToWorldMatrix();
        const float y = m[3].y;
        if (y > GroundCuts::kGroundTop || glm::normalize(glm::vec3(m[1])).y < 0.999f) return;
        GroundOutline outline;
        for (const glm::vec2 c : {glm::vec2(-0.5f, -0.5f), glm::vec2(0.5f, -0.5f),
                                  glm::vec2(0.5f, 0.5f), glm::vec2(-0.5f, 0.5f)}) {
            const glm::vec3 p(m * glm::vec4(glm::vec3(c.x, 0.f, c.y) * mesh.size, 1.f));
            outline.emplace_back(p.x, p.z);
        }
        ground.AddCover(outline, kCoverMargin, y - kCoverDepth, y - kCoverGap);
    }
}

void SceneRenderer::BuildStill(const std::vector<engine::MeshRenderer*>& meshes,
                               const glm::vec3& lightDirection) {
    framesSinceStillBuild_ = 0;
    std::vector<const engine::MeshRenderer*> ribbons;
    for (const engine::MeshRenderer* mesh : meshes) {
        Tracked& t = tracked_[mesh];
        t.inStill = !t.rider && t.stillFrames >= kStillAfterFrames;
        if (t.inStill && mesh->shape == engine::MeshRenderer::Shape::Ribbon)
            ribbons.push_back(mesh);
    }
    GroundCuts ground;
    for (const engine::MeshRenderer* mesh : meshes)
        if (tracked_[mesh].inStill) AddGroundCover(ground, *mesh);
    std::vector<MeshVertex> layers[kLayers], piece;
    std::vector<SpriteVertex> shadows;
    for (const engine::MeshRenderer* mesh : meshes) {
        if (!tracked_[mesh].inStill) continue;
        piece.clear();
        AppendMesh(piece, *mesh, ribbons);
        ground.Cut(piece);
        std::vector<MeshVertex>& layer = layers[Layer(*mesh)];
        layer.insert(layer.end(), piece.begin(), piece.end());
        const glm::mat4& m = mesh->transform().localToWorldMatrix();
        if (mesh->shape == engine::MeshRenderer::Shape::Box &&
            mesh->size.y * glm::length(glm::vec3(m[1])) >= kCasterMinHeight)
            AppendGroundShadow(shadows, m, mesh->size, lightDirection);
    }
    std::vector<MeshVertex> vertices;
    stillCells_.clear();
    for (int layer = 0; layer < kLayers; ++layer) {
        SplitIntoCells(layers[layer], kCellSize, vertices, stillCells_);
        stillLayerEnd_[layer] = stillCells_.size();
    }
    std::vector<SpriteVertex> shadowVertices;
    shadowCells_.clear();
    SplitIntoCells(shadows, kCellSize, shadowVertices, shadowCells_);
    stillShadowBuffer_.Upload(shadowVertices.data(), shadowVertices.size() * sizeof(SpriteVertex));
    StreamBuffer::Attribute(0, 3, sizeof(SpriteVertex), offsetof(SpriteVertex, position));
    StreamBuffer::Attribute(2, 4, sizeof(SpriteVertex), offsetof(SpriteVertex, color));
    stillBuffer_.Upload(vertices.data(), vertices.size() * sizeof(MeshVertex));
    StreamBuffer::Attribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    StreamBuffer::Attribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    StreamBuffer::Attribute(2, 4, sizeof(MeshVertex), offsetof(MeshVertex, color));
}

void SceneRenderer::DrawCells(const std::vector<Cell>& cells, size_t begin, size_t end,
                              const Frustum& frustum, const glm::vec3& eye) {
    // Nearest first: what is drawn in front spares the shading of what it hides.
    visible_.clear();
    for (size_t i = begin; i < end; ++i) {
        const Cell& c = cells[i];
        if (!frustum.Sees(c.low, c.high)) continue;
        const glm::vec3 nearest = glm::clamp(eye, c.low, c.high);
        const glm::vec3 d = nearest - eye;
        visible_.emplace_back(glm::dot(d, d), i);
    }
    std::sort(visible_.begin(), visible_.end());
    for (const auto& [distance, i] : visible_) {
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(cells[i].first),
                     static_cast<GLsizei>(cells[i].count));
    }
}

void SceneRenderer::CollectShadows(const Frustum& frustum) {
    // The shadow of what drives along a road or lane covers its meshes' footprint in its own
    // frame.
    struct Footprint {
        const engine::GameObject* owner;
        glm::mat4 toRoot;
        glm::vec3 low{1e30f}, high{-1e30f};
    };
    std::vector<Footprint> footprints;
    for (const Moving& m : moving_) {
        if (!m.tracked->rider) continue;
        const engine::GameObject* owner = m.tracked->rider;
        while (owner && !CastsBlobShadow(*owner))
            owner = owner->parent() ? Rider(*owner->parent()) : nullptr;
        if (!owner || m.mesh->shape == engine::MeshRenderer::Shape::Ribbon) continue;
        auto f = std::find_if(footprints.begin(), footprints.end(),
                              [&](const Footprint& known) { return known.owner == owner; });
        if (f == footprints.end()) {
            footprints.push_back({owner, owner->transform().worldToLocalMatrix()});
            f = footprints.end() - 1;
        }
        const glm::mat4 inRoot = f->toRoot * m.tracked->matrix;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 c((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                              (corner & 4) ? 0.5f : -0.5f);
            const glm::vec3 p(inRoot * glm::vec4(c * m.mesh->size, 1.f));
            f->low = glm::min(f->low, p);
            f->high = glm::max(f->high, p);
        }
    }
    for (const Footprint& f : footprints) {
        const engine::Transform& root = f.owner->transform();
        const glm::vec3 scale = root.lossyScale();
        // The animator keeps the object's origin on the road, whatever its meshes hang from.
        const glm::vec3 centre =
            root.TransformPoint({(f.low.x + f.high.x) * 0.5f, 0.f, (f.low.z + f.high.z) * 0.5f}) +
            root.up() * kShadowLift;
        const glm::vec3 u = root.right() * ((f.high.x - f.low.x) * 0.5f * scale.x * kShadowMargin);
        const glm::vec3 v =
            root.forward() * ((f.high.z - f.low.z) * 0.5f * scale.z * kShadowMargin);
        const glm::vec3 reach = glm::abs(u) + glm::abs(v);
        if (!frustum.Sees(centre - reach, centre + reach)) continue;
        mesh_builder::AppendSprite(spriteVertices_, centre, u, v, kShadowColor);
    }
}

void SceneRenderer::CollectParticles(engine::World& world, const glm::vec3& right,
                                     const glm::vec3& up) {
    for (const engine::ParticleEffect* effect :
         world.GetSystem<engine::EffectsSystem>().particleEffects()) {
        for (const engine::Particle& p : effect->particles()) {
            const float half = p.size * 0.5f;
            mesh_builder::AppendSprite(spriteVertices_, p.position, right * half, up * half,
                                       p.color);
        }
    }
}

void SceneRenderer::Draw(engine::World& world, int width, int height) {
    glViewport(0, 0, width, height);
    const engine::RenderSystem& render = world.GetSystem<engine::RenderSystem>();
    const engine::Camera* camera = render.mainCamera();
    if (!camera) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // Below the horizon the sky is its horizon colour, the fog's: the clear puts it there, and
    // the sky is drawn only above.
    const glm::vec4 clear = camera->clearColor;
    glClearColor(camera->fogColor.r, camera->fogColor.g, camera->fogColor.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f;
    const glm::mat4 viewProjection = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
    const glm::vec3 eye = camera->transform().position();
    const glm::vec3 fogColor(camera->fogColor);
    const float fogDensity = std::max(camera->fogDensity, 0.f);

    const LightSetup light = LightOf(render);
    litVertices_.clear();
    spriteVertices_.clear();
    const Frustum frustum(viewProjection);
    CollectMeshes(world, light.direction, frustum);
    CollectShadows(frustum);
    CollectParticles(world, camera->transform().right(), camera->transform().up());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The mesh builder winds every triangle to face along its normal (a mirroring scale
    // included), so what faces away is never filled. The world is left-handed, so a face turned
    // to the camera winds clockwise on the screen.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    UseFogged(lit_, viewProjection, eye, fogColor, fogDensity);
    glUniform3fv(lit_.Uniform("uLightDirection"), 1, glm::value_ptr(light.direction));
    glUniform3fv(lit_.Uniform("uLightColor"), 1, glm::value_ptr(light.color));
    glUniform3fv(lit_.Uniform("uAmbient"), 1, glm::value_ptr(light.ambient));
    litBuffer_.Upload(litVertices_.data(), litVertices_.size() * sizeof(MeshVertex));
    StreamBuffer::Attribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    StreamBuffer::Attribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    StreamBuffer::Attribute(2, 4, sizeof(MeshVertex), offsetof(MeshVertex, color));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(litVertices_.size()));
    if (!stillCells_.empty()) {
        glBindVertexArray(stillBuffer_.vao());
        for (int layer = 0; layer < kLayers; ++layer)
            DrawCells(stillCells_, layer ? stillLayerEnd_[layer - 1] : 0, stillLayerEnd_[layer],
                      frustum, eye);
    }

    glDisable(GL_CULL_FACE);  // the sky and sprites, either way round
    glFrontFace(GL_CCW);

    // The sky last among the solids, at the far plane, where nothing else was drawn.
    glUseProgram(sky_.id());
    const glm::mat4 inverse = glm::inverse(viewProjection);
    const std::vector<glm::vec2> sky = ScreenAboveHorizon(inverse);
    glUniformMatrix4fv(sky_.Uniform("uInverseViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(inverse));
    glUniform3fv(sky_.Uniform("uHorizon"), 1, glm::value_ptr(fogColor));
    const glm::vec3 zenith = glm::vec3(clear) * kZenithScale;
    glUniform3fv(sky_.Uniform("uZenith"), 1, glm::value_ptr(zenith));
    skyBuffer_.Upload(sky.data(), sky.size() * sizeof(glm::vec2));
    StreamBuffer::Attribute(0, 2, sizeof(glm::vec2), 0);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sky.size()));

    if (!spriteVertices_.empty() || !shadowCells_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        // Shadows lie a few centimetres over what they darken: pulled towards the eye in the
        // depth test, so a coarse depth buffer (16 bits in some software GL set-ups) keeps
        // them on top far off too.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-2.f, -64.f);
        if (!shadowCells_.empty()) {
            UseFogged(flat_, viewProjection, eye, fogColor, fogDensity);
            glBindVertexArray(stillShadowBuffer_.vao());
            DrawCells(shadowCells_, 0, shadowCells_.size(), frustum, eye);
        }
        UseFogged(sprite_, viewProjection, eye, fogColor, fogDensity);
        spriteBuffer_.Upload(spriteVertices_.data(), spriteVertices_.size() * sizeof(SpriteVertex));
        StreamBuffer::Attribute(0, 3, sizeof(SpriteVertex), offsetof(SpriteVertex, position));
        StreamBuffer::Attribute(1, 2, sizeof(SpriteVertex), offsetof(SpriteVertex, uv));
        StreamBuffer::Attribute(2, 4, sizeof(SpriteVertex), offsetof(SpriteVertex, color));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(spriteVertices_.size()));
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_DEPTH_TEST);
}

}  // namespace app
