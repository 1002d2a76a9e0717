#include "voxel/mesh.h"

#include "voxel/grid.h"

namespace voxel {
namespace {

// Face direction f's axis a and the in-plane axes u, v with u x v = +a.
struct Axes {
  int a, u, v, sign;
};
constexpr Axes AxesOfFace(int face) { return {face / 2, (face / 2 + 1) % 3, (face / 2 + 2) % 3, face % 2 ? -1 : 1}; }

// The corner (0,0) (1,0) (1,1) (0,1) along (u, v) of drawn vertex i: the
// corners wind the other way on negative faces.
constexpr int kCornerOf[2][4] = {{0, 1, 2, 3}, {0, 3, 2, 1}};
constexpr int kAlongU[4] = {0, 1, 1, 0}, kAlongV[4] = {0, 0, 1, 1};

std::uint8_t OwnCorner(int corner, std::uint8_t extra = 0) {
  using namespace MeshVertexLook;
  static constexpr std::uint8_t kBits[4] = {0, kCornerU, kCornerU | kCornerV, kCornerV};
  return static_cast<std::uint8_t>(kOwnCorner | kBits[corner] | extra);
}

void SetPosition(MeshVertex& v, glm::vec3 p) {
  v.x = p.x;
  v.y = p.y;
  v.z = p.z;
}

void SetNormal(MeshVertex& v, glm::ivec3 n) {
  v.nx = static_cast<std::int8_t>(n.x);
  v.ny = static_cast<std::int8_t>(n.y);
  v.nz = static_cast<std::int8_t>(n.z);
}

// A plant is a low tuft, not a card the height of a block: at the player's
// feet a full-height plant fills the foreground.
void ExpandPlant(glm::ivec3 cell, int card, MeshVertex out[4]) {
  const glm::vec3 c(cell);
  const float r = 0.3f, height = 0.55f;
  const glm::vec3 ends[2][2] = {{c + glm::vec3(-r, 0, -r), c + glm::vec3(r, 0, r)},
                                {c + glm::vec3(-r, 0, r), c + glm::vec3(r, 0, -r)}};
  const auto& e = ends[card & 1];
  const glm::vec3 lo(0, -0.5f, 0), hi(0, -0.5f + height, 0);
  const glm::vec3 q[4] = {e[0] + lo, e[1] + lo, e[1] + hi, e[0] + hi};
  for (int k = 0; k < 4; ++k) {
    SetPosition(out[k], q[k]);
    SetNormal(out[k], {0, 1, 0});
    out[k].look = OwnCorner(k);
  }
}

// A torch is a short post; on a wall it stands against the supporting
// block. Each face is the whole tile, side faces keep it upright.
void ExpandTorchFace(glm::ivec3 cell, int face, glm::ivec3 normal, MeshVertex out[4]) {
  glm::vec3 c(cell);
  c -= glm::vec3(normal) * (normal.y == 0 ? 0.38f : 0.0f);
  const glm::vec3 lo = c + glm::vec3(-0.06f, -0.5f + (normal.y == 0 ? 0.2f : 0.0f), -0.06f);
  const glm::vec3 hi = glm::vec3(c.x + 0.06f, lo.y + 0.55f, c.z + 0.06f);
  const Axes ax = AxesOfFace(face);
  for (int i = 0; i < 4; ++i) {
    const int k = kCornerOf[ax.sign < 0][i];
    glm::vec3 p;
    p[ax.a] = ax.sign > 0 ? hi[ax.a] : lo[ax.a];
    p[ax.u] = kAlongU[k] ? hi[ax.u] : lo[ax.u];
    p[ax.v] = kAlongV[k] ? hi[ax.v] : lo[ax.v];
    SetPosition(out[i], p);
    SetNormal(out[i], kFaceNormals[face]);
    const int corner = ax.v == 1 || ax.a == 1 ? k : (k == 1 ? 3 : k == 3 ? 1 : k);
    out[i].look = OwnCorner(corner, MeshVertexLook::kGlows);
  }
}

}  // namespace

void ExpandQuad(const PackedQuad& quad, MeshVertex out[4]) {
  const glm::ivec3 cell(static_cast<int>(quad.place & 1023u), static_cast<int>(quad.place >> 10 & 1023u),
                        static_cast<int>(quad.place >> 20 & 1023u));
  const int w = static_cast<int>(quad.shape & 1023u), h = static_cast<int>(quad.shape >> 10 & 1023u);
  const int face = static_cast<int>(quad.shape >> 20 & 7u) % 6;
  const auto form = static_cast<QuadForm>(quad.shape >> 23 & 3u);
  const int aux = static_cast<int>(quad.shape >> 25 & 7u) % 6;
  const std::uint32_t shades = quad.lit >> 24;
  const Axes ax = AxesOfFace(face);
  for (int i = 0; i < 4; ++i) {
    MeshVertex& v = out[i];
    v.color = Color32::FromPacked(quad.color);
    v.light = static_cast<std::uint8_t>(quad.lit);
    v.tile = static_cast<std::uint8_t>(quad.lit >> 8);
    v.torchLight = static_cast<std::uint8_t>(quad.lit >> 16);
    const int k = form == QuadForm::Face ? kCornerOf[ax.sign < 0][i] : i;
    v.ao = static_cast<std::uint8_t>(shades >> (2 * k) & 3u);
    v.look = 0;
  }
  switch (form) {
    case QuadForm::Plant:
      ExpandPlant(cell, face, out);
      return;
    case QuadForm::Torch:
      ExpandTorchFace(cell, face, kFaceNormals[aux], out);
      return;
    default:
      break;
  }
  const float plane = static_cast<float>(cell[ax.a]) + 0.5f * static_cast<float>(ax.sign);
  const float u0 = static_cast<float>(cell[ax.u]) - 0.5f, v0 = static_cast<float>(cell[ax.v]) - 0.5f;
  for (int i = 0; i < 4; ++i) {
    const int k = kCornerOf[ax.sign < 0][i];
    glm::vec3 p;
    p[ax.a] = plane;
    p[ax.u] = u0 + static_cast<float>(kAlongU[k] * w);
    p[ax.v] = v0 + static_cast<float>(kAlongV[k] * h);
    SetPosition(out[i], p);
    SetNormal(out[i], kFaceNormals[face]);
  }
}

std::vector<MeshVertex> Vertices(const SubMesh& mesh) {
  std::vector<MeshVertex> out(mesh.quads.size() * 4);
  for (std::size_t q = 0; q < mesh.quads.size(); ++q) ExpandQuad(mesh.quads[q], &out[q * 4]);
  return out;
}

}  // namespace voxel
