#pragma once
// The GL entry points the renderer uses: libepoxy's loader on the desktop,
// the WebGL 2 (OpenGL ES 3.0) headers in the browser build.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// WebGL 2 is an OpenGL ES 3.0 context, the only kind the page creates.
inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
#else
#include <epoxy/gl.h>
#endif
