// The floor: the boxes scene of `hoofbeat --bench --scene boxes` drawn by the least a program can
// do with SDL2 and GL 3.3 (one instanced draw for the boxes, one for the ground, a sky triangle,
// the instance buffer uploaded every frame, per-vertex sun and ambient, per-pixel fog).
// Prints the same summary line as the game's bench. It keeps its freed heap between frames as the
// game's window does, so neither side pays for the software driver's bin blocks going back to the
// system and faulting in again every frame, which otherwise happens on some runs and not others.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The model matrix fills attribute slots 2 to 5, one per column, which is why the colour sits at
// 6. Normals go through the plain upper 3x3 and are renormalised: this holds for the turned,
// evenly scaled boxes, and for the stretched ground because its normal points along the unscaled
// y. The camera looks down negative z, so negating the view-space z gives a positive distance for
// the fog.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColour;
uniform mat4 uViewProj;
uniform mat4 uView;
uniform vec3 uToSun;
out vec4 vColour;
out float vDepth;
void main() {
  vec4 world = iModel * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(iModel) * aNormal);
  vec3 light = vec3(0.35, 0.38, 0.45) + vec3(0.9, 0.85, 0.75) * max(dot(n, uToSun), 0.0);
  vColour = vec4(iColour.rgb * light, iColour.a);
  vDepth = -(uView * world).z;
  gl_Position = uViewProj * world;
}
)";
// Fog starts 80 units ahead and is complete at 260; at 170 the colour is half fog. The fog colour
// equals the sky's horizon colour, so distant ground fades into the sky without an edge.
const char* kFragment = R"(#version 330 core
in vec4 vColour;
in float vDepth;
out vec4 oColour;
void main() {
  float f = clamp((vDepth - 80.0) / 180.0, 0.0, 1.0);
  oColour = vec4(mix(vColour.rgb, vec3(0.72, 0.82, 0.92), f), 1.0);
}
)";
// Makes its corners from the vertex number alone: 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), one
// triangle that covers the whole screen. With z equal to w the depth comes out as 1.0, the far
// plane.
const char* kSkyVertex = R"(#version 330 core
out float vY;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vY = p.y;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";
// The clamp keeps the lower half of the screen at the horizon colour; the blend to blue runs from
// the middle to the top.
const char* kSkyFragment = R"(#version 330 core
in float vY;
out vec4 oColour;
void main() { oColour = vec4(mix(vec3(0.72, 0.82, 0.92), vec3(0.32, 0.55, 0.88), clamp(vY, 0.0, 1.0)), 1.0); }
)";

// Compiles both stages and links them. A stage that does not compile prints its log and ends the
// process, so callers get no error value to check.
GLuint program(const char* vs, const char* fs) {
  auto stage = [](GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetShaderInfoLog(s, sizeof log, nullptr, log);
      std::fprintf(stderr, "floor: shader: %s\n", log);
      std::exit(1);
    }
    return s;
  };
  GLuint p = glCreateProgram();
  glAttachShader(p, stage(GL_VERTEX_SHADER, vs));
  glAttachShader(p, stage(GL_FRAGMENT_SHADER, fs));
  glLinkProgram(p);
  return p;
}

struct Vertex {
  glm::vec3 pos, normal;
};
// Uploaded as raw bytes, so the field order and size must match the attribute offsets set in
// meshVao: 64 bytes of matrix, then 16 of colour.
struct Instance {
  glm::mat4 model;
  glm::vec4 colour;
};

// A unit box (24 vertices, 36 indices) and a unit plane facing up.
void unitBox(std::vector<Vertex>& v, std::vector<unsigned>& idx) {
  const glm::vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& f : n) {
    // The side axis must not be parallel to the normal, or the cross product would be zero; hence
    // x for the top and bottom faces and y for the rest. Since w is f cross u, the corners run
    // counter-clockwise seen from outside, which back-face culling relies on. For f = (1,0,0), w
    // is (0,0,1) and the first corner is (0.5,-0.5,-0.5).
    glm::vec3 u = std::abs(f.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    glm::vec3 w = glm::cross(f, u);
    auto base = static_cast<unsigned>(v.size());
    for (glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
      v.push_back({0.5f * (f + c.x * u + c.y * w), f});
    for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + i);
  }
}

GLuint meshVao(const std::vector<Vertex>& v, const std::vector<unsigned>& idx, GLuint instances) {
  GLuint vao, vbo, ibo;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(sizeof(glm::vec3)));
  glGenBuffers(1, &ibo);
  // The vertex array records this binding, so it has to be bound by now and stay bound to it;
  // draws then need only the vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(unsigned)), idx.data(), GL_STATIC_DRAW);
  // Each attribute pointer captures the array buffer bound at the time of its call, so the switch
  // comes after the mesh attributes. The instance buffer may still be empty here: its name is
  // recorded, and its contents arrive every frame. The five vec4 slots lie at offsets 0, 16, 32,
  // 48 and 64 and advance once per instance.
  glBindBuffer(GL_ARRAY_BUFFER, instances);
  for (int i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(2 + i);
    glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(sizeof(glm::vec4) * i));
    glVertexAttribDivisor(2 + i, 1);
  }
  return vao;
}

double pct(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::atoi(argv[1]) : 600;
#if defined(__GLIBC__)
  // Set before SDL and the driver start allocating: requests under 16 MiB then normally come from
  // the heap, and up to 32 MiB of free space at its top is kept.
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
  const int width = 1280, height = 720;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  // Context attributes take effect only if set before the window and context are created.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* win = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_OPENGL);
  SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
  if (!ctx) {
    std::fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  // Without vertical sync the swap does not wait for the display, which would otherwise set the
  // frame time.
  SDL_GL_SetSwapInterval(0);

  GLuint mesh = program(kVertex, kFragment), sky = program(kSkyVertex, kSkyFragment);
  GLuint instanceBuffer;
  glGenBuffers(1, &instanceBuffer);
  std::vector<Vertex> bv, pv;
  std::vector<unsigned> bi, pi;
  unitBox(bv, bi);
  for (glm::vec2 c : {glm::vec2(-0.5f, -0.5f), glm::vec2(0.5f, -0.5f), glm::vec2(0.5f, 0.5f), glm::vec2(-0.5f, 0.5f)})
    pv.push_back({{c.x, 0.0f, c.y}, {0, 1, 0}});
  // Wound counter-clockwise seen from above, so culling keeps the side the camera sees.
  pi = {0, 2, 1, 0, 3, 2};
  GLuint boxVao = meshVao(bv, bi, instanceBuffer), planeVao = meshVao(pv, pi, instanceBuffer);
  // A core profile needs a vertex array bound for any draw, even one that reads no attributes.
  GLuint skyVao;
  glGenVertexArrays(1, &skyVao);

  // The scene: 1500 boxes in a grid, 20 circling, a 200 m ground (the game's boxes scene).
  std::vector<Instance> inst;
  // Order in the list matters: 0 to 1499 are the grid, 1500 to 1519 the moving boxes, 1520 the
  // ground. The frame loop and the two draws index by it.
  const int cols = 50, rows = 1500 / cols, moving = 20;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      float k = static_cast<float>((c * 7 + r * 13) % 10) / 10.0f;
      inst.push_back({glm::translate(glm::mat4(1.0f), glm::vec3((static_cast<float>(c) - 24.5f) * 2.5f, 0.5f,
                                                              static_cast<float>(r) * 2.5f - 10.0f)),
                      {0.55f + 0.4f * k, 0.45f + 0.3f * (1.0f - k), 0.35f + 0.2f * k, 1.0f}});
    }
  for (int i = 0; i < moving; ++i) inst.push_back({glm::mat4(1.0f), {0.2f, 0.45f + 0.02f * static_cast<float>(i), 0.9f, 1.0f}});
  inst.push_back({glm::scale(glm::mat4(1.0f), glm::vec3(200.0f, 1.0f, 200.0f)), {0.36f, 0.6f, 0.3f, 1.0f}});
  // Everything but the ground, and thus also the ground's index.
  const GLsizei boxes = static_cast<GLsizei>(inst.size() - 1);

  const glm::mat4 view = glm::lookAt(glm::vec3(0, 22, -48), glm::vec3(0, 0, 12), glm::vec3(0, 1, 0));
  const glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), static_cast<float>(width) / height, 0.5f, 300.0f) * view;
  // The vector is the direction light travels; the shader wants the way back to the sun.
  const glm::vec3 toSun = -glm::normalize(glm::vec3(-0.4f, -1.0f, 0.3f));

  std::vector<double> ms;
  const int warmup = 10;
  float t = 0;
  using Clock = std::chrono::steady_clock;
  // Quitting sets frames to 0, which ends the loop once the warm-up count is reached. The summary
  // still prints, with zeros if nothing was recorded.
  for (int f = 0; f < warmup + frames; ++f) {
    auto t0 = Clock::now();
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) frames = 0;
    for (int i = 0; i < moving; ++i) {
      // Twenty steps of 0.314 make about one full turn, spreading the boxes round the circle; the
      // radii cycle through 8, 12, 16, 20 and 24.
      float a = t * 0.6f + static_cast<float>(i) * 0.314f;
      float radius = 8.0f + static_cast<float>(i % 5) * 4.0f;
      glm::vec3 p(std::cos(a) * radius, 2.5f + std::sin(t * 2.0f + static_cast<float>(i)), 20.0f + std::sin(a) * radius);
      glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), p), t * 1.5f + static_cast<float>(i), glm::vec3(0.3f, 1.0f, 0.2f));
      inst[static_cast<size_t>(rows * cols + i)].model = glm::scale(m, glm::vec3(1.5f));
    }
    // A fixed step, so frame number and not machine speed decides the motion.
    t += 1.0f / 60.0f;
    glViewport(0, 0, width, height);
    glClearColor(0.72f, 0.82f, 0.92f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Respecifying the whole store lets the driver supply fresh memory instead of waiting for
    // draws still using the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(inst.size() * sizeof(Instance)), inst.data(), GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    // Depth test and culling are set again each frame because the sky pass changes both.
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glUseProgram(mesh);
    glUniformMatrix4fv(glGetUniformLocation(mesh, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(glGetUniformLocation(mesh, "uView"), 1, GL_FALSE, glm::value_ptr(view));
    glUniform3fv(glGetUniformLocation(mesh, "uToSun"), 1, glm::value_ptr(toSun));
    glBindVertexArray(boxVao);
    glDrawElementsInstancedBaseInstance(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr, boxes, 0);
    glBindVertexArray(planeVao);
    // The base instance skips past the boxes, so the plane takes its matrix and colour from the
    // last entry.
    glDrawElementsInstancedBaseInstance(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, 1, static_cast<GLuint>(boxes));
    // The sky lies exactly at the cleared depth of 1.0 and would fail a strict less-than test.
    // Drawn last, it fills only pixels left uncovered.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    SDL_GL_SwapWindow(win);
    if (f >= warmup) ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  double median = pct(ms, 0.5);
  std::printf("summary: floor median %.2f ms (%.1f fps) p99 %.2f ms\n", median, median > 0 ? 1000.0 / median : 0.0, pct(ms, 0.99));
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
