/*
 * Renders the 3D part of a frame from a RenderScene, and single-mesh icons, with one world
 * program, one tile texture array and one quad index buffer shared between them. Draw packs the
 * camera, sky and fog into a Frame, brings the chunk cache up to date and culls it into one sorted
 * list that the opaque, cutout and translucent steps all walk. GL state is handed from step to
 * step, so a helper must leave depth, culling and blending as the next one expects. SyncMeshes has
 * to run before DrawMeshes, which finds its GPU meshes by their position in the scene's list.
 */
#include "platform/render/world_pass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/shaders.h"
#include "platform/render/view_math.h"
#include "platform/render/wire_cube.h"
#include "voxel/block_tiles.h"

namespace platform {
namespace {

// Water keeps this much opacity at most, whatever its colour's alpha says.
constexpr float kWaterMaxAlpha = 0.72f;
// The interface uses unit 0; the tiles stay bound on their own.
constexpr int kTileUnit = 1;

}  // namespace

// Needs a current GL context. The programs are built in the initializer list, so UploadTiles can
// already set uniforms on world_.
WorldPass::WorldPass()
    : world_("world", shaders::kWorldVertex, shaders::kWorldFragment),
      sky_("sky", shaders::kSkyVertex, shaders::kSkyFragment),
      flat_("flat", shaders::kFlatVertex, shaders::kFlatFragment) {
  glGenVertexArrays(1, &empty_vao_);
  // A unit cube around the origin, so that DrawOutline can place it with a translation alone and
  // the buffer never changes.
  const std::vector<glm::vec3> cube = WireCubeTriangles(glm::vec3(0), 1.0f, 0.025f);
  outline_vertices_ = static_cast<int>(cube.size());
  glGenVertexArrays(1, &outline_vao_);
  glGenBuffers(1, &outline_vbo_);
  glBindVertexArray(outline_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, outline_vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.size() * sizeof(glm::vec3)), cube.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
  glBindVertexArray(0);
  indices_.Reserve(1);
  UploadTiles();
}

void WorldPass::UploadTiles() {
  glGenTextures(1, &tiles_);
  glActiveTexture(GL_TEXTURE0 + kTileUnit);
  glBindTexture(GL_TEXTURE_2D_ARRAY, tiles_);
  // Allocates all layers without data; the loop then fills layer t with the image of tile t, so
  // the layer number is the Tile value.
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, voxel::kTilePixels, voxel::kTilePixels, voxel::kTileCount, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  for (int t = 0; t < voxel::kTileCount; ++t) {
    const std::vector<std::uint8_t> texels = voxel::TileImage(static_cast<voxel::Tile>(t));
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, t, voxel::kTilePixels, voxel::kTilePixels, 1, GL_RGBA,
                    GL_UNSIGNED_BYTE, texels.data());
  }
  // Has to follow the loop, because the smaller levels are computed from the full-size texels of
  // every layer.
  glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  // Crisp texels up close; the mip levels keep far faces from shimmering.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Leaves unit 0 active, so that a later texture bind does not replace the tiles.
  glActiveTexture(GL_TEXTURE0);
  // Sampler units belong to the program and keep their value, so setting them once here is enough;
  // glUniform1i writes to the program in use.
  world_.Use();
  glUniform1i(world_.Uniform("u_tiles"), kTileUnit);
  glUniform1i(world_.Uniform("u_quads"), kQuadUnit);
  glUseProgram(0);
}

WorldPass::~WorldPass() {
  glDeleteTextures(1, &tiles_);
  glDeleteBuffers(1, &outline_vbo_);
  glDeleteVertexArrays(1, &outline_vao_);
  glDeleteVertexArrays(1, &empty_vao_);
}

void WorldPass::DrawSky(const Frame& f, RenderStats& stats) {
  // Drawn after the opaque world at the far plane: only the pixels the world
  // leaves open are shaded.
  glEnable(GL_DEPTH_TEST);
  // The far plane has the same depth as a cleared buffer, which GL_LESS would reject.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  sky_.Use();
  sky_.Set("u_invViewProj", glm::inverse(f.viewProjection));
  sky_.Set("u_zenith", f.sky.zenith);
  sky_.Set("u_horizon", f.sky.horizon);
  sky_.Set("u_sunDir", f.sky.sunDirection);
  sky_.Set("u_daylight", f.sky.daylight);
  // Nothing is read from buffers, the corners come from the vertex number alone, but core profiles
  // still want a vertex array bound for a draw.
  glBindVertexArray(empty_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

// Puts every uniform that the passes vary at its neutral value. A pass that changes one sets it
// back afterwards, since the next pass relies on it.
void WorldPass::UseWorldProgram(const Frame& f) {
  world_.Use();
  glBindVertexArray(indices_.vao());
  glActiveTexture(GL_TEXTURE0 + kTileUnit);
  glBindTexture(GL_TEXTURE_2D_ARRAY, tiles_);
  glActiveTexture(GL_TEXTURE0);
  world_.Set("u_viewProj", f.viewProjection);
  world_.Set("u_model", glm::mat4(1));
  world_.Set("u_eye", f.eye);
  world_.Set("u_sunDir", f.sky.sunDirection);
  world_.Set("u_daylight", f.sky.daylight);
  world_.Set("u_fogColor", f.sky.horizon);
  world_.Set("u_fog", glm::vec2(f.fogStart, f.fogEnd));
  world_.Set("u_tint", glm::vec4(1));
  world_.Set("u_mul", glm::vec4(1));
  world_.Set("u_tintMix", 0.0f);
  world_.Set("u_alphaCut", 0.0f);
  world_.Set("u_maxAlpha", 1.0f);
  world_.Set("u_texMix", 1.0f);
}

void WorldPass::Draw(const RenderScene& scene, RenderStats& stats) {
  // The programs count their writes without a reset, so the frame's share is the difference
  // between this sum and the one at the end.
  const long writes_before = world_.uniformWrites() + sky_.uniformWrites() + flat_.uniformWrites();
  Frame f;
  f.viewProjection = scene.projection * scene.view;
  f.eye = EyeOf(scene.view);
  f.sky = scene.sky;
  f.fogEnd = scene.viewDistance;
  // Fog begins at 60% of the view distance: for a distance of 100 it runs from 60 to 100.
  f.fogStart = scene.viewDistance * 0.6f;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // A view-projection that mirrors the scene turns the winding on screen around; culling would
  // then drop the visible faces.
  glFrontFace(WorldCcwStaysCcw(f.viewProjection) ? GL_CCW : GL_CW);
  glDisable(GL_BLEND);

  std::vector<GpuChunk*> visible;
  if (scene.world) {
    stats.chunksMeshed = chunks_.Sync(scene.chunks, indices_, f.eye, uploadBudget_);
    stats.chunksWaiting = chunks_.waiting();
    stats.chunksMeshedTotal += stats.chunksMeshed;
    const Frustum frustum(f.viewProjection);
    // A chunk's centre may lie past the view distance while its near side is still inside, so the
    // limit is one chunk edge wider. The test uses x and z only, so height never excludes a chunk,
    // and compares squares to spare the root.
    const float reach = scene.viewDistance + voxel::kChunkSize;
    chunks_.ForEach([&](GpuChunk& c) {
      const glm::vec3 centre = (c.boxMin + c.boxMax) * 0.5f;
      const glm::vec2 flat(centre.x - f.eye.x, centre.z - f.eye.z);
      if (glm::dot(flat, flat) > reach * reach) return;
      if (!frustum.Intersects(c.boxMin, c.boxMax)) return;
      // These pointers are used until the end of Draw, so the cache must not change after this
      // loop.
      visible.push_back(&c);
    });
  }
  // Without a world the chunks stay uploaded: their CPU copies are gone, and
  // a world that shows again (a frame without a camera) is drawn from them.
  // Those a world no longer lists are freed at its next frame.
  stats.chunksResident = static_cast<int>(chunks_.size());
  stats.chunksDrawn = static_cast<int>(visible.size());

  UseWorldProgram(f);
  auto draw = [&](GpuChunk& c, GpuMesh& m) {
    if (m.empty()) return;
    world_.Set("u_model", glm::translate(glm::mat4(1), c.origin));
    stats.drawCalls += m.Draw();
    stats.quadsDrawn += static_cast<long>(m.quads());
  };
  // Near to far, so that the depth test rejects hidden faces early.
  auto distance = [&](const GpuChunk* c) { return glm::length((c->boxMin + c->boxMax) * 0.5f - f.eye); };
  std::sort(visible.begin(), visible.end(),
            [&](const GpuChunk* a, const GpuChunk* b) { return distance(a) < distance(b); });
  for (GpuChunk* c : visible) draw(*c, c->opaque);
  // A software GL rasterizes what it was given on its own threads while the
  // rest of the frame is still being recorded.
  glFlush();
  // Runs before either DrawMeshes call, so that meshes_ matches scene.meshes index by index.
  SyncMeshes(scene, stats);
  DrawMeshes(scene, false, stats);
  // Cutout faces are drawn from both sides, so culling is off just for them.
  glDisable(GL_CULL_FACE);
  world_.Set("u_alphaCut", 0.5f);
  for (GpuChunk* c : visible) draw(*c, c->cutout);
  world_.Set("u_alphaCut", 0.0f);
  glEnable(GL_CULL_FACE);
  DrawSky(f, stats);

  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: alpha 0.5 over 1 gives 0.5 +
  // 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  DrawOutline(scene, f, stats);

  // The sky and the outline have switched program and vertex array, so both are bound again.
  world_.Use();
  glBindVertexArray(indices_.vao());
  // Blended faces test depth but do not write it; otherwise one could hide another that is drawn
  // after it.
  glDepthMask(GL_FALSE);
  // The near-to-far list walked backwards gives far to near, the order blending needs. u_maxAlpha
  // is set for each mesh because the two kinds alternate.
  for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
    if (!(*it)->transparent.empty()) {
      world_.Set("u_maxAlpha", 1.0f);
      draw(**it, (*it)->transparent);
    }
    if (!(*it)->water.empty()) {
      world_.Set("u_maxAlpha", kWaterMaxAlpha);
      draw(**it, (*it)->water);
    }
  }
  world_.Set("u_maxAlpha", 1.0f);
  DrawMeshes(scene, true, stats);
  // Depth writes go back on because glClear obeys the depth mask too.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  stats.uniformWrites +=
      static_cast<int>(world_.uniformWrites() + sky_.uniformWrites() + flat_.uniformWrites() - writes_before);
}

// Expects blending to be on. Without an outline cell it draws nothing and leaves the state alone.
void WorldPass::DrawOutline(const RenderScene& scene, const Frame& f, RenderStats& stats) {
  if (!scene.outlineCell) return;
  flat_.Use();
  // The cube reaches half a unit to each side of the cell's coordinates: cell (2, 5, -3) spans 1.5
  // to 2.5 in x.
  flat_.Set("u_viewProj", f.viewProjection * glm::translate(glm::mat4(1), glm::vec3(*scene.outlineCell)));
  glBindVertexArray(outline_vao_);
  // The part hidden behind blocks stays faintly visible, so the next cell to
  // build can be found from anywhere near the site.
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glm::vec4 faint = scene.outlineColor;
  // With an alpha of 0.8 the hidden part shows at 0.24, while the visible part gets both draws and
  // ends at 1 - 0.76 * 0.2 = 0.848.
  faint.a *= 0.3f;
  flat_.Set("u_color", faint);
  glDrawArrays(GL_TRIANGLES, 0, outline_vertices_);
  glEnable(GL_DEPTH_TEST);
  flat_.Set("u_color", scene.outlineColor);
  glDrawArrays(GL_TRIANGLES, 0, outline_vertices_);
  glDepthMask(GL_TRUE);
  stats.drawCalls += 2;
}

// Rebuilds meshes_ in scene order, moving over entries whose mesh object is still shown and
// uploading the rest. Meshes are matched by identity, so one edited in place is not uploaded
// again; a change needs a new object.
void WorldPass::SyncMeshes(const RenderScene& scene, RenderStats& stats) {
  std::vector<std::unique_ptr<MeshEntry>> kept;
  for (const SceneMesh& m : scene.meshes) {
    // Entries already moved out are null and skipped, so a mesh listed twice gets a second entry
    // of its own. The weak pointer keeps a new mesh at a freed one's address from matching.
    auto found = std::find_if(meshes_.begin(), meshes_.end(),
                              [&](const auto& e) { return e && m.mesh && e->source.lock() == m.mesh; });
    if (found != meshes_.end()) {
      kept.push_back(std::move(*found));
      continue;
    }
    // A null mesh gets an empty entry as well, which keeps the indices aligned with the scene.
    auto entry = std::make_unique<MeshEntry>();
    if (m.mesh) {
      entry->source = m.mesh;
      const voxel::SubMesh* parts[4] = {&m.mesh->opaque, &m.mesh->transparent, &m.mesh->cutout, &m.mesh->water};
      for (int i = 0; i < 4; ++i) entry->parts[i].Upload(*parts[i], indices_);
      ++stats.chunksMeshed;
    }
    kept.push_back(std::move(entry));
  }
  // Entries that were not moved over belong to meshes no longer shown and are destroyed here.
  meshes_ = std::move(kept);
}

void WorldPass::DrawMeshes(const RenderScene& scene, bool translucent, RenderStats& stats) {
  world_.Use();
  glBindVertexArray(indices_.vao());
  for (std::size_t i = 0; i < scene.meshes.size(); ++i) {
    const SceneMesh& m = scene.meshes[i];
    if (m.translucent != translucent || !m.mesh) continue;
    MeshEntry& e = *meshes_[i];
    world_.Set("u_model", m.model);
    if (!translucent) {
      world_.Set("u_mul", m.color);
      for (GpuMesh& part : e.parts) {
        stats.drawCalls += part.Draw();
        stats.quadsDrawn += static_cast<long>(part.quads());
      }
      continue;
    }
    world_.Set("u_tintMix", 1.0f);
    world_.Set("u_tint", m.color);
    world_.Set("u_texMix", kPreviewTileMix);
    // Depth first, then colour where the depth matches: only the nearest
    // surface shows, so the preview has one even translucency. Pushed back a
    // little, so that where a block of the house already stands in a cell of
    // the preview the block wins cleanly instead of striping with it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The offset stays on for both passes; without it in the second, the depths would not match
    // those just written.
    glPolygonOffset(1.0f, 4.0f);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (GpuMesh& part : e.parts) stats.drawCalls += part.Draw();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
    // The second pass meets its own depths, so it needs equality to pass. Only this pass counts
    // quads, while both count draw calls.
    glDepthFunc(GL_LEQUAL);
    for (GpuMesh& part : e.parts) {
      stats.drawCalls += part.Draw();
      stats.quadsDrawn += static_cast<long>(part.quads());
    }
    glDepthFunc(GL_LESS);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  // The chunk draws share this program, so the tint and model must not leak into them.
  world_.Set("u_tintMix", 0.0f);
  world_.Set("u_texMix", 1.0f);
  world_.Set("u_mul", glm::vec4(1));
  world_.Set("u_model", glm::mat4(1));
}

void WorldPass::DrawIcon(const voxel::ChunkMesh& mesh, glm::vec3 box_min, glm::vec3 box_max, RenderStats& stats) {
  const glm::vec3 centre = (box_min + box_max) * 0.5f;
  // Half the box's diagonal, so the box fits from any angle: 2 by 1 by 2 gives 1.5. The floor of
  // 0.5 keeps an empty box from making a projection of zero width.
  const float radius = std::max(glm::length(box_max - box_min) * 0.5f, 0.5f);
  // At three radii from the centre the mesh lies between 2 and 4 radii deep, well within the
  // planes at 0.5 and 6.
  const glm::vec3 eye = centre + glm::normalize(glm::vec3(-1.0f, 0.8f, -1.2f)) * radius * 3.0f;
  Frame f;
  f.viewProjection = glm::ortho(-radius, radius, -radius, radius, radius * 0.5f, radius * 6.0f) *
                     glm::lookAt(eye, centre, glm::vec3(0, 1, 0));
  f.eye = eye;
  f.sky = DaySky();
  f.sky.sunDirection = glm::normalize(glm::vec3(-0.5f, 0.8f, -0.3f));
  // Fog starts so far away that it never touches an icon.
  f.fogStart = 1e6f;
  f.fogEnd = 2e6f;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glFrontFace(WorldCcwStaysCcw(f.viewProjection) ? GL_CCW : GL_CW);
  glDisable(GL_BLEND);
  UseWorldProgram(f);
  // These meshes live for this call only, so every icon drawn costs a fresh upload.
  GpuMesh parts[4];
  const voxel::SubMesh* src[4] = {&mesh.opaque, &mesh.cutout, &mesh.transparent, &mesh.water};
  for (int i = 0; i < 4; ++i) parts[i].Upload(*src[i], indices_);
  glBindVertexArray(indices_.vao());
  for (int i = 0; i < 4; ++i) stats.drawCalls += parts[i].Draw();
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace platform
