#pragma once
// The start of the app: the maker's splash, the loading screen with its changing texts and fill
// bar, the first ads, and the start of analytics.
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/time/sequence.h"

namespace hb {

// The splash sequence of the boot scene: logo, first loading panel, ads, then the main menu.
class FirstLoadingScript : public Component {
 public:
  Ref<Object> CompanyLogo;
  Ref<Object> FirstLoading;

  static void reflect(ClassBuilder<FirstLoadingScript>& c);
  void start() override;
  Sequence FirstLoadingActive();
  void ShowBannerADMM();
  void ShowMRecAD();
  void ShowAppOpenAdWithDelay();
};

// A loading screen: a bar that fills in 5 s and texts that walk through the loading steps. In the
// boot scene it ends in the main menu; in the main menu it ends in the gameplay scene.
class LoadingScript : public Component {
 public:
  Ref<Object> LoadingText;
  bool isloading = false;

  static void reflect(ClassBuilder<LoadingScript>& c);
  void start() override;
  void update() override;
  Sequence LT();
  Sequence ShowAppOpenAdWithDelay();

 private:
  void show(const char* text);
};

// Starts analytics: checks its dependencies and turns collection on when all are there.
class AdManager : public Component {
 public:
  static void reflect(ClassBuilder<AdManager>&) {}
  void start() override;
};

}  // namespace hb
