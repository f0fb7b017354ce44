/*
 * Each drawing pass is a pair of strings, a vertex and a fragment body, joined by variables whose
 * names, types and flat qualifiers have to match on both sides. The mesh and UI pairs are compiled
 * several times with different #define lines, and both halves must get the same ones. The heavier
 * work (light, fog distance, sky gradient) sits in the vertex half. A screen shade arrives as
 * uShade and turns a colour c into c * a + rgb, so half-transparent black, (0, 0, 0, 0.5), takes
 * 0.8 to 0.4. The blob pass reuses the mesh attribute locations, so the same vertex and instance
 * layout feeds both.
 */
#pragma once
// GLSL bodies (the version line is added when they are built). Everything here stays inside
// GLSL ES 3.00, so the same text runs on phones.
namespace hb::fe::shaders {

// Meshes: one instance per draw item. Lighting is per vertex (sun + ambient), fog by the view
// depth (clamped per pixel). SKIN skins a creature with the bone matrices its pose gave and
// colours its coat; TEXTURED multiplies a generated texture; FACETED takes each triangle's colour
// from its last corner as it is (a flat-faced mesh, welded so that corner carries the face's values).
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aNormal;  // xyz: the normal as 0..1; w: how much the item's colour applies
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColour;
layout(location = 4) in vec4 aBone;
layout(location = 5) in vec4 iModel0;  // the model matrix's first three rows
layout(location = 6) in vec4 iModel1;
layout(location = 7) in vec4 iModel2;
layout(location = 8) in vec4 iColour;
// What only one kind of mesh needs: a textured one its uv scale and offset, a skinned creature its
// bone row, marks, mane colour and mark colour (rgb, 8 bits each).
layout(location = 9) in vec4 iExtra;

uniform mat4 uViewProj;
uniform vec4 uViewDepth;  // the view matrix's third row
uniform vec3 uToSun;
uniform vec3 uSunColour;
uniform vec3 uAmbient;

// The fragments read no uniforms (the software rasteriser's shader runs markedly faster without):
// how far into the fog is worked out here (linear in depth, so it interpolates exactly; clamped
// per pixel), and the fog colour and the shade reach them as flat values.
uniform vec3 uFogColour;
uniform vec2 uFog;  // start, 1 / (end - start)
// A translucent shade over the whole screen, folded into what it covers: rgb is its colour times
// its alpha, a what shows through it ((0, 0, 0, 1) when there is none).
uniform vec4 uShade;
flat out vec4 vShade;
out float vFog;
#ifdef FACETED
// The face's colour and the way to the fog colour from it.
flat out vec4 vColour;
flat out vec3 vToFog;
#else
out vec4 vColour;
flat out vec3 vFogColour;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif

#ifdef SKIN
// Each bone is three texels: the rows of its matrix. A vertex follows two bones.
uniform highp sampler2D uBones;
#define iSkin iExtra

void skin(inout vec3 p, inout vec3 n) {
  int row = int(iSkin.x + 0.5);
  int a = int(aBone.x + 0.5) * 3, b = int(aBone.z + 0.5) * 3;
  float w = aBone.w / 255.0;
  vec4 r0 = mix(texelFetch(uBones, ivec2(a, row), 0), texelFetch(uBones, ivec2(b, row), 0), w);
  vec4 r1 = mix(texelFetch(uBones, ivec2(a + 1, row), 0), texelFetch(uBones, ivec2(b + 1, row), 0), w);
  vec4 r2 = mix(texelFetch(uBones, ivec2(a + 2, row), 0), texelFetch(uBones, ivec2(b + 2, row), 0), w);
  vec4 q = vec4(p, 1.0);
  p = vec3(dot(r0, q), dot(r1, q), dot(r2, q));
  n = vec3(dot(r0.xyz, n), dot(r1.xyz, n), dot(r2.xyz, n));
}

vec3 unpackColour(float v) {
  float r = floor(v / 65536.0);
  float g = floor((v - r * 65536.0) / 256.0);
  return vec3(r, g, v - r * 65536.0 - g * 256.0) / 255.0;
}
bool hasMark(float bit) { return mod(floor(iSkin.y / bit), 2.0) > 0.5; }

// The coat at a rest-pose point: base colour, dapples, paint patches, socks and a blaze.
vec3 coatColour(vec3 rest, vec3 restNormal) {
  float region = aUv.x;
  vec3 base = iColour.rgb;
  vec3 mark = unpackColour(iSkin.w);
  if (region > 0.5 && region < 1.5) return unpackColour(iSkin.z);
  if (region > 1.5 && region < 2.5) return aColour.rgb;
  if (region > 2.5 && region < 3.5) return mix(aColour.rgb, base, 0.25);
  if (region > 5.5) return aColour.rgb * base;
  vec3 c = base;
  if (hasMark(4.0) && region < 0.5) {
    float d = sin(rest.x * 31.0 + 1.7) * sin(rest.y * 27.0) * sin(rest.z * 29.0 + 0.6);
    // Light rings on a dark coat, grey ones on a pale coat.
    vec3 dapple = dot(base, vec3(0.3, 0.59, 0.11)) > 0.62 ? base * 0.72 : min(base * 1.45 + 0.12, vec3(1.0));
    c = mix(c, dapple, smoothstep(0.05, 0.35, d) * 0.8);
  }
  if (hasMark(8.0)) {
    float n = sin(rest.z * 4.3 + 1.1) * sin(rest.y * 5.7 + rest.x * 1.5 + 0.4) + 0.45 * sin(rest.z * 9.0 + rest.y * 7.0);
    c = mix(c, mark, smoothstep(0.18, 0.3, n));
  }
  if (hasMark(1.0) && region > 3.5 && region < 4.5) c = mix(c, mark, smoothstep(0.42, 0.34, rest.y));
  if (hasMark(2.0) && region > 4.5) {
    float stripe = 1.0 - smoothstep(0.025, 0.06, abs(rest.x));
    c = mix(c, mark, stripe * step(0.0, restNormal.y + restNormal.z));
  }
  return c;
}
#endif

void main() {
  vec3 p = aPos;
  vec3 n = aNormal.xyz * 2.0 - 1.0;
#ifdef SKIN
  skin(p, n);
#endif
  vec4 q = vec4(p, 1.0);
  vec4 world = vec4(dot(iModel0, q), dot(iModel1, q), dot(iModel2, q), 1.0);
  // Normals through a scaled model: divide by the squared axis scales (no shear assumed).
  vec3 scale2 = iModel0.xyz * iModel0.xyz + iModel1.xyz * iModel1.xyz + iModel2.xyz * iModel2.xyz;
  vec3 v = n / max(scale2, vec3(1e-8));
  vec3 wn = normalize(vec3(dot(iModel0.xyz, v), dot(iModel1.xyz, v), dot(iModel2.xyz, v)));
  vec3 light = uAmbient + uSunColour * max(dot(wn, uToSun), 0.0);
#ifdef SKIN
  vColour = vec4(coatColour(aPos, aNormal.xyz * 2.0 - 1.0) * light, aColour.a * iColour.a);
#else
  // The rider's face and the hooves keep their own colour.
  vec3 tint = mix(vec3(1.0), iColour.rgb, aNormal.w);
  vColour = vec4(aColour.rgb * tint * light, aColour.a * iColour.a);
#endif
#ifdef TEXTURED
  vUv = aUv * iExtra.xy + iExtra.zw;
#endif
  vFog = (-dot(uViewDepth, world) - uFog.x) * uFog.y;
  vShade = uShade;
#ifdef FACETED
  vToFog = uFogColour - vColour.rgb;
#else
  vFogColour = uFogColour;
#endif
  gl_Position = uViewProj * world;
}
)";

// Fog is clamped here and not at the corners because a triangle may straddle the fog's start: with
// corner values -0.5 and 0.5 the middle is 0, no fog, whereas corners clamped first would give
// 0.25 there. The FACETED sum c + f * (fog - c) is the same blend as mix, with the difference
// already taken at the vertex. That difference uses the untextured colour, so FACETED and TEXTURED
// do not combine. The order matters: texture, fog, clamp to 1, then shade. A lit 1.4 under a half
// black shade must end at 0.5, not 0.7.
inline constexpr const char* kMeshFragment = R"(
flat in vec4 vShade;
in float vFog;
#ifdef FACETED
flat in vec4 vColour;
flat in vec3 vToFog;
#else
in vec4 vColour;
flat in vec3 vFogColour;
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
layout(location = 0) out vec4 oColour;
void main() {
  vec4 c = vColour;
#ifdef TEXTURED
  c.rgb *= texture(uTexture, vUv).rgb;
#endif
#ifdef FACETED
  oColour = vec4(clamp(c.rgb + clamp(vFog, 0.0, 1.0) * vToFog, 0.0, 1.0) * vShade.a + vShade.rgb, c.a);
#else
  // Lit colours can pass white; the frame would clip them before a shade went over it.
  oColour = vec4(clamp(mix(c.rgb, vFogColour, clamp(vFog, 0.0, 1.0)), 0.0, 1.0) * vShade.a + vShade.rgb, c.a);
#endif
}
)";

// The sky: a grid over the screen at the far plane, drawn after the opaque meshes so only
// uncovered pixels pay for it. Its colour is worked out at the grid's corners, half of its rows
// below the horizon and half above, so a pixel only blends between them. Rows far enough below the
// horizon are the fog colour, which the clear gave them: the renderer leaves those out.
inline constexpr const char* kSkyVertex = R"(
uniform vec3 uForward;  // camera forward, and right/up scaled by the half-angle tangents
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uHorizonY;  // where the horizon crosses the middle of the screen, -1..1
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uBelow;
uniform vec4 uShade;  // as the meshes'
out vec3 vColour;
const int kCols = 8;
const int kRows = 16;
void main() {
  int cell = gl_VertexID / 6, corner = gl_VertexID - cell * 6;
  int cx = cell % kCols + ((corner == 1 || corner == 2 || corner == 4) ? 1 : 0);
  int cy = cell / kCols + ((corner == 2 || corner == 4 || corner == 5) ? 1 : 0);
  const int below = kRows / 2;
  float y = cy <= below ? mix(-1.0, uHorizonY, float(cy) / float(below))
                        : mix(uHorizonY, 1.0, float(cy - below) / float(kRows - below));
  float x = float(cx) / float(kCols) * 2.0 - 1.0;
  float h = normalize(uForward + x * uRight + y * uUp).y;
  float up = clamp(h * 2.5, 0.0, 1.0);
  vColour = h >= 0.0 ? mix(uHorizon, uZenith, up * (2.0 - up)) : mix(uHorizon, uBelow, clamp(-h * 4.0, 0.0, 1.0));
  vColour = vColour * uShade.a + uShade.rgb;
  gl_Position = vec4(x, y, 1.0, 1.0);
}
)";

// Fog and shade are already in the corner colours, so nothing is left to do per pixel. The vertex
// half needs no buffers: it derives 8 by 16 cells of six vertices from gl_VertexID, 768 in all,
// with row 0 at the bottom, so starting 48 vertices later drops the lowest row. Its z equals w,
// which gives depth 1.0, the usual cleared value, so the depth test has to accept equality. Above
// the horizon the blend eases out: a direction height of 0.2 gives up = 0.5 and 0.75 of the way to
// the zenith colour, which is reached at 0.4.
inline constexpr const char* kSkyFragment = R"(
in vec3 vColour;
layout(location = 0) out vec4 oColour;
void main() { oColour = vec4(vColour, 1.0); }
)";

// Blob shadows: a dark disc on the ground under an object.
inline constexpr const char* kBlobVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 5) in vec4 iModel0;  // the model matrix's first three rows
layout(location = 6) in vec4 iModel1;
layout(location = 7) in vec4 iModel2;
layout(location = 8) in vec4 iColour;
uniform mat4 uViewProj;
uniform vec4 uShade;  // as the meshes'
out vec2 vUv;
out float vAlpha;
flat out vec3 vShadeColour;
void main() {
  vec4 q = vec4(aPos, 1.0);
  vUv = aUv * 2.0 - 1.0;
  vAlpha = iColour.a;
  vShadeColour = uShade.rgb;
  gl_Position = uViewProj * vec4(dot(iModel0, q), dot(iModel1, q), dot(iModel2, q), 1.0);
}
)";

// With r = 1 - d², the falloff r * (2 - r) equals 1 - d⁴: 1 at the centre, 0.9375 at half the
// radius and 0 at the rim. The quad's corners have d² = 2, and the clamp keeps them at 0. The
// colour is the shade's rgb because black put through the shade is just that. Under ordinary alpha
// blending over ground that already carries the shade, this gives the same result as darkening the
// ground first and shading it afterwards. Only the alpha of the instance colour is used.
inline constexpr const char* kBlobFragment = R"(
in vec2 vUv;
in float vAlpha;
flat in vec3 vShadeColour;
layout(location = 0) out vec4 oColour;
void main() {
  float r = clamp(1.0 - dot(vUv, vUv), 0.0, 1.0);
  oColour = vec4(vShadeColour, vAlpha * r * (2.0 - r));
}
)";

// Particles: camera-facing quads, premultiplied so glowing and ordinary ones share one draw.
inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec4 iPosSize;
layout(location = 1) in vec4 iColour;
layout(location = 2) in vec4 iParams;  // shape, spin, additive
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uShapes;
uniform vec4 uShade;  // as the meshes'; premultiplied, its colour comes in as far as the particle covers
out vec2 vUv;
out vec4 vColour;
flat out vec4 vShade;
void main() {
  vShade = uShade;
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
  float c = cos(iParams.y), s = sin(iParams.y);
  vec2 r = vec2(corner.x * c - corner.y * s, corner.x * s + corner.y * c);
  vec3 world = iPosSize.xyz + (uRight * r.x + uUp * r.y) * iPosSize.w;
  vUv = vec2((corner.x * 0.5 + 0.5 + iParams.x) / uShapes, 0.5 - 0.5 * corner.y);
  vColour = vec4(iColour.rgb * iColour.a, iParams.z > 0.5 ? 0.0 : iColour.a);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// The texture's alpha scales all four channels, which keeps the colour premultiplied; the blend
// therefore has to be one and one-minus-source-alpha. An additive particle comes in with alpha 0,
// so it hides nothing behind it and gets none of the shade's own colour, which what lies behind
// already holds. For example, colour (1, 0.5, 0) at alpha 0.5 arrives as (0.5, 0.25, 0, 0), and a
// texel of 0.5 halves that. In the vertex half, shape 2 of 4 maps to u from 0.5 to 0.75, one cell
// of the strip.
inline constexpr const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColour;
flat in vec4 vShade;
uniform sampler2D uTexture;
layout(location = 0) out vec4 oColour;
void main() {
  vec4 c = clamp(vColour * texture(uTexture, vUv).a, 0.0, 1.0);
  oColour = vec4(c.rgb * vShade.a + vShade.rgb * c.a, c.a);
}
)";

// UI: panels with rounded corners (a signed distance per pixel), glyphs from the atlas and
// textured images, all in one vertex format; a frame's UI is a few draws, one where the look changes.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aShape;  // half width, half height, radius, mode
layout(location = 4) in vec4 aColour;
uniform vec2 uScreen;
uniform vec4 uShade;  // as the meshes', for what lies beneath a shade
out vec2 vUv;
out vec2 vLocal;
// The same at a quad's four corners: not interpolated across it.
flat out vec4 vShape;
flat out vec4 vColour;
#if !defined(FLAT) && !defined(ROUND) && !defined(GLYPH)
flat out vec4 vShade;
#endif
void main() {
  vUv = aUv;
  vLocal = aLocal;
  vShape = aShape;
#if defined(FLAT) || defined(ROUND) || defined(GLYPH)
  // The shape's own colour is its colour all over: the shade goes in here, once.
  vColour = vec4(aColour.rgb * uShade.a + uShade.rgb, aColour.a);
#else
  vColour = aColour;
  vShade = uShade;
#endif
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The corner distance d is negative inside the outline and positive outside, and 0.5 - d turns it
// into about one pixel of soft edge. Take half sizes 50 by 20 and radius 8: the point (50, 0) has
// q = (8, -12) and d = 0, so half coverage, while the corner (50, 20) has q = (8, 8) and d of
// about 3.3, so none. Images take the shade here, after the texel, because shading the tint first
// would multiply the shade's own colour by the texture. The other looks have one colour throughout
// and took it at the vertex.
inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec2 vLocal;
flat in vec4 vShape;
flat in vec4 vColour;
#if !defined(FLAT) && !defined(ROUND) && !defined(GLYPH)
flat in vec4 vShade;
#endif
uniform sampler2D uTexture;
layout(location = 0) out vec4 oColour;
// One program for each look (FLAT, ROUND, GLYPH, or neither: an image), so a pixel pays only for
// what its shape needs: the software rasteriser would run both sides of a branch.
void main() {
#ifdef FLAT
  // Square, untextured shapes: their colour is all there is.
  oColour = vColour;
#else
  vec4 c = vColour;
#if defined(GLYPH)
  // A glyph's coverage from the atlas; its quad has no corners to round.
  c.a *= texture(uTexture, vUv).r;
#else
#ifndef ROUND
  c *= texture(uTexture, vUv);
#endif
  // The rounded corners: a signed distance to the shape's outline.
  vec2 q = abs(vLocal) - vShape.xy + vShape.z;
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
  c.a *= vShape.z > 0.0 ? clamp(0.5 - d, 0.0, 1.0) : 1.0;
#endif
#if defined(ROUND) || defined(GLYPH)
  oColour = c;
#else
  oColour = vec4(c.rgb * vShade.a + vShade.rgb, c.a);
#endif
#endif
}
)";

}  // namespace hb::fe::shaders
