#include "frontend/renderer.h"

#include "frontend/creature.h"
#include "frontend/frustum.h"
#include "frontend/gl_program.h"
#include "frontend/screenshot.h"
#include "frontend/shaders.h"
#include "frontend/ui_renderer.h"
#include "platform/core/log.h"
#include "platform/world/components.h"

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace hb::fe {

namespace {

GLuint makeTexture(const Image& img, bool mipmaps, bool repeat) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  if (mipmaps) {
    // Box-filtered on the CPU: glGenerateMipmap costs the software driver a shader compile.
    Image level = img;
    int n = 0;
    while (level.width > 1 || level.height > 1) {
      Image next;
      next.width = std::max(1, level.width / 2);
      next.height = std::max(1, level.height / 2);
      next.rgba.resize(static_cast<size_t>(next.width) * next.height * 4);
      for (int y = 0; y < next.height; ++y)
        for (int x = 0; x < next.width; ++x)
          for (int c = 0; c < 4; ++c) {
            int sum = 0;
            for (int dy = 0; dy < 2; ++dy)
              for (int dx = 0; dx < 2; ++dx) {
                int sx = std::min(level.width - 1, x * 2 + dx), sy = std::min(level.height - 1, y * 2 + dy);
                sum += level.rgba[(static_cast<size_t>(sy) * level.width + sx) * 4 + c];
              }
            next.rgba[(static_cast<size_t>(y) * next.width + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
          }
      level = std::move(next);
      glTexImage2D(GL_TEXTURE_2D, ++n, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   level.rgba.data());
    }
  }
  // Nearest mip level: a cheaper fetch than trilinear in the software rasteriser.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  return tex;
}

constexpr int kTextureSize = 64;  // the generated textures' side, in texels

// How many window rows, from the bottom, see a level textured plane (the unit plane under `model`,
// its texture repeated uvScale times across it) only where the rasteriser would sample the
// texture's base level: where a pixel spans less than 2^0.4 texels, short of the half level at
// which the next one takes over. forward, right and up are the camera's, right and up scaled by
// the half-angle tangents. Planes that are not level, a camera that rolls or is below the plane: 0.
int baseLevelRowsOf(const glm::mat4& model, glm::vec2 uvScale, glm::vec3 eye, glm::vec3 forward, glm::vec3 right,
                    glm::vec3 up, glm::ivec2 size) {
  const glm::vec3 ax(model[0]), ay(model[1]), az(model[2]);
  const float lenY = glm::length(ay);
  if (lenY <= 0.0f || std::abs(ax.y) > 1e-4f * glm::length(ax) || std::abs(az.y) > 1e-4f * glm::length(az) ||
      ay.y < 0.9999f * lenY || std::abs(right.y) > 1e-4f * glm::length(right))
    return 0;
  const float above = eye.y - model[3].y;
  if (above <= 0.0f) return 0;
  // Texels along the plane's two axes per metre moved in the world.
  const glm::vec3 perMetreU = ax * (static_cast<float>(kTextureSize) * std::abs(uvScale.x) / glm::dot(ax, ax));
  const glm::vec3 perMetreV = az * (static_cast<float>(kTextureSize) * std::abs(uvScale.y) / glm::dot(az, az));
  auto texels = [&](glm::vec3 v) { return glm::length(glm::vec2(glm::dot(v, perMetreU), glm::dot(v, perMetreV))); };
  const float pixelX = 2.0f / static_cast<float>(size.x), pixelY = 2.0f / static_cast<float>(size.y);
  constexpr float kMostTexels = 1.3195f;  // 2^0.4
  // Whether every pixel of a row stays under that: the screen's edges see the ground farthest.
  auto sharp = [&](int row) {
    const float y = (static_cast<float>(row) + 0.5f) * pixelY - 1.0f;
    for (float x : {-1.0f, 0.0f, 1.0f}) {
      const glm::vec3 d = forward + x * right + y * up;
      if (d.y >= -1e-6f) return false;  // the row reaches the horizon
      // The point the pixel sees, P = eye + above * d / -d.y, and how it moves a pixel across and up.
      const float k = above / (d.y * d.y);
      const glm::vec3 across = (d * right.y - right * d.y) * (k * pixelX);
      const glm::vec3 upward = (d * up.y - up * d.y) * (k * pixelY);
      if (std::max(texels(across), texels(upward)) >= kMostTexels) return false;
    }
    return true;
  };
  // From the bottom the ground lies ever farther up the screen: the first row that is not sharp ends it.
  if (!sharp(0)) return 0;
  int lo = 0, hi = size.y;  // sharp(lo), and hi is past the last sharp row
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    (sharp(mid) ? lo : hi) = mid;
  }
  return hi;
}

constexpr GLuint kInstanceFirstLocation = 5;
constexpr GLuint kInstanceAttributes = 5;  // three model rows, colour, extra
// The sky shader's grid (its kCols and kRows): cells of two triangles, row by row from the bottom.
constexpr int kSkyCols = 8, kSkyRows = 16;
constexpr GLsizei kSkyVertices = kSkyCols * kSkyRows * 6;

// How many of the sky grid's rows, from the bottom of the screen, lie wholly so far below the
// horizon that the sky there is the fog colour, as the clear has left it: those need not be drawn.
// The corners are placed as the sky shader places them (forward, right and up as it is given them).
int skyRowsInFog(glm::vec3 forward, glm::vec3 right, glm::vec3 up, float horizonY) {
  constexpr int below = kSkyRows / 2;
  auto rowInFog = [&](int cy) {
    const float y = glm::mix(-1.0f, horizonY, static_cast<float>(cy) / static_cast<float>(below));
    for (int cx = 0; cx <= kSkyCols; ++cx) {
      const float x = static_cast<float>(cx) / static_cast<float>(kSkyCols) * 2.0f - 1.0f;
      // The shader reaches the fog colour at a quarter below the horizon; a margin for rounding.
      if (glm::normalize(forward + x * right + y * up).y > -0.26f) return false;
    }
    return true;
  };
  int rows = 0;
  while (rows < below && rowInFog(rows) && rowInFog(rows + 1)) ++rows;
  return rows;
}

// A unit normal as three 10-bit fields of 0..1, and how much of the item's colour the vertex takes
// (0..255) in the top two bits.
uint32_t packNormal(glm::vec3 n, uint8_t tint) {
  auto field = [](float v) {
    return static_cast<uint32_t>(std::lround((std::clamp(v, -1.0f, 1.0f) * 0.5f + 0.5f) * 1023.0f));
  };
  const uint32_t share = (static_cast<uint32_t>(tint) * 3 + 127) / 255;
  return field(n.x) | field(n.y) << 10 | field(n.z) << 20 | share << 30;
}

}  // namespace

Renderer::Renderer() = default;
Renderer::~Renderer() { shutdown(); }

glm::mat4 Renderer::viewMatrix(const CameraView& c) {
  if (c.useMatrices) return c.view;
  return viewFrom(c.position, c.target, c.up);
}

glm::mat4 Renderer::projMatrix(const CameraView& c, float aspect) {
  if (c.useMatrices) return c.proj;
  return perspectiveFor(c.fovYDegrees, c.nearPlane, c.farPlane, aspect);
}

bool Renderer::init(bool gles, std::string& error) {
  shutdown(); 
  gles_ = gles;
  plain_ = std::make_unique<GlProgram>();
  faceted_ = std::make_unique<GlProgram>();
  textured_ = std::make_unique<GlProgram>();
  skinned_ = std::make_unique<GlProgram>();
  sky_ = std::make_unique<GlProgram>();
  blob_ = std::make_unique<GlProgram>();
  particle_ = std::make_unique<GlProgram>();
  // Each program is built the first frame that draws with it: a scene pays only for what it shows.
  auto meshSetUp = [this](Pass pass) {
    return [this, pass](const GlProgram& prog) {
      MeshUniforms& u = meshUniforms_[static_cast<size_t>(pass)];
      u.viewProj = prog.uniform("uViewProj");
      u.viewDepth = prog.uniform("uViewDepth");
      u.toSun = prog.uniform("uToSun");
      u.sunColour = prog.uniform("uSunColour");
      u.ambient = prog.uniform("uAmbient");
      u.fogColour = prog.uniform("uFogColour");
      u.fog = prog.uniform("uFog");
      u.shade = prog.uniform("uShade");
      if (pass == Pass::Textured) glUniform1i(prog.uniform("uTexture"), 0);
      if (pass == Pass::Skinned) glUniform1i(prog.uniform("uBones"), 1);
    };
  };
  plain_->define(gles, "mesh", "", shaders::kMeshVertex, shaders::kMeshFragment, meshSetUp(Pass::Plain));
  faceted_->define(gles, "faceted mesh", "#define FACETED\n", shaders::kMeshVertex, shaders::kMeshFragment,
                   meshSetUp(Pass::Faceted));
  textured_->define(gles, "textured mesh", "#define TEXTURED\n", shaders::kMeshVertex, shaders::kMeshFragment,
                    meshSetUp(Pass::Textured));
  skinned_->define(gles, "skinned", "#define SKIN\n", shaders::kMeshVertex, shaders::kMeshFragment,
                   meshSetUp(Pass::Skinned));
  sky_->define(gles, "sky", "", shaders::kSkyVertex, shaders::kSkyFragment);
  blob_->define(gles, "blob", "", shaders::kBlobVertex, shaders::kBlobFragment);
  particle_->define(gles, "particle", "", shaders::kParticleVertex, shaders::kParticleFragment, [](const GlProgram& prog) {
    glUniform1i(prog.uniform("uTexture"), 0);
    glUniform1f(prog.uniform("uShapes"), static_cast<float>(kParticleShapes));
  });
  ui_ = std::make_unique<UiRenderer>();
  if (!ui_->init(gles, error)) {
    shutdown();
    return false;
  }

  glGenBuffers(1, &instanceBuffer_);
  glGenBuffers(1, &particleBuffer_);
  glGenVertexArrays(1, &emptyVao_);
  // Meshes and textures wait for the first frame that draws them.
  builtinMade_.fill(false);
  textures_.assign(static_cast<size_t>(TextureKind::Count), 0);
  baseLevels_.assign(static_cast<size_t>(TextureKind::Count), 0);
  particleTex_ = makeTexture(makeParticleShapes(32), false, false);

  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
  for (GLuint i = 0; i < 3; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<void*>(static_cast<uintptr_t>(i * sizeof(glm::vec4))));
    glVertexAttribDivisor(i, 1);
  }
  glBindVertexArray(0);

  glGenTextures(1, &boneTexture_);
  glBindTexture(GL_TEXTURE_2D, boneTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    error = "OpenGL error 0x" + fmt::format("{:x}", err) + " while setting up the renderer";
    shutdown();
    return false;
  }
  ready_ = true;
  return true;
}

void Renderer::shutdown() {
  if (!plain_ && !ready_) return;
  ready_ = false;
  buckets_.clear();
  bucketIndex_.clear();
  if (!glContextCurrent()) {
    // The window went first: its context took the GL objects with it.
    for (GpuMesh& m : builtin_) m = GpuMesh{};
    for (GpuMesh& m : far_) m = GpuMesh{};
    custom_.clear();
    textures_.clear();
    baseLevels_.clear();
    particleTex_ = instanceBuffer_ = particleBuffer_ = emptyVao_ = particleVao_ = boneTexture_ = 0;
  }
  for (GpuMesh& m : builtin_) release(m);
  for (GpuMesh& m : far_) release(m);
  builtinMade_.fill(false);
  for (auto& [id, m] : custom_) release(m);
  custom_.clear();
  for (GLuint t : textures_)
    if (t) glDeleteTextures(1, &t);
  textures_.clear();
  for (GLuint t : baseLevels_)
    if (t) glDeleteTextures(1, &t);
  baseLevels_.clear();
  instanceCapacity_ = 0;
  if (particleTex_) glDeleteTextures(1, &particleTex_);
  if (boneTexture_) glDeleteTextures(1, &boneTexture_);
  boneTexture_ = 0;
  boneTextureRows_ = 0;
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
  if (particleBuffer_) glDeleteBuffers(1, &particleBuffer_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
  particleTex_ = instanceBuffer_ = particleBuffer_ = emptyVao_ = particleVao_ = 0;
  plain_.reset();
  faceted_.reset();
  textured_.reset();
  skinned_.reset();
  sky_.reset();
  blob_.reset();
  particle_.reset();
  ui_.reset();
}

void Renderer::fillBuffers(GLuint& vao, GLuint& vbo, GLuint& ibo, const MeshData& mesh) {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  std::vector<GpuVertex> packed;
  packed.reserve(mesh.vertices.size());
  for (const Vertex& v : mesh.vertices)
    packed.push_back({v.position, packNormal(v.normal, v.bone[1]), v.uv, {v.colour[0], v.colour[1], v.colour[2], v.colour[3]},
                      {v.bone[0], v.bone[1], v.bone[2], v.bone[3]}});
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(GpuVertex)), packed.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
  auto at = [](size_t off) { return reinterpret_cast<void*>(off); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_TRUE, stride, at(offsetof(GpuVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(GpuVertex, colour)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, at(offsetof(GpuVertex, bone)));
  // Per-instance attributes; their buffer offsets are set for each draw.
  for (GLuint i = 0; i < kInstanceAttributes; ++i) {
    glEnableVertexAttribArray(kInstanceFirstLocation + i);
    glVertexAttribDivisor(kInstanceFirstLocation + i, 1);
  }
  glBindVertexArray(0);
}

bool Renderer::upload(GpuMesh& gpu, const MeshData& mesh) {
  release(gpu);
  if (mesh.vertices.empty() || mesh.indices.empty()) return false;
  fillBuffers(gpu.vao, gpu.vbo, gpu.ibo, mesh);
  gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
  if (const MeshData welded = weldFlatFaces(mesh); !welded.vertices.empty()) {
    fillBuffers(gpu.flatVao, gpu.flatVbo, gpu.flatIbo, welded);
    gpu.flatIndexCount = static_cast<GLsizei>(welded.indices.size());
  }
  // Measured here, so the caller's bounds are optional.
  gpu.boundsMin = gpu.boundsMax = mesh.vertices.front().position;
  for (const Vertex& v : mesh.vertices) {
    gpu.boundsMin = glm::min(gpu.boundsMin, v.position);
    gpu.boundsMax = glm::max(gpu.boundsMax, v.position);
  }
  return true;
}

void Renderer::makeBuiltin(MeshKind kind) {
  const auto k = static_cast<size_t>(kind);
  builtinMade_[k] = true;
  // Each is made, uploaded and let go in turn: only the GL keeps a copy.
  if (MeshData m = makeBuiltinMesh(kind); !m.vertices.empty()) upload(builtin_[k], m);
  if (MeshData far = makeFarMesh(kind); !far.vertices.empty()) upload(far_[k], far);
}

GLuint Renderer::textureFor(uint16_t kind) {
  if (kind == 0 || kind >= textures_.size()) return 0;
  GLuint& tex = textures_[kind];
  if (!tex) {
    const Image img = fe::makeTexture(static_cast<TextureKind>(kind), kTextureSize);
    tex = makeTexture(img, true, true);
    baseLevels_[kind] = makeTexture(img, false, true);
  }
  return tex;
}

GLuint Renderer::baseLevelTextureFor(uint16_t kind) {
  return kind < baseLevels_.size() && textureFor(kind) ? baseLevels_[kind] : 0;
}

void Renderer::release(GpuMesh& gpu) {
  if (!glContextCurrent()) {
    gpu = GpuMesh{};
    return;
  }
  if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
  if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
  if (gpu.ibo) glDeleteBuffers(1, &gpu.ibo);
  if (gpu.flatVao) glDeleteVertexArrays(1, &gpu.flatVao);
  if (gpu.flatVbo) glDeleteBuffers(1, &gpu.flatVbo);
  if (gpu.flatIbo) glDeleteBuffers(1, &gpu.flatIbo);
  gpu = GpuMesh{};
}

uint32_t Renderer::addMesh(const MeshData& mesh) {
  if (!ready_) return 0;
  GpuMesh gpu;
  if (!upload(gpu, mesh)) return 0;
  uint32_t id = nextMeshId_++;
  custom_[id] = gpu;
  return id;
}

bool Renderer::replaceMesh(uint32_t id, const MeshData& mesh) {
  auto it = custom_.find(id);
  if (it == custom_.end()) return false;
  buckets_.clear();
  bucketIndex_.clear();
  return upload(it->second, mesh);
}

void Renderer::removeMesh(uint32_t id) {
  auto it = custom_.find(id);
  if (it == custom_.end()) return;
  buckets_.clear();
  bucketIndex_.clear();
  release(it->second);
  custom_.erase(it);
}

const Renderer::GpuMesh* Renderer::meshFor(const DrawItem& item) {
  if (item.mesh == MeshKind::Terrain || item.mesh == MeshKind::Custom) {
    auto it = custom_.find(item.meshId);
    return it == custom_.end() ? nullptr : &it->second;
  }
  if (item.mesh >= MeshKind::Count) return nullptr;
  if (!builtinMade_[static_cast<size_t>(item.mesh)]) makeBuiltin(item.mesh);
  const GpuMesh& m = builtin_[static_cast<size_t>(item.mesh)];
  return m.vao ? &m : nullptr;
}

const Renderer::GpuMesh* Renderer::farMeshFor(MeshKind kind) const {
  if (kind >= MeshKind::Count) return nullptr;
  const GpuMesh& m = far_[static_cast<size_t>(kind)];
  return m.vao ? &m : nullptr;
}

// The instance attributes all lie in one interleaved buffer, so a draw only moves their offsets.
void Renderer::bindInstances(size_t offset) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  const size_t base = offset * sizeof(Instance);
  for (GLuint i = 0; i < kInstanceAttributes; ++i)
    glVertexAttribPointer(kInstanceFirstLocation + i, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + i * sizeof(glm::vec4)));
}

// One upload for the frame's instances, into a buffer that only grows.
void Renderer::uploadInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  if (frameInstances_.size() > instanceCapacity_) {
    instanceCapacity_ = std::max(frameInstances_.size(), instanceCapacity_ + instanceCapacity_ / 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
  }
  if (!frameInstances_.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(frameInstances_.size() * sizeof(Instance)),
                    frameInstances_.data());
}

GlProgram& Renderer::meshProgram(Pass pass) {
  switch (pass) {
    case Pass::Plain: return *plain_;
    case Pass::Faceted: return *faceted_;
    case Pass::Textured: return *textured_;
    case Pass::Skinned: break;
  }
  return *skinned_;
}

void Renderer::drawBuckets(bool transparent, const glm::mat4& viewProj, const glm::mat4& view,
                           const FrameScene& scene, const glm::vec4& fold, glm::ivec2 size,
                           std::array<bool, kPasses>& uniformsSet) {
  const glm::vec3 toSun = -glm::normalize(glm::length(scene.sunDirection) > 0.0f ? scene.sunDirection
                                                                                 : glm::vec3(0, -1, 0));
  const float fogRange = std::max(scene.fogEnd - scene.fogStart, 0.001f);
  const glm::vec4 viewDepth = glm::row(view, 2);
  // The ground goes last so the depth test spares the pixels hidden behind what stands on it
  // (the software rasteriser pays per shaded pixel).
  const int rounds = transparent ? 1 : 2;
  for (int round = 0; round < rounds; ++round)
  for (Pass pass : {Pass::Plain, Pass::Faceted, Pass::Textured, Pass::Skinned}) {
    GlProgram& prog = meshProgram(pass);
    bool programSet = false;
    for (const Bucket& b : buckets_) {
      if (b.pass != pass || b.transparent != transparent || b.instances.empty()) continue;
      if (!transparent && b.ground != (round == 1)) continue;
      if (!programSet) {
        if (!prog.use()) break;
        // A program keeps its uniforms: they are set once a frame.
        if (!uniformsSet[static_cast<size_t>(pass)]) {
          const MeshUniforms& u = meshUniforms_[static_cast<size_t>(pass)];
          glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
          glUniform4fv(u.viewDepth, 1, glm::value_ptr(viewDepth));
          glUniform3fv(u.toSun, 1, glm::value_ptr(toSun));
          glUniform3fv(u.sunColour, 1, glm::value_ptr(scene.sunColour));
          glUniform3fv(u.ambient, 1, glm::value_ptr(scene.ambient));
          glUniform3fv(u.fogColour, 1, glm::value_ptr(scene.fogColour));
          glUniform2f(u.fog, scene.fogStart, 1.0f / fogRange);
          glUniform4fv(u.shade, 1, glm::value_ptr(fold));
          uniformsSet[static_cast<size_t>(pass)] = true;
        }
        programSet = true;
      }
      if (pass == Pass::Textured) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, b.texture);
      }
      if (pass == Pass::Skinned) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, boneTexture_);
        glActiveTexture(GL_TEXTURE0);
      }
      const bool faceted = pass == Pass::Faceted;
      const GLsizei indexCount = faceted ? b.mesh->flatIndexCount : b.mesh->indexCount;
      glBindVertexArray(faceted ? b.mesh->flatVao : b.mesh->vao);
      bindInstances(b.offset);
      const auto count = static_cast<GLsizei>(b.instances.size());
      if (b.baseLevelRows > 0) {
        // The rows near the bottom with the base level alone, the rest as they are.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, size.x, b.baseLevelRows);
        glBindTexture(GL_TEXTURE_2D, b.baseLevelTexture);
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++stats_.drawCalls;
        glScissor(0, b.baseLevelRows, size.x, size.y - b.baseLevelRows);
        glBindTexture(GL_TEXTURE_2D, b.texture);
      }
      if (b.baseLevelRows < size.y)
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, count);
      if (b.baseLevelRows > 0) glDisable(GL_SCISSOR_TEST);
      ++stats_.drawCalls;
      stats_.instances += static_cast<int>(b.instances.size());
      stats_.triangles += static_cast<long>(indexCount / 3) * static_cast<long>(b.instances.size());
    }
  }
}

void Renderer::drawScene(const FrameScene& scene, glm::ivec2 size, float dt, bool hidden, const glm::vec4& fold) {
  stats_ = FrameStats{};
  if (!ready_) return;
  size = glm::max(size, glm::ivec2(1));
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  // The fog colour shows where nothing is drawn, under the shade folded in as the shaders fold it.
  const glm::vec3 background = scene.fogColour * fold.a + glm::vec3(fold);
  glClearColor(background.r, background.g, background.b, 1.0f);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Under an opaque shade (the fade from black) nothing of the world shows. The first frame under it
  // is drawn whole all the same, so the driver readies what the world needs while nobody sees it;
  // the next ones go into a one-pixel viewport, which costs the rasteriser next to nothing.
  const bool tinyViewport = hidden && wasHidden_;
  if (tinyViewport) glViewport(0, 0, 1, 1);
  wasHidden_ = hidden;

  const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
  const glm::mat4 view = viewMatrix(scene.camera);
  const glm::mat4 proj = projMatrix(scene.camera, aspect);
  const glm::mat4 viewProj = proj * view;
  const glm::mat4 invView = glm::inverse(view);
  // The camera's axes, right and up scaled by the half-angle tangents: the sky's and the ground's.
  const glm::vec3 eye(invView[3]);
  const glm::vec3 fwd = -glm::vec3(invView[2]);
  const glm::vec3 right = glm::vec3(invView[0]) / std::max(std::abs(proj[0][0]), 1e-6f);
  const glm::vec3 up = glm::vec3(invView[1]) / std::max(std::abs(proj[1][1]), 1e-6f);

  // Sort the items into one bucket per mesh, texture and blending.
  for (Bucket& b : buckets_) b.instances.clear();
  std::vector<Instance>& blobs = blobInstances_;
  blobs.clear();
  // What lies wholly outside the view costs the rasteriser its vertices all the same: leave it out.
  // Striding legs reach beyond the resting mesh, so a walking creature's box is taken larger.
  const Frustum frustum(viewProj);
  // The sky only shows where nothing was drawn: outside what an opaque ground plane covers.
  glm::ivec4 skyRect(0, 0, size.x, size.y);
  boneRows_.clear();
  std::array<glm::mat4, kMaxCreatureBones> bones;
  uint64_t lastKey = ~0ull;
  size_t lastBucket = 0;
  for (const DrawItem& item : scene.items) {
    const GpuMesh* mesh = meshFor(item);
    if (!mesh) continue;
    const Creature* creature = creatureFor(item.mesh);
    {
      glm::vec3 lo = mesh->boundsMin, hi = mesh->boundsMax;
      if (creature) {
        // A creature's legs stride past its resting mesh; a fighting or fallen animal rears up
        // or lies on its side, as far out as it is tall.
        const bool sprawls = item.motion.fightPhase >= 0.0f || item.motion.deathProgress > 0.0f;
        glm::vec3 pad = sprawls ? glm::vec3(std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z})) : 0.15f * (hi - lo);
        lo -= pad;
        hi += pad;
      }
      if (!frustum.sees(item.model, lo, hi)) {
        ++stats_.culled;
        continue;
      }
    }
    // Small on the screen, a kind with a lighter stand-in draws that (a creature's keeps its
    // skeleton, so the same pose applies).
    bool far = false;
    if (const GpuMesh* lighter = farMeshFor(item.mesh)) {
      const float height = (mesh->boundsMax.y - mesh->boundsMin.y) * glm::length(glm::vec3(item.model[1]));
      const float distance = glm::length(glm::vec3(item.model[3]) - glm::vec3(invView[3]));
      if (farEnoughForLowDetail(height, distance, proj[1][1], farMeshShare(item.mesh))) {
        mesh = lighter;
        far = true;
        if (creature) ++stats_.farCreatures;
      }
    }
    GLuint tex = textureFor(item.texture);
    Pass pass = creature ? Pass::Skinned : tex ? Pass::Textured : mesh->flatVao ? Pass::Faceted : Pass::Plain;
    glm::vec4 skin(0.0f);
    if (creature) {
      // The creature's pose, as bone matrix rows in the frame's bone texture.
      skin.x = static_cast<float>(boneRows_.size() / (3 * kMaxCreatureBones));
      boneMatrices(creature->body.skeleton, creature->pose(item.motion), bones);
      for (const glm::mat4& m : bones)
        for (int r = 0; r < 3; ++r) boneRows_.push_back(glm::row(m, r));
      auto pack = [](glm::vec3 c) {
        glm::vec3 b = glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f);
        return b.r * 65536.0f + b.g * 256.0f + b.b;
      };
      skin.y = static_cast<float>(item.coat.marks);
      skin.z = pack(item.coat.mane);
      skin.w = pack(item.coat.markColour);
    }
    if (pass != Pass::Textured) tex = 0;
    bool transparent = item.colour.a < 0.999f;
    if (item.mesh == MeshKind::Plane && !transparent) {
      const glm::vec3 lo = mesh->boundsMin, hi = mesh->boundsMax;
      const glm::mat4 toClip = viewProj * item.model;
      // Its corners as its triangles wind them, seen from above.
      const glm::ivec4 r = uncoveredRect({toClip * glm::vec4(lo.x, lo.y, hi.z, 1.0f), toClip * glm::vec4(hi.x, lo.y, hi.z, 1.0f),
                                          toClip * glm::vec4(hi.x, lo.y, lo.z, 1.0f), toClip * glm::vec4(lo.x, lo.y, lo.z, 1.0f)},
                                         size);
      skyRect = glm::ivec4(glm::max(glm::ivec2(skyRect), glm::ivec2(r)), glm::min(glm::ivec2(skyRect.z, skyRect.w), glm::ivec2(r.z, r.w)));
    }
    uint64_t meshKey = item.mesh == MeshKind::Terrain || item.mesh == MeshKind::Custom
                           ? 64ull + item.meshId
                           : static_cast<uint64_t>(item.mesh);
    uint64_t key = (meshKey << 21) | (far ? 1ull << 20 : 0ull) | (static_cast<uint64_t>(tex) << 1) | (transparent ? 1u : 0u);
    // Items of one kind mostly come together: the last bucket is tried before the map.
    if (key != lastKey) {
      lastKey = key;
      auto [it, added] = bucketIndex_.try_emplace(key, buckets_.size());
      lastBucket = it->second;
      if (added) {
        Bucket& nb = buckets_.emplace_back();
        nb.mesh = mesh;
        nb.texture = tex;
        nb.pass = pass;
        nb.kind = item.mesh;
        nb.transparent = transparent;
        nb.ground = item.mesh == MeshKind::Plane || item.mesh == MeshKind::Terrain;
      }
    }
    const glm::vec4 extra = pass == Pass::Textured ? glm::vec4(item.uvScale, item.uvOffset) : skin;
    {
      Bucket& b = buckets_[lastBucket];
      const int rows = pass == Pass::Textured && item.mesh == MeshKind::Plane && !tinyViewport
                           ? baseLevelRowsOf(item.model, item.uvScale, eye, fwd, right, up, size)
                           : 0;
      b.baseLevelRows = b.instances.empty() ? rows : std::min(b.baseLevelRows, rows);
      if (rows > 0) b.baseLevelTexture = baseLevelTextureFor(item.texture);
    }
    buckets_[lastBucket].instances.push_back(
        {{glm::row(item.model, 0), glm::row(item.model, 1), glm::row(item.model, 2)}, item.colour, extra});

    if (item.castsBlob) {
      // An ellipse under the mesh's base, following its heading, fading as it rises.
      glm::vec3 lo = mesh->boundsMin, hi = mesh->boundsMax;
      glm::vec3 base = glm::vec3(item.model * glm::vec4(0.5f * (lo.x + hi.x), lo.y, 0.5f * (lo.z + hi.z), 1.0f));
      float ground = item.blobGroundY == kBlobUnderMesh ? base.y - std::max(item.blobLift, 0.0f) : item.blobGroundY;
      float height = std::max(0.0f, base.y - ground);
      glm::vec3 ax = glm::vec3(item.model[0]) * (hi.x - lo.x) * 1.15f;
      glm::vec3 az = glm::vec3(item.model[2]) * (hi.z - lo.z) * 1.1f;
      ax.y = az.y = 0.0f;
      glm::mat4 m(1.0f);
      m[0] = glm::vec4(ax, 0.0f);
      m[2] = glm::vec4(az, 0.0f);
      m[3] = glm::vec4(base.x, ground + 0.02f, base.z, 1.0f);
      float alpha = 0.5f * std::clamp(1.0f - height / 4.0f, 0.25f, 1.0f);
      blobs.push_back({{glm::row(m, 0), glm::row(m, 1), glm::row(m, 2)}, glm::vec4(0, 0, 0, alpha), glm::vec4(0.0f)});
    }
  }

  if (!boneRows_.empty()) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, boneTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The texture grows (in steps) and is otherwise only updated, never made anew each frame.
    const GLsizei rows = static_cast<GLsizei>(boneRows_.size() / (3 * kMaxCreatureBones));
    if (rows > boneTextureRows_) {
      boneTextureRows_ = std::max(rows, boneTextureRows_ * 2 + 8);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3 * kMaxCreatureBones, boneTextureRows_, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3 * kMaxCreatureBones, rows, GL_RGBA, GL_FLOAT, boneRows_.data());
    glActiveTexture(GL_TEXTURE0);
  }

  // One upload for the frame's instances.
  frameInstances_.clear();
  for (Bucket& b : buckets_) {
    b.offset = frameInstances_.size();
    frameInstances_.insert(frameInstances_.end(), b.instances.begin(), b.instances.end());
  }
  size_t blobOffset = frameInstances_.size();
  frameInstances_.insert(frameInstances_.end(), blobs.begin(), blobs.end());
  uploadInstances();

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  std::array<bool, kPasses> uniformsSet{};
  drawBuckets(false, viewProj, view, scene, fold, size, uniformsSet);

  // Sky where nothing was drawn.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  if (sky_->use()) {
    glUniform3fv(sky_->uniform("uForward"), 1, glm::value_ptr(fwd));
    glUniform3fv(sky_->uniform("uRight"), 1, glm::value_ptr(right));
    glUniform3fv(sky_->uniform("uUp"), 1, glm::value_ptr(up));
    glUniform3fv(sky_->uniform("uZenith"), 1, glm::value_ptr(scene.skyZenith));
    glUniform3fv(sky_->uniform("uHorizon"), 1, glm::value_ptr(scene.skyHorizon));
    glUniform3fv(sky_->uniform("uBelow"), 1, glm::value_ptr(scene.fogColour));
    // The horizon on the screen's middle column: where forward + y * up is level.
    const float horizonY = std::abs(up.y) > 1e-6f ? std::clamp(-fwd.y / up.y, -1.0f, 1.0f) : (fwd.y > 0.0f ? -1.0f : 1.0f);
    glUniform1f(sky_->uniform("uHorizonY"), horizonY);
    glUniform4fv(sky_->uniform("uShade"), 1, glm::value_ptr(fold));
    glBindVertexArray(emptyVao_);
    const GLsizei skipped = skyRowsInFog(fwd, right, up, horizonY) * kSkyCols * 6;
    if (tinyViewport) {
      glDrawArrays(GL_TRIANGLES, skipped, kSkyVertices - skipped);
      ++stats_.drawCalls;
    } else if (skyRect.z > skyRect.x && skyRect.w > skyRect.y) {
      // Every pixel outside the rectangle has a mesh's colour already.
      glEnable(GL_SCISSOR_TEST);
      glScissor(skyRect.x, skyRect.y, skyRect.z - skyRect.x, skyRect.w - skyRect.y);
      glDrawArrays(GL_TRIANGLES, skipped, kSkyVertices - skipped);
      glDisable(GL_SCISSOR_TEST);
      ++stats_.drawCalls;
    }
  }
  glDepthFunc(GL_LESS);

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (!blobs.empty() && blob_->use()) {
    if (!builtinMade_[static_cast<size_t>(MeshKind::Plane)]) makeBuiltin(MeshKind::Plane);
    const GpuMesh& plane = builtin_[static_cast<size_t>(MeshKind::Plane)];
    glUniformMatrix4fv(blob_->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform4fv(blob_->uniform("uShade"), 1, glm::value_ptr(fold));
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glBindVertexArray(plane.vao);
    bindInstances(blobOffset);
    glDrawElementsInstanced(GL_TRIANGLES, plane.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(blobs.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++stats_.drawCalls;
    stats_.blobs = static_cast<int>(blobs.size());
  }

  glEnable(GL_CULL_FACE);
  drawBuckets(true, viewProj, view, scene, fold, size, uniformsSet);
  glDisable(GL_CULL_FACE);

  // Particles.
  particles_.update(scene.emitters, dt);
  const auto& ps = particles_.particles();
  if (!ps.empty() && particle_->use()) {
    particleInstances_.clear();
    particleInstances_.reserve(ps.size());
    for (const Particle& p : ps) {
      float spin = p.kind == ParticleKind::Grain ? p.wobble + p.age * 4.0f : 0.0f;
      particleInstances_.push_back({glm::vec4(p.position, p.size), p.colour,
                                    glm::vec4(static_cast<float>(ParticleSystem::shapeOf(p.kind)), spin,
                                              ParticleSystem::additive(p.kind) ? 1.0f : 0.0f, 0.0f)});
    }
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleInstances_.size() * sizeof(ParticleInstance)),
                 particleInstances_.data(), GL_STREAM_DRAW);
    glUniformMatrix4fv(particle_->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(particle_->uniform("uRight"), 1, glm::value_ptr(glm::vec3(invView[0])));
    glUniform3fv(particle_->uniform("uUp"), 1, glm::value_ptr(glm::vec3(invView[1])));
    glUniform4fv(particle_->uniform("uShade"), 1, glm::value_ptr(fold));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, particleTex_);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied: glowing ones add
    glBindVertexArray(particleVao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particleInstances_.size()));
    ++stats_.drawCalls;
    stats_.particles = static_cast<int>(particleInstances_.size());
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

void Renderer::drawUi(const UiDrawList& ui, glm::ivec2 size, const ScreenShades& shades) {
  if (!ready_) return;
  for (const UiCommand& c : ui.commands)
    if (c.kind == UiCommandKind::Image) textureFor(c.texture);
  ui_->draw(ui, size, textures_, shades);
  stats_.uiDrawCalls = ui_->drawCalls();
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

void Renderer::render(const FrameScene& scene, const UiDrawList* ui, glm::ivec2 size, float dt) {
  const ScreenShades shades = ui ? screenShades(*ui, glm::max(size, glm::ivec2(1))) : ScreenShades{};
  drawScene(scene, size, dt, shades.hiding >= 0, shades.fold);
  if (ui) drawUi(*ui, size, shades);
}

Image Renderer::readPixels(glm::ivec2 size) const { return readFramebuffer(size); }

}  // namespace hb::fe
