#pragma once
// Draws a FrameScene and a UiDrawList into the current GL context. Software rendering shapes it:
// one instanced draw per mesh kind and texture, per-vertex lighting, fog, a sky drawn only where
// nothing else is, blob shadows in place of shadow maps, and no depth pre-pass.
#include "frontend/meshes.h"
#include "frontend/particles.h"
#include "frontend/render_types.h"
#include "frontend/textures.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hb::fe {

class GlProgram;
class UiRenderer;
struct ScreenShades;

struct FrameStats {
  int drawCalls = 0;  // scene draws (the UI's are separate)
  int uiDrawCalls = 0;
  int instances = 0;
  int culled = 0;  // items left out, wholly outside the view
  int farCreatures = 0;  // creatures drawn with their distant mesh
  long triangles = 0;
  int blobs = 0;
  int particles = 0;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Needs the window's context current. gles: the context is OpenGL ES 3.0.
  bool init(bool gles, std::string& error);
  void shutdown();
  bool ready() const { return ready_; }

  // Terrain and other made meshes: returns the meshId for DrawItem (0 when the mesh is empty).
  uint32_t addMesh(const MeshData& mesh);
  bool replaceMesh(uint32_t id, const MeshData& mesh);
  void removeMesh(uint32_t id);

  // Draws one frame: the scene (particles advance by dt seconds), then the UI on top.
  void render(const FrameScene& scene, const UiDrawList* ui, glm::ivec2 drawableSize, float dt);

  // The drawn frame (before the swap), rows top to bottom, opaque.
  Image readPixels(glm::ivec2 size) const;
  const FrameStats& stats() const { return stats_; }
  ParticleSystem& particles() { return particles_; }
  UiRenderer& ui() { return *ui_; }

  static glm::mat4 viewMatrix(const CameraView& camera);
  static glm::mat4 projMatrix(const CameraView& camera, float aspect);

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
    // A flat-faced mesh drawn without a texture: its corners welded (weldFlatFaces), each triangle
    // shaded from its last one, so a box is 8 vertices to transform instead of 24, and a pixel has
    // its colour as it is, not interpolated. 0 if the mesh is not flat-faced.
    GLuint flatVao = 0, flatVbo = 0, flatIbo = 0;
    GLsizei flatIndexCount = 0;
  };
  // What the vertex shaders read of a mesh vertex: the normal packed in 32 bits, with how much
  // the item's colour applies in its top two.
  struct GpuVertex {
    glm::vec3 position;
    uint32_t normal;
    glm::vec2 uv;
    uint8_t colour[4];
    uint8_t bone[4];
  };
  static_assert(sizeof(GpuVertex) == 32, "the GL vertex layout expects 32 bytes");
  struct Instance {
    glm::vec4 model[3];  // the first three rows; the last is always 0 0 0 1
    glm::vec4 colour;
    // Textured: uv scale xy, offset zw. Skinned: bone row, marks, mane colour, mark colour.
    glm::vec4 extra;
  };
  static_assert(sizeof(Instance) == 80, "instance layout");
  // Where a mesh program's per-frame uniforms are.
  struct MeshUniforms {
    GLint viewProj = -1, viewDepth = -1, toSun = -1, sunColour = -1, ambient = -1, fogColour = -1, fog = -1, shade = -1;
  };
  struct ParticleInstance {
    glm::vec4 posSize, colour, params;
  };
  enum class Pass : uint8_t { Plain, Faceted, Textured, Skinned };
  static constexpr size_t kPasses = 4;
  struct Bucket {
    const GpuMesh* mesh = nullptr;
    GLuint texture = 0;
    Pass pass = Pass::Plain;
    MeshKind kind = MeshKind::Box;
    bool transparent = false;
    bool ground = false;  // planes and terrain: drawn after what stands on them
    // Level textured planes: the window rows, from the bottom, where every instance samples its
    // texture's base level anyway. Those rows are drawn with the base level alone, which spares
    // the rasteriser the choice of a level at every pixel; the rest with the mipmapped texture.
    int baseLevelRows = 0;
    GLuint baseLevelTexture = 0;
    std::vector<Instance> instances;
    size_t offset = 0;  // into the frame's instance buffer, in instances
  };

  // The scene; `hidden` when an opaque shade covers it (then, after its first frame so, it goes into
  // one pixel only); `fold` the see-through shade over it (ScreenShades::fold).
  void drawScene(const FrameScene& scene, glm::ivec2 drawableSize, float dt, bool hidden, const glm::vec4& fold);
  // The UI with its screen shades.
  void drawUi(const UiDrawList& ui, glm::ivec2 drawableSize, const ScreenShades& shades);
  bool upload(GpuMesh& gpu, const MeshData& mesh);
  static void fillBuffers(GLuint& vao, GLuint& vbo, GLuint& ibo, const MeshData& mesh);
  static void release(GpuMesh& gpu);
  // A built-in kind's meshes and a texture are made and uploaded the first time something draws
  // them, so a scene pays (in time and memory) only for what it shows.
  void makeBuiltin(MeshKind kind);
  GLuint textureFor(uint16_t kind);
  GLuint baseLevelTextureFor(uint16_t kind);
  const GpuMesh* meshFor(const DrawItem& item);
  const GpuMesh* farMeshFor(MeshKind kind) const;
  void drawBuckets(bool transparent, const glm::mat4& viewProj, const glm::mat4& view, const FrameScene& scene,
                   const glm::vec4& fold, glm::ivec2 size, std::array<bool, kPasses>& uniformsSet);
  void bindInstances(size_t offset);
  GlProgram& meshProgram(Pass pass);
  void uploadInstances();

  bool ready_ = false;
  bool gles_ = false;
  std::array<GpuMesh, static_cast<size_t>(MeshKind::Count)> builtin_{};
  std::array<GpuMesh, static_cast<size_t>(MeshKind::Count)> far_{};  // lighter stand-ins, by kind, where it has one
  std::array<bool, static_cast<size_t>(MeshKind::Count)> builtinMade_{};
  std::unordered_map<uint32_t, GpuMesh> custom_;
  uint32_t nextMeshId_ = 1;
  std::vector<GLuint> textures_;  // by TextureKind; [0] and the ones not made yet = 0
  std::vector<GLuint> baseLevels_;  // the same textures' base levels alone, without mipmaps
  GLuint particleTex_ = 0;
  GLuint instanceBuffer_ = 0, particleBuffer_ = 0, emptyVao_ = 0, particleVao_ = 0;
  std::unique_ptr<GlProgram> plain_, faceted_, textured_, skinned_, sky_, blob_, particle_;
  std::array<MeshUniforms, kPasses> meshUniforms_{};  // by Pass
  std::unique_ptr<UiRenderer> ui_;

  bool wasHidden_ = false;  // the last frame's world was under an opaque shade
  std::vector<Bucket> buckets_;
  std::unordered_map<uint64_t, size_t> bucketIndex_;
  std::vector<Instance> frameInstances_;
  size_t instanceCapacity_ = 0;  // of instanceBuffer_, in instances: it grows, never shrinks
  std::vector<Instance> blobInstances_;
  std::vector<ParticleInstance> particleInstances_;
  // The frame's bone matrices, three rows a bone and kMaxCreatureBones bones a creature.
  std::vector<glm::vec4> boneRows_;
  GLuint boneTexture_ = 0;
  GLsizei boneTextureRows_ = 0;
  ParticleSystem particles_;
  FrameStats stats_;
};

}  // namespace hb::fe
