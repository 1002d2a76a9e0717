// Leaks that belong to the system's GL, X11 and audio libraries (Mesa keeps
// its compiled shaders and driver state until exit) are not ours to fix; the
// sanitizer build of these tests would otherwise fail on them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa\n"
         "leak:libgallium\n"
         "leak:swrast_dri\n"
         "leak:libLLVM\n"
         "leak:libX11\n"
         "leak:libxcb\n"
         "leak:libdbus\n"
         "leak:libEGL_mesa\n"
         "leak:libGLdispatch\n"
         "leak:libasound\n"
         "leak:libpulse\n"
         "leak:libSDL2\n";
}
