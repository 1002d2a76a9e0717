#include "platform/render/world_pass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/shaders.h"
#include "platform/render/view_math.h"
#include "platform/render/wire_cube.h"

namespace platform {
namespace {

// Water keeps this much opacity at most, whatever its colour's alpha says.
constexpr float kWaterMaxAlpha = 0.72f;

void SetMat4(GlProgram& p, const char* name, const glm::mat4& m) {
  glUniformMatrix4fv(p.Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}
void SetVec3(GlProgram& p, const char* name, glm::vec3 v) { glUniform3f(p.Uniform(name), v.x, v.y, v.z); }
void SetVec4(GlProgram& p, const char* name, glm::vec4 v) { glUniform4f(p.Uniform(name), v.x, v.y, v.z, v.w); }

}  // namespace

WorldPass::WorldPass()
    : world_("world", shaders::kWorldVertex, shaders::kWorldFragment),
      sky_("sky", shaders::kSkyVertex, shaders::kSkyFragment),
      flat_("flat", shaders::kFlatVertex, shaders::kFlatFragment) {
  glGenVertexArrays(1, &empty_vao_);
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
}

WorldPass::~WorldPass() {
  glDeleteBuffers(1, &outline_vbo_);
  glDeleteVertexArrays(1, &outline_vao_);
  glDeleteVertexArrays(1, &empty_vao_);
}

void WorldPass::DrawSky(const Frame& f, RenderStats& stats) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  sky_.Use();
  SetMat4(sky_, "u_invViewProj", glm::inverse(f.viewProjection));
  SetVec3(sky_, "u_zenith", f.sky.zenith);
  SetVec3(sky_, "u_horizon", f.sky.horizon);
  SetVec3(sky_, "u_sunDir", f.sky.sunDirection);
  glUniform1f(sky_.Uniform("u_daylight"), f.sky.daylight);
  glBindVertexArray(empty_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
}

void WorldPass::UseWorldProgram(const Frame& f) {
  world_.Use();
  SetMat4(world_, "u_viewProj", f.viewProjection);
  SetMat4(world_, "u_model", glm::mat4(1));
  SetVec3(world_, "u_eye", f.eye);
  SetVec3(world_, "u_sunDir", f.sky.sunDirection);
  glUniform1f(world_.Uniform("u_daylight"), f.sky.daylight);
  SetVec3(world_, "u_fogColor", f.sky.horizon);
  glUniform2f(world_.Uniform("u_fog"), f.fogStart, f.fogEnd);
  SetVec4(world_, "u_tint", glm::vec4(1));
  SetVec4(world_, "u_mul", glm::vec4(1));
  glUniform1f(world_.Uniform("u_tintMix"), 0);
  glUniform1f(world_.Uniform("u_alphaCut"), 0);
  glUniform1f(world_.Uniform("u_maxAlpha"), 1);
}

void WorldPass::Draw(const RenderScene& scene, RenderStats& stats) {
  Frame f;
  f.viewProjection = scene.projection * scene.view;
  f.eye = EyeOf(scene.view);
  f.sky = scene.sky;
  f.fogEnd = scene.viewDistance;
  f.fogStart = scene.viewDistance * 0.6f;
  DrawSky(f, stats);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(WorldCcwStaysCcw(f.viewProjection) ? GL_CCW : GL_CW);
  glDisable(GL_BLEND);

  std::vector<GpuChunk*> visible;
  if (scene.world) {
    stats.chunksMeshed = chunks_.Sync(scene.chunks, indices_);
    stats.chunksMeshedTotal += stats.chunksMeshed;
    const Frustum frustum(f.viewProjection);
    const float reach = scene.viewDistance + voxel::kChunkSize;
    chunks_.ForEach([&](GpuChunk& c) {
      const glm::vec3 centre = (c.boxMin + c.boxMax) * 0.5f;
      const glm::vec2 flat(centre.x - f.eye.x, centre.z - f.eye.z);
      if (glm::dot(flat, flat) > reach * reach) return;
      if (!frustum.Intersects(c.boxMin, c.boxMax)) return;
      visible.push_back(&c);
    });
  } else {
    chunks_.Clear();
  }
  stats.chunksResident = static_cast<int>(chunks_.size());
  stats.chunksDrawn = static_cast<int>(visible.size());

  UseWorldProgram(f);
  auto draw = [&](GpuChunk& c, GpuMesh& m) {
    if (m.empty()) return;
    SetMat4(world_, "u_model", glm::translate(glm::mat4(1), c.origin));
    stats.drawCalls += m.Draw(indices_);
    stats.quadsDrawn += static_cast<long>(m.quads());
  };
  // Near to far, so that the depth test rejects hidden faces early.
  auto distance = [&](const GpuChunk* c) { return glm::length((c->boxMin + c->boxMax) * 0.5f - f.eye); };
  std::sort(visible.begin(), visible.end(), [&](const GpuChunk* a, const GpuChunk* b) { return distance(a) < distance(b); });
  for (GpuChunk* c : visible) draw(*c, c->opaque);
  SyncMeshes(scene, stats);
  DrawMeshes(scene, false, stats);
  glDisable(GL_CULL_FACE);
  glUniform1f(world_.Uniform("u_alphaCut"), 0.5f);
  for (GpuChunk* c : visible) draw(*c, c->cutout);
  glUniform1f(world_.Uniform("u_alphaCut"), 0);
  glEnable(GL_CULL_FACE);

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  DrawOutline(scene, f, stats);

  world_.Use();
  glDepthMask(GL_FALSE);
  for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
    glUniform1f(world_.Uniform("u_maxAlpha"), 1);
    draw(**it, (*it)->transparent);
    glUniform1f(world_.Uniform("u_maxAlpha"), kWaterMaxAlpha);
    draw(**it, (*it)->water);
  }
  glUniform1f(world_.Uniform("u_maxAlpha"), 1);
  DrawMeshes(scene, true, stats);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

void WorldPass::DrawOutline(const RenderScene& scene, const Frame& f, RenderStats& stats) {
  if (!scene.outlineCell) return;
  flat_.Use();
  SetMat4(flat_, "u_viewProj", f.viewProjection * glm::translate(glm::mat4(1), glm::vec3(*scene.outlineCell)));
  glBindVertexArray(outline_vao_);
  // The part hidden behind blocks stays faintly visible, so the next cell to
  // build can be found from anywhere near the site.
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glm::vec4 faint = scene.outlineColor;
  faint.a *= 0.3f;
  SetVec4(flat_, "u_color", faint);
  glDrawArrays(GL_TRIANGLES, 0, outline_vertices_);
  glEnable(GL_DEPTH_TEST);
  SetVec4(flat_, "u_color", scene.outlineColor);
  glDrawArrays(GL_TRIANGLES, 0, outline_vertices_);
  glDepthMask(GL_TRUE);
  stats.drawCalls += 2;
}

void WorldPass::SyncMeshes(const RenderScene& scene, RenderStats& stats) {
  std::vector<std::unique_ptr<MeshEntry>> kept;
  for (const SceneMesh& m : scene.meshes) {
    auto found = std::find_if(meshes_.begin(), meshes_.end(),
                              [&](const auto& e) { return e && m.mesh && e->source.lock() == m.mesh; });
    if (found != meshes_.end()) {
      kept.push_back(std::move(*found));
      continue;
    }
    auto entry = std::make_unique<MeshEntry>();
    if (m.mesh) {
      entry->source = m.mesh;
      const voxel::SubMesh* parts[4] = {&m.mesh->opaque, &m.mesh->transparent, &m.mesh->cutout, &m.mesh->water};
      for (int i = 0; i < 4; ++i) entry->parts[i].Upload(*parts[i], indices_);
      ++stats.chunksMeshed;
    }
    kept.push_back(std::move(entry));
  }
  meshes_ = std::move(kept);
}

void WorldPass::DrawMeshes(const RenderScene& scene, bool translucent, RenderStats& stats) {
  world_.Use();
  for (std::size_t i = 0; i < scene.meshes.size(); ++i) {
    const SceneMesh& m = scene.meshes[i];
    if (m.translucent != translucent || !m.mesh) continue;
    MeshEntry& e = *meshes_[i];
    SetMat4(world_, "u_model", m.model);
    if (!translucent) {
      SetVec4(world_, "u_mul", m.color);
      for (GpuMesh& part : e.parts) {
        stats.drawCalls += part.Draw(indices_);
        stats.quadsDrawn += static_cast<long>(part.quads());
      }
      continue;
    }
    glUniform1f(world_.Uniform("u_tintMix"), 1);
    SetVec4(world_, "u_tint", m.color);
    // Depth first, then colour where the depth matches: only the nearest
    // surface shows, so the preview has one even translucency. Pushed back a
    // little, so that where a block of the house already stands in a cell of
    // the preview the block wins cleanly instead of striping with it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 4.0f);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (GpuMesh& part : e.parts) stats.drawCalls += part.Draw(indices_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    for (GpuMesh& part : e.parts) {
      stats.drawCalls += part.Draw(indices_);
      stats.quadsDrawn += static_cast<long>(part.quads());
    }
    glDepthFunc(GL_LESS);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  glUniform1f(world_.Uniform("u_tintMix"), 0);
  SetVec4(world_, "u_mul", glm::vec4(1));
  SetMat4(world_, "u_model", glm::mat4(1));
}

void WorldPass::DrawIcon(const voxel::ChunkMesh& mesh, glm::vec3 box_min, glm::vec3 box_max, RenderStats& stats) {
  const glm::vec3 centre = (box_min + box_max) * 0.5f;
  const float radius = std::max(glm::length(box_max - box_min) * 0.5f, 0.5f);
  const glm::vec3 eye = centre + glm::normalize(glm::vec3(-1.0f, 0.8f, -1.2f)) * radius * 3.0f;
  Frame f;
  f.viewProjection = glm::ortho(-radius, radius, -radius, radius, radius * 0.5f, radius * 6.0f) *
                     glm::lookAt(eye, centre, glm::vec3(0, 1, 0));
  f.eye = eye;
  f.sky = DaySky();
  f.sky.sunDirection = glm::normalize(glm::vec3(-0.5f, 0.8f, -0.3f));
  f.fogStart = 1e6f;
  f.fogEnd = 2e6f;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glFrontFace(WorldCcwStaysCcw(f.viewProjection) ? GL_CCW : GL_CW);
  glDisable(GL_BLEND);
  UseWorldProgram(f);
  GpuMesh parts[4];
  const voxel::SubMesh* src[4] = {&mesh.opaque, &mesh.cutout, &mesh.transparent, &mesh.water};
  for (int i = 0; i < 4; ++i) {
    parts[i].Upload(*src[i], indices_);
    stats.drawCalls += parts[i].Draw(indices_);
  }
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace platform
