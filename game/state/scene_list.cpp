/*
 * Pairs each scene name with its file; the order matters, because LoadingScript loads scenes by
 * their position in this list.
 */
#include "game/state/scene_list.h"

namespace hb::scenes {

std::vector<SceneEntry> buildList(const std::filesystem::path& assetsDir) {
  auto file = [&](const char* f) { return assetsDir / "scenes" / f; };
  return {
      {kLoading, file("loading.json"), {}},
      {kMainMenu, file("main_menu.json"), {}},
      {kHorseScene, file("horse_scene.json"), {}},
      {kFreeRide, file("free_ride.json"), {}},
  };
}

}  // namespace hb::scenes
