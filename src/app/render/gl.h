#pragma once

// The GL entry points for the running host: libepoxy resolves them on the desktop (GL 3.3 core or
// OpenGL ES 3.0); in the browser WebGL 2 is OpenGL ES 3.0 and emscripten binds them itself.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace app {

// True for a desktop GL context, false for OpenGL ES / WebGL.
inline bool IsDesktopGl() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

}  // namespace app
