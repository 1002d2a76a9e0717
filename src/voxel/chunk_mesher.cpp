#include "voxel/chunk_mesher.h"

#include <vector>

#include "voxel/mesh_faces.h"

namespace voxel {
namespace detail {

void LookOf(const MeshVolume& vol, glm::ivec3 p, int face, FaceLook& look) {
  look.visible = false;
  const MeshCell& self = vol.at(p);
  const glm::ivec3 n = kFaceNormals[face];
  const glm::ivec3 front = p + n;
  const MeshCell& next = vol.at(front);
  if (!FaceVisible(self, next)) return;
  look.visible = true;
  look.kind = static_cast<std::uint8_t>(self.kind);
  look.color = (face == 2 ? self.top : self.side).Packed();
  look.light = next.light;
  const FaceAxes ax = AxesOf(face);
  glm::ivec3 U(0), V(0);
  U[ax.u] = 1;
  V[ax.v] = 1;
  static constexpr int kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int k = 0; k < 4; ++k) {
    const glm::ivec3 su = U * (kCorners[k][0] ? 1 : -1);
    const glm::ivec3 sv = V * (kCorners[k][1] ? 1 : -1);
    const int s1 = Occludes(vol.at(front + su)), s2 = Occludes(vol.at(front + sv));
    const int c = Occludes(vol.at(front + su + sv));
    look.ao[k] = static_cast<std::uint8_t>(s1 && s2 ? 0 : 3 - (s1 + s2 + c));
  }
}

SubMesh& SubMeshFor(ChunkMesh& mesh, MeshKind kind) {
  switch (kind) {
    case MeshKind::Transparent:
      return mesh.transparent;
    case MeshKind::Water:
      return mesh.water;
    case MeshKind::Cutout:
      return mesh.cutout;
    default:
      return mesh.opaque;
  }
}

namespace {

MeshVertex Vertex(glm::vec3 p, glm::ivec3 n, std::uint8_t ao, Color32 color, std::uint8_t light) {
  MeshVertex v;
  v.x = p.x;
  v.y = p.y;
  v.z = p.z;
  v.nx = static_cast<std::int8_t>(n.x);
  v.ny = static_cast<std::int8_t>(n.y);
  v.nz = static_cast<std::int8_t>(n.z);
  v.ao = ao;
  v.color = color;
  v.light = light;
  return v;
}

// An axis-aligned box given by its min and max corners, five or six faces.
void EmitBox(SubMesh& sub, glm::vec3 lo, glm::vec3 hi, Color32 color, bool bottom) {
  for (int face = 0; face < 6; ++face) {
    if (face == 3 && !bottom) continue;
    const FaceAxes ax = AxesOf(face);
    glm::vec3 c[4];
    static constexpr int kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
      glm::vec3 p;
      p[ax.a] = ax.sign > 0 ? hi[ax.a] : lo[ax.a];
      p[ax.u] = kCorners[k][0] ? hi[ax.u] : lo[ax.u];
      p[ax.v] = kCorners[k][1] ? hi[ax.v] : lo[ax.v];
      c[k] = p;
    }
    const glm::ivec3 n = kFaceNormals[face];
    if (ax.sign > 0)
      for (int k : {0, 1, 2, 3}) sub.vertices.push_back(Vertex(c[k], n, 3, color, 15));
    else
      for (int k : {0, 3, 2, 1}) sub.vertices.push_back(Vertex(c[k], n, 3, color, 15));
  }
}

}  // namespace

void EmitQuad(ChunkMesh& mesh, glm::ivec3 p, int face, int w, int h, const FaceLook& look) {
  const FaceAxes ax = AxesOf(face);
  const glm::ivec3 n = kFaceNormals[face];
  const float plane = static_cast<float>(p[ax.a]) + 0.5f * static_cast<float>(ax.sign);
  const float u0 = static_cast<float>(p[ax.u]) - 0.5f, v0 = static_cast<float>(p[ax.v]) - 0.5f;
  const float us[4] = {u0, u0 + static_cast<float>(w), u0 + static_cast<float>(w), u0};
  const float vs[4] = {v0, v0, v0 + static_cast<float>(h), v0 + static_cast<float>(h)};
  SubMesh& sub = SubMeshFor(mesh, static_cast<MeshKind>(look.kind));
  const Color32 color = Color32::FromPacked(look.color);
  static constexpr int kPositive[4] = {0, 1, 2, 3};
  static constexpr int kNegative[4] = {0, 3, 2, 1};
  const int* order = ax.sign > 0 ? kPositive : kNegative;
  for (int i = 0; i < 4; ++i) {
    const int k = order[i];
    glm::vec3 pos;
    pos[ax.a] = plane;
    pos[ax.u] = us[k];
    pos[ax.v] = vs[k];
    sub.vertices.push_back(Vertex(pos, n, look.ao[k], color, look.light));
  }
}

void EmitCutout(ChunkMesh& mesh, glm::ivec3 p, const MeshCell& cell) {
  const glm::vec3 c(p);
  const float r = 0.45f;
  const glm::vec3 ends[2][2] = {{c + glm::vec3(-r, 0, -r), c + glm::vec3(r, 0, r)},
                                {c + glm::vec3(-r, 0, r), c + glm::vec3(r, 0, -r)}};
  for (const auto& e : ends) {
    const glm::vec3 lo(0, -0.5f, 0), hi(0, 0.5f, 0);
    for (glm::vec3 q : {e[0] + lo, e[1] + lo, e[1] + hi, e[0] + hi})
      mesh.cutout.vertices.push_back(Vertex(q, {0, 1, 0}, 3, cell.side, cell.light));
  }
}

void EmitTorch(ChunkMesh& mesh, const TorchInstance& torch) {
  // A short post; on a wall it stands against the supporting block.
  glm::vec3 c(torch.cell);
  c -= glm::vec3(torch.normal) * (torch.normal.y == 0 ? 0.38f : 0.0f);
  const glm::vec3 lo = c + glm::vec3(-0.06f, -0.5f + (torch.normal.y == 0 ? 0.2f : 0.0f), -0.06f);
  const glm::vec3 hi = glm::vec3(c.x + 0.06f, lo.y + 0.55f, c.z + 0.06f);
  EmitBox(mesh.opaque, lo, hi, Color32(255, 204, 96), true);
}

}  // namespace detail

using namespace detail;

ChunkMesh MeshGreedy(const MeshVolume& vol) {
  ChunkMesh mesh;
  const int dims[3] = {vol.sizeX(), vol.sizeY(), vol.sizeZ()};
  std::vector<FaceLook> mask;
  for (int face = 0; face < 6; ++face) {
    const FaceAxes ax = AxesOf(face);
    const int du = dims[ax.u], dv = dims[ax.v];
    mask.assign(static_cast<std::size_t>(du * dv), FaceLook{});
    for (int s = 0; s < dims[ax.a]; ++s) {
      glm::ivec3 p;
      p[ax.a] = s;
      const glm::ivec3 n = kFaceNormals[face];
      bool any = false;
      for (int j = 0; j < dv; ++j)
        for (int i = 0; i < du; ++i) {
          p[ax.u] = i;
          p[ax.v] = j;
          FaceLook& m = mask[static_cast<std::size_t>(j * du + i)];
          // Most cells show no face this way: decide that before shading.
          if (!FaceVisible(vol.at(p), vol.at(p + n))) {
            m.visible = false;
            continue;
          }
          LookOf(vol, p, face, m);
          any = true;
        }
      if (!any) continue;
      for (int j = 0; j < dv; ++j) {
        for (int i = 0; i < du;) {
          const FaceLook look = mask[static_cast<std::size_t>(j * du + i)];
          if (!look.visible) {
            ++i;
            continue;
          }
          int w = 1, h = 1;
          if (look.UniformAo()) {
            while (i + w < du && mask[static_cast<std::size_t>(j * du + i + w)] == look) ++w;
            for (bool grow = true; grow && j + h < dv;) {
              for (int k = 0; k < w; ++k)
                if (!(mask[static_cast<std::size_t>((j + h) * du + i + k)] == look)) {
                  grow = false;
                  break;
                }
              if (grow) ++h;
            }
          }
          p[ax.u] = i;
          p[ax.v] = j;
          EmitQuad(mesh, p, face, w, h, look);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) mask[static_cast<std::size_t>((j + y) * du + i + x)].visible = false;
          i += w;
        }
      }
    }
  }
  for (int y = 0; y < dims[1]; ++y)
    for (int z = 0; z < dims[2]; ++z)
      for (int x = 0; x < dims[0]; ++x)
        if (vol.at(x, y, z).kind == MeshKind::Cutout) EmitCutout(mesh, {x, y, z}, vol.at(x, y, z));
  for (const TorchInstance& t : vol.torches) EmitTorch(mesh, t);
  return mesh;
}

}  // namespace voxel
