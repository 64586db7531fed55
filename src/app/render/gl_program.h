#pragma once

#include "app/render/gl.h"

#include <string>

namespace app {

// A linked GLSL program from version-less sources: the version line (and the default precision
// that OpenGL ES needs) is chosen for the running context, so one source serves desktop GL 3.3
// core, OpenGL ES 3.0 and WebGL 2.
class GlProgram {
  public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // False after an error line naming `label` and the compiler's message.
    bool Build(const char* label, const std::string& vertexSource,
               const std::string& fragmentSource);
    GLuint id() const { return id_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

    // "#version 330 core" or "#version 300 es" with precision lines, for the current context.
    static std::string VersionHeader();

  private:
    GLuint id_ = 0;
};

// A vertex array with one streamed vertex buffer, refilled every frame.
class StreamBuffer {
  public:
    StreamBuffer() = default;
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;
    ~StreamBuffer();

    // Binds the array (made on first use) and its buffer.
    void Bind();
    // Binds the array and uploads `bytes` into its buffer.
    void Upload(const void* data, size_t bytes);
    // Binds the array and gives its buffer room for `bytes` (contents undefined), to be drawn
    // many times.
    void Reserve(size_t bytes);
    // Binds the array and writes `bytes` into its buffer from `offset` on.
    void Write(size_t offset, const void* data, size_t bytes);
    GLuint vao() const { return vao_; }
    // Float attribute `index` of `components` at `offset` in a vertex of `stride` bytes; call
    // after Upload, with the array bound.
    static void Attribute(GLuint index, int components, size_t stride, size_t offset);

  private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
};

}  // namespace app
