#pragma once
// The 3D part of a frame: sky, chunk meshes (opaque, cutout, then the
// translucent ones far to near), the translucent previews and the wire cube.
#include "platform/render/gl.h"

#include "platform/render/chunk_cache.h"
#include "platform/render/gl_program.h"
#include "platform/render/gpu_mesh.h"
#include "platform/render/render_scene.h"
#include "platform/render/render_stats.h"

namespace platform {

class WorldPass {
 public:
  WorldPass();
  ~WorldPass();
  WorldPass(const WorldPass&) = delete;
  WorldPass& operator=(const WorldPass&) = delete;

  // Draws into the bound framebuffer (viewport already set).
  void Draw(const RenderScene& scene, RenderStats& stats);
  // A model mesh lit from the front-left on a transparent background, the
  // bounds fitted to the viewport: the shop's house icons.
  void DrawIcon(const voxel::ChunkMesh& mesh, glm::vec3 box_min, glm::vec3 box_max, RenderStats& stats);

  ChunkCache& chunks() { return chunks_; }

 private:
  struct Frame {
    glm::mat4 viewProjection{1};
    glm::vec3 eye{0};
    SkyState sky;
    float fogStart = 0, fogEnd = 1;
  };
  void DrawSky(const Frame& f, RenderStats& stats);
  void UseWorldProgram(const Frame& f);
  void DrawOutline(const RenderScene& scene, const Frame& f, RenderStats& stats);
  void SyncMeshes(const RenderScene& scene, RenderStats& stats);
  void DrawMeshes(const RenderScene& scene, bool translucent, RenderStats& stats);

  GlProgram world_;
  GlProgram sky_;
  GlProgram flat_;
  GLuint empty_vao_ = 0;
  GLuint outline_vao_ = 0;
  GLuint outline_vbo_ = 0;
  int outline_vertices_ = 0;
  QuadIndexBuffer indices_;
  ChunkCache chunks_;
  // Scene meshes stay uploaded while the same mesh object is shown; entries
  // follow the order of RenderScene::meshes after SyncMeshes.
  struct MeshEntry {
    std::weak_ptr<const voxel::ChunkMesh> source;
    GpuMesh parts[4];
  };
  std::vector<std::unique_ptr<MeshEntry>> meshes_;
};

}  // namespace platform
