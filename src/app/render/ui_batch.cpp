/*
 * Collects a frame's triangles in one vertex array and splits it into runs that share a texture
 * and a sampling mode. A run stores only its first vertex and ends where the next begins, so runs
 * must stay in the order of the array. Init must succeed before anything is drawn; then Begin sets
 * the size and empties the queue, the adding calls fill it, and Flush uploads and draws it.
 */
#include "app/render/ui_batch.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace app {
namespace {

// The attribute locations 0, 1 and 2 must match the StreamBuffer::Attribute calls in Flush.
const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// Plain colours skip the texture lookup: sampling is most of a software renderer's cost.
const char* kPlainFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
    oColor = vColor;
}
)";

// With uCoverage at 1 the red channel scales only the alpha, so a glyph edge keeps its colour:
// alpha 0.5 under coverage 0.5 gives 0.25. Otherwise the colour tints the texel channel by
// channel.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uCoverage;
out vec4 oColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    oColor = uCoverage == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

GLuint Texture(int width, int height, GLenum internal, GLenum format, const void* pixels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows come tightly packed. The default alignment of 4 would read a coverage row 5 bytes wide
    // as if the next one began at byte 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), width, height, 0, format,
                 GL_UNSIGNED_BYTE, pixels);
    // No mipmaps are made, and the default minifying filter needs them: without this line the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

}  // namespace

GLuint MakeTexture(int width, int height, const void* rgba) {
    return Texture(width, height, GL_RGBA8, GL_RGBA, rgba);
}

GLuint MakeCoverageTexture(int width, int height, const void* alpha) {
    return Texture(width, height, GL_R8, GL_RED, alpha);
}

bool UiBatch::Init() {
    return program_.Build("ui", kVertex, kFragment) &&
           plain_.Build("ui plain", kVertex, kPlainFragment);
}

void UiBatch::Begin(int width, int height) {
    // At least 1, since the projection in Flush divides by both sizes.
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
    vertices_.clear();
    runs_.clear();
}

void UiBatch::SetTexture(GLuint texture, Sampling sampling) {
    if (!runs_.empty() && runs_.back().texture == texture && runs_.back().sampling == sampling)
        return;
    // A run that got no vertices is replaced rather than kept, so switching texture twice in a row
    // costs no draw.
    if (!runs_.empty() && runs_.back().first == vertices_.size()) runs_.pop_back();  // unused
    runs_.push_back({texture, sampling, vertices_.size()});
}

void UiBatch::Rect(const engine::Rect& r, const glm::vec4& color) {
    SetTexture(0, Sampling::Plain);
    TexturedRect(r, {{0.f, 0.f}, {1.f, 1.f}}, color);
}

void UiBatch::TexturedRect(const engine::Rect& r, const engine::Rect& uv, const glm::vec4& color) {
    const Vertex a{r.min, uv.min, color}, b{{r.max.x, r.min.y}, {uv.max.x, uv.min.y}, color},
        c{r.max, uv.max, color}, d{{r.min.x, r.max.y}, {uv.min.x, uv.max.y}, color};
    Triangle(a, b, c);
    Triangle(a, c, d);
}

void UiBatch::Triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    // Dropped only when all three corners are transparent; a fade from 0 to 1 stays.
    if (a.color.a <= 0.f && b.color.a <= 0.f && c.color.a <= 0.f) return;
    // Vertices ahead of the first run would belong to no draw.
    if (runs_.empty()) SetTexture(0, Sampling::Plain);
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
}

void UiBatch::Flush() {
    if (vertices_.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own source factor of one: 0.5 over an opaque pixel gives 0.5 + 0.5 = 1, where
    // the colour's factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const glm::mat4 projection =
        glm::ortho(0.f, static_cast<float>(width_), static_cast<float>(height_), 0.f, -1.f, 1.f);
    // Uniforms belong to a program, so each needs the projection. program_ comes last because the
    // uTexture call below sets a uniform of the program in use.
    for (const GlProgram* p : {&plain_, &program_}) {
        glUseProgram(p->id());
        glUniformMatrix4fv(p->Uniform("uProjection"), 1, GL_FALSE, glm::value_ptr(projection));
    }
    glUniform1i(program_.Uniform("uTexture"), 0);
    const GLint coverage = program_.Uniform("uCoverage");
    glActiveTexture(GL_TEXTURE0);
    buffer_.Upload(vertices_.data(), vertices_.size() * sizeof(Vertex));
    StreamBuffer::Attribute(0, 2, sizeof(Vertex), offsetof(Vertex, position));
    StreamBuffer::Attribute(1, 2, sizeof(Vertex), offsetof(Vertex, uv));
    StreamBuffer::Attribute(2, 4, sizeof(Vertex), offsetof(Vertex, color));
    for (size_t i = 0; i < runs_.size(); ++i) {
        // The last run ends with the array; it may be empty when a texture was set and nothing
        // followed.
        const size_t end = i + 1 < runs_.size() ? runs_[i + 1].first : vertices_.size();
        if (end == runs_[i].first) continue;
        if (runs_[i].sampling == Sampling::Plain) {
            glUseProgram(plain_.id());
        } else {
            glUseProgram(program_.id());
            glBindTexture(GL_TEXTURE_2D, runs_[i].texture);
            glUniform1i(coverage, runs_[i].sampling == Sampling::Coverage ? 1 : 0);
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(runs_[i].first),
                     static_cast<GLsizei>(end - runs_[i].first));
    }
    vertices_.clear();
    runs_.clear();
}

}  // namespace app
