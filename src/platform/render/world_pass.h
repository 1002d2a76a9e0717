#pragma once
// The 3D part of a frame: chunk meshes (opaque near to far, cutout), the sky
// where they leave it open, then the wire cube, the translucent chunk meshes
// far to near and the translucent previews.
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

  // How much of the tiles the preview shows over its colour.
  static constexpr float kPreviewTileMix = 0.45f;

  ChunkCache& chunks() { return chunks_; }
  const ChunkCache& chunks() const { return chunks_; }
  // Frees the uploaded scene meshes (they are uploaded again when shown).
  void ForgetMeshes() { meshes_.clear(); }
  // Vertex bytes of chunk meshes uploaded a frame, about (ChunkCache::Sync).
  void SetUploadBudget(std::size_t bytes) { uploadBudget_ = bytes; }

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
  void UploadTiles();

  GLuint tiles_ = 0;  // the blocks' tiles, a layer each, on texture unit kTileUnit
  GLuint empty_vao_ = 0;
  GLuint outline_vao_ = 0;
  GLuint outline_vbo_ = 0;
  int outline_vertices_ = 0;
  QuadIndexBuffer indices_;
  ChunkCache chunks_;
  std::size_t uploadBudget_ = ChunkCache::kDefaultByteBudget;
  // Scene meshes stay uploaded while the same mesh object is shown; entries
  // follow the order of RenderScene::meshes after SyncMeshes.
  struct MeshEntry {
    std::weak_ptr<const voxel::ChunkMesh> source;
    GpuMesh parts[4];
  };
  std::vector<std::unique_ptr<MeshEntry>> meshes_;
};

}  // namespace platform
