#pragma once
// The GL entry points the renderer calls: libepoxy's loader on the desktop,
// the WebGL 2 bindings (OpenGL ES 3.0) in the browser.

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace Engine::Gl {

// The current context's version as major * 10 + minor; 0 without a context.
inline int ContextVersion() {
#if defined(__EMSCRIPTEN__)
    // A WebGL 2 context is what the page asks for; without one no context exists.
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    GLint minor = 0;
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return major * 10 + minor;
#else
    return epoxy_gl_version();
#endif
}

}  // namespace Engine::Gl
