#pragma once
// A mobile ad network simulated on this machine. The front end draws what view() says.
//
// Modes:
// - sim:   like a well-behaved real network. Nothing is ready before init(); after it each format
//          loads after a few seconds. A full-screen ad, once closed, needs a cool-down before the
//          next one is ready: an interstitial at most once every 90 s of play. A new player is
//          left in peace: no app-open ad on the very first launch, and no interstitial on that
//          launch until the first level is done (see AdAudience). A rewarded video is ready a
//          moment after init() and again as soon as the last one has ended, so the game can
//          always offer one; it only ever plays when the player asks for it. A banner or medium
//          rectangle asked for before its format has loaded appears as soon as it has (the
//          placement stays requested until hidden).
// - ready: every format is ready at all times, init() or not; for tests and scenario scripts.
// - off:   nothing is ever ready and no banner or medium rectangle is shown.
// In every mode a rewarded video runs its countdown in real time and finishes by itself at 0;
// an interstitial or app-open ad stays until it is closed.
#include "platform/services/ads.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace hb {

enum class AdMode { Sim, Ready, Off };

// "sim" / "ready" / "off"; anything else is nullopt.
std::optional<AdMode> parseAdMode(std::string_view text);

// Real seconds. Loads count from init(); cool-downs count from the moment the ad is closed.
struct LocalAdTimings {
  double bannerLoad = 1.0;
  double mediumRectLoad = 2.0;
  double interstitialLoad = 4.0;
  double appOpenLoad = 5.0;
  double rewardedLoad = 1.0;
  double interstitialCooldown = 90.0;
  double appOpenCooldown = 60.0;
  double rewardedCooldown = 0.0;
  double rewardedLength = 15.0;
};

// What the network knows of the player, as a real ad SDK keeps it on the device. The app tells
// the service; only the sim mode pays attention.
struct AdAudience {
  bool firstLaunch = false;     // the game has never run with this data folder before
  bool firstLevelDone = true;   // the player has finished a level (or this is not the first launch)
};

class LocalAdService final : public AdService {
 public:
  using Timings = LocalAdTimings;

  explicit LocalAdService(AdMode mode, Timings timings = {});

  void init() override;
  void showBanner(AdPosition position) override;
  void hideBanner() override;
  void showMediumRect(AdPosition position) override;
  void hideMediumRect() override;
  bool hasInterstitial() const override;
  void showInterstitial() override;
  bool hasAppOpen() const override;
  void showAppOpen() override;
  bool hasRewarded() const override;
  void showRewarded(std::function<void(bool completed)> onDone) override;
  void update(double realSeconds) override;
  AdView view() const override;
  void finishFullScreen() override;
  void closeFullScreen() override;

  void setAudience(AdAudience audience) { audience_ = audience; }
  const AdAudience& audience() const { return audience_; }

  AdMode mode() const { return mode_; }
  const Timings& timings() const { return timings_; }

 private:
  enum Format { Banner, MediumRect, Interstitial, AppOpen, Rewarded, FormatCount };

  bool loaded(Format f) const;
  bool fullScreenReady(Format f) const;
  bool startFullScreen(Format f, FullScreenAd kind);
  void endFullScreen(bool completed);

  AdMode mode_;
  Timings timings_;
  AdAudience audience_;
  bool initialised_ = false;
  double now_ = 0.0;  // real seconds since construction
  std::array<double, FormatCount> readyAt_;  // when each format is (again) loaded; inf = never
  std::optional<AdPosition> banner_;         // requested placements
  std::optional<AdPosition> mediumRect_;
  FullScreenAd fullScreen_ = FullScreenAd::None;
  double rewardedLeft_ = 0.0;
  std::function<void(bool)> onRewarded_;
};

}  // namespace hb
