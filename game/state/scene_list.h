#pragma once
// The four scenes of the game, in build order; the app opens position 0.
#include "platform/scene/engine.h"

#include <filesystem>
#include <vector>

namespace hb::scenes {

inline constexpr const char* kLoading = "Loading";
inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kHorseScene = "Horse Scene";
inline constexpr const char* kFreeRide = "Free Ride";

// Build order with the scene files under `assetsDir`/scenes.
std::vector<SceneEntry> buildList(const std::filesystem::path& assetsDir);

}  // namespace hb::scenes
