#pragma once
// GLSL bodies of the renderer's programs (the version line is added by GlProgram).
namespace platform::shaders {

extern const char* const kWorldVertex;
extern const char* const kWorldFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kFlatVertex;
extern const char* const kFlatFragment;
extern const char* const kScaleVertex;
extern const char* const kScaleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace platform::shaders
