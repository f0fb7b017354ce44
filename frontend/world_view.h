#pragma once
// Turns the running scene into what the renderer draws: the world (camera, sun, sky, fog, meshes,
// particles) and the UI canvases with the ad overlays on top. Reads world state only.
#include "frontend/render_types.h"

#include <glm/glm.hpp>

namespace hb {
class Engine;
class Scene;
}  // namespace hb

namespace hb::fe {

void buildFrameScene(Scene& scene, FrameScene& out);
// `drawable` is the window's size in pixels; the engine's UI layout must be for the same size.
void buildUi(Engine& engine, glm::vec2 drawable, UiDrawList& out);

// Where the close button of a full-screen ad sits, in window pixels (drawing and clicks agree).
UiRect adCloseButton(glm::vec2 drawable);

}  // namespace hb::fe
