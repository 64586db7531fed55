/*
 * Wraps GL shader programs and vertex buffers. Build compiles both stages behind a version header
 * picked for the current context, then links them. StreamBuffer creates its vertex array and
 * buffer on the first Bind, and its upload and write methods bind before touching the storage.
 * Building, binding and destroying live objects all need the GL context to be current.
 */
#include "app/render/gl_program.h"

#include <vector>

#include "engine/log.h"

namespace app {
namespace {

// Returns 0 on failure, after logging the driver's message. The header is put in front of
// `source`, so the source must not bring its own #version line.
GLuint Compile(GLenum kind, const std::string& source, const char* label) {
    const GLuint shader = glCreateShader(kind);
    const std::string full = GlProgram::VersionHeader() + source;
    const char* text = full.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so an empty log still prints as a terminated string.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    engine::Log::Error(std::string("Shader ") + label +
                       (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                       " does not compile: " + log.data());
    glDeleteShader(shader);
    return 0;
}

}  // namespace

std::string GlProgram::VersionHeader() {
    if (IsDesktopGl()) return "#version 330 core\n";
    return "#version 300 es\nprecision highp float;\nprecision mediump int;\n";
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const char* label, const std::string& vertexSource,
                      const std::string& fragmentSource) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, label);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, label);
    // Checked only after both stages have compiled, so errors in both are logged in one run.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Attached shaders are only marked for deletion and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok) return true;
    char log[1024] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    engine::Log::Error(std::string("Shader ") + label + " does not link: " + log);
    glDeleteProgram(id_);
    // Cleared so that the destructor does not delete the program again.
    id_ = 0;
    return false;
}

StreamBuffer::~StreamBuffer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void StreamBuffer::Bind() {
    // Creation waits until here, so the object can be constructed before a context exists.
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
    }
    glBindVertexArray(vao_);
    // The array-buffer binding is not part of the vertex array's state, so it has to be bound
    // separately.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
}

void StreamBuffer::Upload(const void* data, size_t bytes) {
    Bind();
    // Fresh storage every frame: the driver need not wait for the last frame's draws from it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

void StreamBuffer::Reserve(size_t bytes) {
    Bind();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
}

// Cannot grow the storage: `offset + bytes` must lie within what Reserve or Upload allocated.
void StreamBuffer::Write(size_t offset, const void* data, size_t bytes) {
    Bind();
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                    data);
}

// The vertex array records the buffer bound at this call, and `offset` is a byte position in it,
// passed as a pointer. For two floats of position followed by four of colour, the stride is 24 and
// the colour's offset 8.
void StreamBuffer::Attribute(GLuint index, int components, size_t stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
}

}  // namespace app
