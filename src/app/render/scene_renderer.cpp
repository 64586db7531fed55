#include "app/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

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

namespace {

// Half the extent, along each world axis, of the box of `size` that `model` places.
glm::vec3 BoxReach(const glm::mat4& model, const glm::vec3& size) {
    return (glm::abs(glm::vec3(model[0])) * size.x + glm::abs(glm::vec3(model[1])) * size.y +
            glm::abs(glm::vec3(model[2])) * size.z) *
           0.5f;
}

}  // namespace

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
            t.rider = SplineRider(mesh->gameObject());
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
    for (int pass = 0; pass < StillScene::kLayers; ++pass) {
        for (const Moving& m : moving_) {
            if (StillScene::Layer(m.mesh->shape) != pass) continue;
            if (m.mesh->shape != engine::MeshRenderer::Shape::Ribbon) {
                const glm::vec3 centre(m.tracked->matrix[3]);
                const glm::vec3 reach = BoxReach(m.tracked->matrix, m.mesh->size);
                if (!frustum.Sees(centre - reach, centre + reach)) continue;
            }
            mesh_builder::AppendMesh(litVertices_, *m.mesh, ribbon_);
        }
    }
}

void SceneRenderer::BuildStill(const std::vector<engine::MeshRenderer*>& meshes,
                               const glm::vec3& lightDirection) {
    framesSinceStillBuild_ = 0;
    std::vector<const engine::MeshRenderer*> still;
    for (const engine::MeshRenderer* mesh : meshes) {
        Tracked& t = tracked_[mesh];
        t.inStill = !t.rider && t.stillFrames >= kStillAfterFrames;
        if (t.inStill) still.push_back(mesh);
    }
    still_.Build(still, lightDirection);
    // Only what the build wrote is uploaded, into room for the arrays as they may grow.
    const auto [written, shadowsWritten] = still_.TakeWritten();
    Refresh(stillBuffer_, stillRoom_, still_.vertices(), written);
    StreamBuffer::Attribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    StreamBuffer::Attribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    StreamBuffer::Attribute(2, 4, sizeof(MeshVertex), offsetof(MeshVertex, color));
    Refresh(stillShadowBuffer_, stillShadowRoom_, still_.shadowVertices(), shadowsWritten);
    StreamBuffer::Attribute(0, 3, sizeof(SpriteVertex), offsetof(SpriteVertex, position));
    StreamBuffer::Attribute(2, 4, sizeof(SpriteVertex), offsetof(SpriteVertex, color));
}

template <class Vertex>
void SceneRenderer::Refresh(StreamBuffer& buffer, size_t& room, const std::vector<Vertex>& vertices,
                            Written written) {
    if (vertices.size() > room || room == 0) {
        room = std::max<size_t>(vertices.capacity(), 1);
        buffer.Reserve(room * sizeof(Vertex));
        written = {};
        written.Add(0, vertices.size());
    }
    if (written.from < written.to) {
        buffer.Write(written.from * sizeof(Vertex), vertices.data() + written.from,
                     (written.to - written.from) * sizeof(Vertex));
    } else {
        buffer.Bind();
    }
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
            owner = owner->parent() ? SplineRider(*owner->parent()) : nullptr;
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
    if (!still_.cells().empty()) {
        glBindVertexArray(stillBuffer_.vao());
        for (int layer = 0; layer < StillScene::kLayers; ++layer)
            DrawCells(still_.cells(), layer ? still_.layerEnd(layer - 1) : 0,
                      still_.layerEnd(layer), frustum, eye);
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

    const std::vector<Cell>& shadowCells = still_.shadowCells();
    if (!spriteVertices_.empty() || !shadowCells.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        // Shadows lie a few centimetres over what they darken: pulled towards the eye in the
        // depth test, so a coarse depth buffer (16 bits in some software GL set-ups) keeps
        // them on top far off too.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-2.f, -64.f);
        if (!shadowCells.empty()) {
            UseFogged(flat_, viewProjection, eye, fogColor, fogDensity);
            glBindVertexArray(stillShadowBuffer_.vao());
            DrawCells(shadowCells, 0, shadowCells.size(), frustum, eye);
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
