#include "platform/render/shaders.h"

namespace platform::shaders {

// Voxel faces: vertex colour (or one tint) times the face's tile, a fixed
// ambient-plus-sun shading by normal, corner occlusion, the light the mesher
// stored (sunlight dims at night, torch light does not, and a flame lights
// itself), and fog by distance. A face's tile coordinates are its position
// across the face, one tile per cell, so merged faces repeat the tile; plants
// and torches name their tile corners instead (MeshVertexLook).
//
// There are no vertex attributes: vertex 4q + i is corner i of packed quad q
// (voxel/mesh.h), fetched from the mesh's texture (kQuadsPerRow a row) and
// expanded here as voxel::ExpandQuad does on the CPU.
const char* const kWorldVertex = R"(
precision highp usampler2D;
uniform usampler2D u_quads;
uniform mat4 u_viewProj;
uniform mat4 u_model;
uniform vec3 u_eye;
uniform vec3 u_sunDir;
uniform float u_daylight;
uniform vec4 u_tint;
uniform float u_tintMix;
uniform vec4 u_mul;
out vec4 v_color;
out vec3 v_uv;
out float v_dist;
vec3 Axis(int a) { return vec3(a == 0 ? 1.0 : 0.0, a == 1 ? 1.0 : 0.0, a == 2 ? 1.0 : 0.0); }
void main() {
  int id = gl_VertexID;
  uvec4 q = texelFetch(u_quads, ivec2((id >> 2) & 255, id >> 10), 0);
  int i = id & 3;
  vec3 cell = vec3(float(q.x & 1023u), float((q.x >> 10) & 1023u), float((q.x >> 20) & 1023u));
  float w = float(q.y & 1023u), h = float((q.y >> 10) & 1023u);
  int face = int((q.y >> 20) & 7u), form = int((q.y >> 23) & 3u), aux = int((q.y >> 25) & 7u);
  int a = face / 2;
  float sign = (face & 1) == 0 ? 1.0 : -1.0;
  vec3 A = Axis(a), U = Axis((a + 1) % 3), V = Axis((a + 2) % 3);
  // The corner along (u, v): negative faces wind the other way.
  int k = form != 1 && sign < 0.0 ? (4 - i) & 3 : i;
  float cu = k == 1 || k == 2 ? 1.0 : 0.0, cv = k >= 2 ? 1.0 : 0.0;
  vec3 a_pos;
  vec3 a_normal = A * sign;
  float look = 0.0;
  if (form == 0) {
    a_pos = A * (dot(cell, A) + 0.5 * sign) + U * (dot(cell, U) - 0.5 + cu * w) + V * (dot(cell, V) - 0.5 + cv * h);
  } else if (form == 1) {
    // A plant's card: a low tuft across the cell's diagonal.
    float r = 0.3;
    vec3 e0 = (face & 1) == 0 ? vec3(-r, 0.0, -r) : vec3(-r, 0.0, r);
    vec3 e1 = (face & 1) == 0 ? vec3(r, 0.0, r) : vec3(r, 0.0, -r);
    a_pos = (cell + (cu > 0.5 ? e1 : e0)) + vec3(0.0, cv > 0.5 ? -0.5 + 0.55 : -0.5, 0.0);
    a_normal = vec3(0.0, 1.0, 0.0);
    look = 2.0 + 4.0 * cu + 8.0 * cv;
  } else {
    // A face of a torch's post, which stands against the face it is on.
    vec3 n = Axis(aux / 2) * ((aux & 1) == 0 ? 1.0 : -1.0);
    bool wall = n.y == 0.0;
    vec3 c = cell - n * (wall ? 0.38 : 0.0);
    vec3 lo = c + vec3(-0.06, -0.5 + (wall ? 0.2 : 0.0), -0.06);
    vec3 hi = vec3(c.x + 0.06, lo.y + 0.55, c.z + 0.06);
    a_pos = A * dot(sign > 0.0 ? hi : lo, A) + U * dot(cu > 0.5 ? hi : lo, U) + V * dot(cv > 0.5 ? hi : lo, V);
    // Side faces keep the tile upright.
    int t = (a + 2) % 3 == 1 || a == 1 ? k : (k == 1 ? 3 : k == 3 ? 1 : k);
    look = 3.0 + 4.0 * (t == 1 || t == 2 ? 1.0 : 0.0) + 8.0 * (t >= 2 ? 1.0 : 0.0);
  }
  vec4 a_color = vec4(float(q.z & 255u), float((q.z >> 8) & 255u), float((q.z >> 16) & 255u), float(q.z >> 24)) / 255.0;
  float a_light = float(q.w & 255u);
  vec3 a_tile = vec3(float((q.w >> 8) & 255u), float((q.w >> 16) & 255u), look);
  float a_ao = float((q.w >> (24u + 2u * uint(k))) & 3u);
  vec4 world = u_model * vec4(a_pos, 1.0);
  gl_Position = u_viewProj * world;
  vec3 nw = normalize(mat3(u_model) * a_normal);
  float sun = max(dot(nw, u_sunDir), 0.0) * u_daylight;
  float shade = 0.52 + 0.12 * nw.y + 0.42 * sun;
  float ao = mix(0.48, 1.0, a_ao / 3.0);
  float sky = (0.22 + 0.78 * a_light / 15.0) * (0.3 + 0.7 * u_daylight);
  float t = a_tile.y / 15.0;
  vec3 light = max(vec3(sky), vec3(1.0, 0.8, 0.55) * (t * t * 1.1));
  if (mod(look, 2.0) > 0.5) {
    shade = 1.0;
    ao = 1.0;
    light = vec3(1.25);
  }
  vec3 an = abs(a_normal);
  vec2 uv = an.x > 0.5 ? a_pos.zy : (an.y > 0.5 ? a_pos.xz : a_pos.xy);
  uv += 0.5;
  if (mod(floor(look / 2.0), 2.0) > 0.5) uv = vec2(mod(floor(look / 4.0), 2.0), mod(floor(look / 8.0), 2.0));
  v_uv = vec3(uv, a_tile.x);
  vec4 base = mix(a_color * u_mul, u_tint, u_tintMix);
  v_color = vec4(base.rgb * shade * ao * light, base.a);
  v_dist = length(world.xyz - u_eye);
}
)";

// A tile texel of 128 leaves the colour as it is (block_tiles.h); u_texMix
// fades the tiles (the preview keeps its own colour, the blocks' shapes faint).
const char* const kWorldFragment = R"(
precision mediump sampler2DArray;
in vec4 v_color;
in vec3 v_uv;
in float v_dist;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
uniform float u_alphaCut;
uniform float u_maxAlpha;
uniform float u_texMix;
uniform sampler2DArray u_tiles;
out vec4 o_color;
void main() {
  vec4 t = texture(u_tiles, v_uv);
  vec4 c = v_color;
  c.rgb *= mix(vec3(1.0), t.rgb * (255.0 / 128.0), u_texMix);
  c.a *= mix(1.0, t.a, u_texMix);
  c.a = min(c.a, u_maxAlpha);
  if (c.a < u_alphaCut) discard;
  float f = clamp((v_dist - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
  c.rgb = mix(c.rgb, u_fogColor, f * f);
  o_color = c;
}
)";

// One triangle over the whole screen at the far plane; each pixel looks up
// its view ray.
const char* const kSkyVertex = R"(
out vec2 v_ndc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_sunDir;
uniform float u_daylight;
out vec4 o_color;
void main() {
  vec4 a = u_invViewProj * vec4(v_ndc, -1.0, 1.0);
  vec4 b = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float h = dir.y;
  vec3 c = mix(u_horizon, u_zenith, pow(clamp(h, 0.0, 1.0), 0.55));
  c = mix(c, u_horizon * 0.82, clamp(-h * 4.0, 0.0, 1.0));
  float s = max(dot(dir, u_sunDir), 0.0);
  vec3 sunColor = mix(vec3(1.0, 0.55, 0.3), vec3(1.0, 0.97, 0.86), u_daylight);
  c += sunColor * (smoothstep(0.9975, 0.999, s) * 0.9 + pow(s, 48.0) * 0.25) * step(-0.05, u_sunDir.y);
  // At night: stars (one in a few hundred cells of a grid over the sky,
  // twinkle-free) and the moon, opposite the sun, with a faint halo.
  float night = 1.0 - smoothstep(0.3, 0.6, u_daylight);
  if (night > 0.0) {
    vec3 cell = floor(dir * 150.0);
    float h = fract(sin(dot(cell, vec3(12.9898, 78.233, 45.164))) * 43758.5453);
    float star = step(0.9965, h) * (0.55 + 0.45 * fract(h * 917.0)) * smoothstep(0.02, 0.2, dir.y);
    vec3 moonDir = -u_sunDir;
    float m = max(dot(dir, moonDir), 0.0);
    float disc = smoothstep(0.9986, 0.99905, m);
    float crater = 0.86 + 0.14 * sin(dir.x * 900.0) * sin(dir.z * 900.0);
    vec3 moon = vec3(0.92, 0.94, 1.0) * disc * crater + vec3(0.35, 0.4, 0.55) * pow(m, 90.0) * 0.5;
    c += night * (vec3(star) * (1.0 - disc) + moon * step(-0.05, moonDir.y));
  }
  o_color = vec4(c, 1.0);
}
)";

// Positions in world space, one colour: the outline cube.
const char* const kFlatVertex = R"(
layout(location = 0) in vec3 a_pos;
uniform mat4 u_viewProj;
void main() { gl_Position = u_viewProj * vec4(a_pos, 1.0); }
)";

const char* const kFlatFragment = R"(
uniform vec4 u_color;
out vec4 o_color;
void main() { o_color = u_color; }
)";

// The world's picture scaled over the whole output: one triangle, the
// picture's lower-left `u_extent` of its texture filtered linearly.
const char* const kScaleVertex = R"(
uniform vec2 u_extent;
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p * u_extent;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kScaleFragment = R"(
in vec2 v_uv;
uniform sampler2D u_picture;
out vec4 o_color;
void main() { o_color = texture(u_picture, v_uv); }
)";

// Interface quads in screen pixels (origin bottom-left). a_local runs 0..1
// over the widget's rectangle and drives the fill methods: a_fill is
// (method, amount, origin, clockwise) with method 0 none, 1 horizontal,
// 2 vertical, 3 radial. a_mode 1 reads the texture's red channel as coverage
// (glyphs), 0 reads it as colour.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec4 a_fill;
layout(location = 5) in float a_mode;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec4 v_fill;
out float v_mode;
void main() {
  gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
  v_uv = a_uv;
  v_color = a_color;
  v_local = a_local;
  v_fill = a_fill;
  v_mode = a_mode;
}
)";

const char* const kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
in vec4 v_fill;
in float v_mode;
uniform sampler2D u_tex;
out vec4 o_color;
const float TAU = 6.28318530718;
void main() {
  int method = int(v_fill.x + 0.5);
  float amount = v_fill.y;
  int origin = int(v_fill.z + 0.5);
  if (method != 0 && amount < 1.0) {
    float t;
    if (method == 1) {
      t = origin == 1 ? 1.0 - v_local.x : v_local.x;
    } else if (method == 2) {
      t = origin == 1 ? 1.0 - v_local.y : v_local.y;
    } else {
      vec2 d = v_local - 0.5;
      float cw = atan(d.x, d.y);
      float start = float(origin) * TAU * 0.25;
      t = v_fill.w > 0.5 ? fract((cw - start) / TAU + 1.0) : fract((start - cw) / TAU + 1.0);
    }
    if (t >= amount) discard;
  }
  vec4 tex = texture(u_tex, v_uv);
  if (v_mode > 0.5) tex = vec4(1.0, 1.0, 1.0, tex.r);
  o_color = tex * v_color;
}
)";

}  // namespace platform::shaders
