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

// Lit per vertex (the shapes are flat-faced, or smooth and small, so this matches per-pixel
// light) and fogged per pixel: the work that a software renderer pays for every pixel stays
// small.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
out vec3 vWorld;
out vec4 vColor;
void main() {
    float diffuse = max(dot(normalize(aNormal), -uLightDirection), 0.0);
    vColor = vec4(aColor.rgb * (uAmbient + uLightColor * diffuse), aColor.a);
    vWorld = aPosition;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kLitFragment = R"(
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 oColor;
void main() {
    float fog = exp(-uFogDensity * length(vWorld - uEye));
    oColor = vec4(mix(uFogColor, vColor.rgb, fog), vColor.a);
}
)";

const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPosition;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// A soft disc: full inside, fading over its outer half.
const char* kSpriteFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 oColor;
void main() {
    float r = dot(vUv, vUv);
    if (r > 1.0) discard;
    float fog = exp(-uFogDensity * length(vWorld - uEye));
    oColor = vec4(mix(uFogColor, vColor.rgb, fog), vColor.a * clamp((1.0 - r) * 2.0, 0.0, 1.0));
}
)";

struct LightSetup {
    glm::vec3 direction = glm::normalize(glm::vec3(0.3f, -1.f, 0.5f));
    glm::vec3 color{1.f, 0.96f, 0.88f};
    glm::vec3 ambient{0.45f, 0.5f, 0.6f};
};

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
constexpr float kShadowLift = 0.03f;  // above the road paint
constexpr float kShadowMargin = 1.15f;

}  // namespace

bool SceneRenderer::Init() {
    return lit_.Build("lit", kLitVertex, kLitFragment) &&
           sprite_.Build("sprite", kSpriteVertex, kSpriteFragment);
}

bool SceneRenderer::CastsBlobShadow(const engine::GameObject& object) {
    const auto* animator = object.GetComponent<engine::SplineAnimator>();
    return animator && animator->isActiveAndEnabled();
}

void SceneRenderer::CollectMeshes(engine::World& world) {
    // Solid shapes first, then the road and lane ribbons, then the ground planes: what lies on
    // top is drawn before what it hides, so the depth test spares the shading of hidden ground.
    using Shape = engine::MeshRenderer::Shape;
    const auto& meshes = world.GetSystem<engine::RenderSystem>().meshes();
    for (int pass = 0; pass < 3; ++pass) {
        for (const engine::MeshRenderer* mesh : meshes) {
            const int layer = mesh->shape == Shape::Plane    ? 2
                              : mesh->shape == Shape::Ribbon ? 1
                                                             : 0;
            if (layer != pass) continue;
            if (mesh->shape == Shape::Ribbon) {
                if (mesh->BuildRibbon(ribbon_))
                    mesh_builder::AppendRibbon(litVertices_, ribbon_, *mesh);
            } else {
                mesh_builder::AppendShape(litVertices_, mesh->shape,
                                          mesh->transform().localToWorldMatrix(), mesh->size,
                                          mesh->color);
            }
        }
    }
}

void SceneRenderer::CollectShadows(engine::World& world) {
    // The shadow of what drives along a road or lane covers its meshes' footprint in its own
    // frame.
    std::vector<const engine::GameObject*> owners;
    for (const engine::MeshRenderer* mesh : world.GetSystem<engine::RenderSystem>().meshes()) {
        for (const engine::GameObject* o = &mesh->gameObject(); o; o = o->parent()) {
            if (CastsBlobShadow(*o)) {
                if (std::find(owners.begin(), owners.end(), o) == owners.end()) owners.push_back(o);
                break;
            }
        }
    }
    for (const engine::GameObject* owner : owners) {
        const engine::Transform& root = owner->transform();
        const glm::mat4 toRoot = root.worldToLocalMatrix();
        glm::vec3 low(1e30f), high(-1e30f);
        for (const engine::MeshRenderer* mesh :
             owner->GetComponentsInChildren<engine::MeshRenderer>()) {
            if (!mesh->isActiveAndEnabled() || mesh->shape == engine::MeshRenderer::Shape::Ribbon)
                continue;
            const glm::mat4 m = toRoot * mesh->transform().localToWorldMatrix();
            for (int corner = 0; corner < 8; ++corner) {
                const glm::vec3 c((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                                  (corner & 4) ? 0.5f : -0.5f);
                const glm::vec3 p(m * glm::vec4(c * mesh->size, 1.f));
                low = glm::min(low, p);
                high = glm::max(high, p);
            }
        }
        if (low.x > high.x) continue;
        const glm::vec3 scale = root.lossyScale();
        // The animator keeps the object's origin on the road, whatever its meshes hang from.
        const glm::vec3 centre =
            root.TransformPoint({(low.x + high.x) * 0.5f, 0.f, (low.z + high.z) * 0.5f}) +
            root.up() * kShadowLift;
        const glm::vec3 u = root.right() * ((high.x - low.x) * 0.5f * scale.x * kShadowMargin);
        const glm::vec3 v = root.forward() * ((high.z - low.z) * 0.5f * scale.z * kShadowMargin);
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
    const glm::vec4 clear = camera->clearColor;
    glClearColor(clear.r, clear.g, clear.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f;
    const glm::mat4 viewProjection = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
    const glm::vec3 eye = camera->transform().position();
    const glm::vec3 fogColor(camera->fogColor);
    const float fogDensity = std::max(camera->fogDensity, 0.f);

    litVertices_.clear();
    spriteVertices_.clear();
    CollectMeshes(world);
    CollectShadows(world);
    CollectParticles(world, camera->transform().right(), camera->transform().up());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // content may mirror a shape with a negative scale
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    const LightSetup light = LightOf(render);
    glUseProgram(lit_.id());
    glUniformMatrix4fv(lit_.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform3fv(lit_.Uniform("uLightDirection"), 1, glm::value_ptr(light.direction));
    glUniform3fv(lit_.Uniform("uLightColor"), 1, glm::value_ptr(light.color));
    glUniform3fv(lit_.Uniform("uAmbient"), 1, glm::value_ptr(light.ambient));
    glUniform3fv(lit_.Uniform("uEye"), 1, glm::value_ptr(eye));
    glUniform3fv(lit_.Uniform("uFogColor"), 1, glm::value_ptr(fogColor));
    glUniform1f(lit_.Uniform("uFogDensity"), fogDensity);
    litBuffer_.Upload(litVertices_.data(), litVertices_.size() * sizeof(MeshVertex));
    StreamBuffer::Attribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    StreamBuffer::Attribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    StreamBuffer::Attribute(2, 4, sizeof(MeshVertex), offsetof(MeshVertex, color));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(litVertices_.size()));

    if (!spriteVertices_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glUseProgram(sprite_.id());
        glUniformMatrix4fv(sprite_.Uniform("uViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(viewProjection));
        glUniform3fv(sprite_.Uniform("uEye"), 1, glm::value_ptr(eye));
        glUniform3fv(sprite_.Uniform("uFogColor"), 1, glm::value_ptr(fogColor));
        glUniform1f(sprite_.Uniform("uFogDensity"), fogDensity);
        spriteBuffer_.Upload(spriteVertices_.data(), spriteVertices_.size() * sizeof(SpriteVertex));
        StreamBuffer::Attribute(0, 3, sizeof(SpriteVertex), offsetof(SpriteVertex, position));
        StreamBuffer::Attribute(1, 2, sizeof(SpriteVertex), offsetof(SpriteVertex, uv));
        StreamBuffer::Attribute(2, 4, sizeof(SpriteVertex), offsetof(SpriteVertex, color));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(spriteVertices_.size()));
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_DEPTH_TEST);
}

}  // namespace app
