#pragma once
// What the last frame cost; the F3 overlay and the render benchmark read it.
namespace platform {

struct RenderStats {
  int drawCalls = 0;
  int chunksMeshed = 0;   // chunk meshes uploaded this frame (new or changed)
  int chunksWaiting = 0;  // changed chunk meshes left for the next frames
  long chunksMeshedTotal = 0;
  int chunksDrawn = 0;
  int chunksResident = 0;
  long quadsDrawn = 0;
  int uniformWrites = 0;  // GL uniform calls of the world pass
  double cpuMs = 0;       // CPU time of Render, this frame
  double frameMs = 0;     // smoothed time between frames
  double fps = 0;
};

}  // namespace platform
