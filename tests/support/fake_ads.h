#pragma once
// A scripted ad service for tests of the game's components. The test says which full-screen
// formats are ready; the fake writes down every command it receives ("init",
// "showBanner(top)", "showMediumRect(centerLeft)", "hideMediumRect", "showInterstitial",
// "showRewarded", ...), also those it skips because the ad is not ready, so a test can see that a
// component shows an ad without asking first. Queries (has*, view), update() and the front
// end's finishFullScreen/closeFullScreen are not written down. Banners and medium rectangles
// always show. Readiness stays as the test set it; as with the real service, nothing
// full-screen is ready while a full-screen ad is on screen.
#include "platform/services/ads.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace hb {

class ScriptedAdService final : public AdService {
 public:
  struct Readiness {
    bool interstitial = false;
    bool appOpen = false;
    bool rewarded = false;
  };
  Readiness ready;

  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  int count(std::string_view call) const {
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
  }

  bool rewardedPending() const { return fullScreen_ == FullScreenAd::Rewarded; }
  // Ends the pending rewarded video as watched (true) or closed early (false). Returns false
  // when no rewarded video is on screen.
  bool completeRewarded(bool completed) {
    if (!rewardedPending()) return false;
    completed ? finishFullScreen() : closeFullScreen();
    return true;
  }

  void init() override { calls_.push_back("init"); }
  void showBanner(AdPosition p) override {
    calls_.push_back(std::string("showBanner(") + adPositionName(p) + ")");
    banner_ = p;
  }
  void hideBanner() override {
    calls_.push_back("hideBanner");
    banner_.reset();
  }
  void showMediumRect(AdPosition p) override {
    calls_.push_back(std::string("showMediumRect(") + adPositionName(p) + ")");
    mediumRect_ = p;
  }
  void hideMediumRect() override {
    calls_.push_back("hideMediumRect");
    mediumRect_.reset();
  }
  bool hasInterstitial() const override { return free() && ready.interstitial; }
  void showInterstitial() override {
    calls_.push_back("showInterstitial");
    if (hasInterstitial()) fullScreen_ = FullScreenAd::Interstitial;
  }
  bool hasAppOpen() const override { return free() && ready.appOpen; }
  void showAppOpen() override {
    calls_.push_back("showAppOpen");
    if (hasAppOpen()) fullScreen_ = FullScreenAd::AppOpen;
  }
  bool hasRewarded() const override { return free() && ready.rewarded; }
  void showRewarded(std::function<void(bool)> onDone) override {
    calls_.push_back("showRewarded");
    if (!hasRewarded()) return;
    fullScreen_ = FullScreenAd::Rewarded;
    onRewarded_ = std::move(onDone);
  }
  void update(double) override {}
  AdView view() const override {
    AdView v;
    v.banner = banner_;
    v.mediumRect = mediumRect_;
    v.fullScreen = fullScreen_;
    return v;
  }
  void finishFullScreen() override { end(true); }
  void closeFullScreen() override { end(false); }

 private:
  bool free() const { return fullScreen_ == FullScreenAd::None; }
  void end(bool completed) {
    FullScreenAd kind = std::exchange(fullScreen_, FullScreenAd::None);
    if (kind != FullScreenAd::Rewarded) return;
    auto onDone = std::exchange(onRewarded_, nullptr);
    if (onDone) onDone(completed);
  }

  std::vector<std::string> calls_;
  std::optional<AdPosition> banner_;
  std::optional<AdPosition> mediumRect_;
  FullScreenAd fullScreen_ = FullScreenAd::None;
  std::function<void(bool)> onRewarded_;
};

}  // namespace hb
