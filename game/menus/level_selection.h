#pragma once
// The level map: twenty level buttons with a lock over each one not yet reached and a pulse on
// the newest unlocked level. Choosing a level stores it, shows the loading overlay and the ads,
// and loads the gameplay scene 3.6 s later.
#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <vector>

namespace hb {

class LevelSelectionScript : public Component {
 public:
  std::vector<Ref<Object>> Levels;  // level 1 first; each carries the highlight animation
  std::vector<Ref<Object>> locks;   // one over each level button, same order
  Ref<Object> Loading;
  int currentMode = 0;

  static void reflect(ClassBuilder<LevelSelectionScript>& c);
  void onEnable() override;
  void LevelButtonClicked(int level);
  void LoadAd();
  void LoadLevel();

  // The number of unlocked levels as stored, checked against the level table.
  int unlockedLevels() const;
  bool loading() const { return loading_; }

 private:
  bool loading_ = false;
};

}  // namespace hb
