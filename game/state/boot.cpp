/*
 * Runs the timed start-up screens and switches analytics on. Each screen's start() initialises the
 * ad service and hands a coroutine to the engine; its waits let frames pass until the next text,
 * panel or ad is due, and its last steps request the next scene. In the loading screen, isloading
 * links the coroutine to update(), which moves the bar only while the flag is set. The analytics
 * check is independent of both and reports through a callback.
 */
#include "game/state/boot.h"

#include "game/state/scene_list.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/services/ads.h"
#include "platform/services/analytics.h"
#include "platform/ui/widgets.h"

namespace hb {

void FirstLoadingScript::reflect(ClassBuilder<FirstLoadingScript>& c) {
  c.field("CompanyLogo", &FirstLoadingScript::CompanyLogo, Required)
      .field("FirstLoading", &FirstLoadingScript::FirstLoading, Required)
      .op("ShowBannerADMM", &FirstLoadingScript::ShowBannerADMM)
      .op("ShowMRecAD", &FirstLoadingScript::ShowMRecAD)
      .op("ShowAppOpenAdWithDelay", &FirstLoadingScript::ShowAppOpenAdWithDelay);
}

void FirstLoadingScript::start() {
  engine().ads->init();
  engine().startSequence(*this, FirstLoadingActive());
}

// The waits add up to 8 s: the logo goes at 1 s, the medium ad shows from 3 s to 7 s, and the menu
// is requested at 8 s.
Sequence FirstLoadingScript::FirstLoadingActive() {
  co_await wait(1.0);
  if (Object* logo = CompanyLogo.get()) logo->setActive(false);
  if (Object* loading = FirstLoading.get()) loading->setActive(true);
  co_await wait(2.0);
  engine().ads->showMediumRect(AdPosition::Top);
  co_await wait(4.0);
  engine().ads->hideMediumRect();
  ShowAppOpenAdWithDelay();
  co_await wait(1.0);
  engine().loadScene(scenes::kMainMenu);
}

void FirstLoadingScript::ShowBannerADMM() { engine().ads->showBanner(AdPosition::Top); }
void FirstLoadingScript::ShowMRecAD() { engine().ads->showMediumRect(AdPosition::Top); }
void FirstLoadingScript::ShowAppOpenAdWithDelay() {
  if (engine().ads->hasAppOpen()) engine().ads->showAppOpen();
}

void LoadingScript::reflect(ClassBuilder<LoadingScript>& c) {
  c.field("LoadingText", &LoadingScript::LoadingText, Required).field("isloading", &LoadingScript::isloading);
}

void LoadingScript::start() {
  engine().ads->init();
  engine().analytics->init();
  engine().startSequence(*this, LT());
}

void LoadingScript::show(const char* text) {
  if (Object* holder = LoadingText.get())
    if (auto* t = holder->get<Text>()) t->text = text;
}

Sequence LoadingScript::LT() {
  EngineServices& e = engine();
  isloading = true;
  object().setActive(true);
  show("Collecting Information...");
  co_await wait(3.0);
  e.ads->showMediumRect(AdPosition::CenterLeft);
  show("Loading Assets...");
  co_await wait(2.0);
  show("Setting Environment...");
  co_await wait(2.0);
  show("Finalizing Gameplay...");
  // Runs beside this sequence from 7 s on; its own 3 s wait ends at about 10 s, when this sequence
  // ends too.
  e.startSequence(*this, ShowAppOpenAdWithDelay());
  co_await wait(1.0);
  show("Load Game...");
  co_await wait(2.0);
  isloading = false;
  // The boot scene goes on to the menu; the menu's loading screen goes on to the ride. A
  // loading screen anywhere else just stays on its last text.
  if (e.sceneName() == scenes::kLoading) {
    e.ads->hideMediumRect();
    // Position 1 in buildList is the main menu. The change waits for the next frame, so
    // sceneName() still gives the old scene in the test below.
    e.loadScene(1);
  }
  if (e.sceneName() == scenes::kMainMenu) {
    e.ads->hideMediumRect();
    e.loadScene(2);
  }
}

Sequence LoadingScript::ShowAppOpenAdWithDelay() {
  co_await wait(3.0);
  if (engine().ads->hasAppOpen()) engine().ads->showAppOpen();
}

// Going from 0 to 1 at 0.2 per second takes 5 s, while isloading stays set for 10 s.
void LoadingScript::update() {
  if (!isloading) return;
  Object* holder = object().child(0);
  Object* barObject = holder ? holder->child(0) : nullptr;
  if (Image* bar = barObject ? barObject->get<Image>() : nullptr)
    bar->setFillAmount(bar->fillAmount() + engine().clock.deltaTime * 0.2f);
}

void AdManager::start() {
  // The status arrives later on a worker thread; the reaction touches only the analytics service.
  AnalyticsService* analytics = engine().analytics;
  // The callback captures the service pointer instead of this, so it does not need the component
  // to outlive the check.
  analytics->checkDependencies([analytics](int status) {
    if (status == 0) {
      analytics->init();
      analytics->enableCollection(true);
    } else {
      log::error("analytics", "could not resolve all analytics dependencies: {}", status);
    }
  });
}

}  // namespace hb
