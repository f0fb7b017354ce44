#pragma once
// The ad service: banners, medium rectangles and full-screen ads (interstitial, app-open,
// rewarded video). The game only asks; an ad that is not ready is skipped and never delays it.
//
// Contract, the same for every implementation:
// - Everything runs on the main thread. The main loop calls update() every frame with REAL
//   seconds, so ads keep counting while the game clock is stopped.
// - One full-screen ad at a time: while one is on screen, has*() reports false and show*() of
//   another full-screen ad is skipped.
// - A full-screen ad stops the game from stepping and mutes it until it is closed
//   (blocksGame()); banners and medium rectangles stay on screen across scene changes until hidden.
// - showRewarded() of a ready video calls its callback exactly once, from update(),
//   finishFullScreen() or closeFullScreen(), with true only when the video was watched to the
//   end. A video that is not ready never calls back: callers check hasRewarded() first.
//   The callback may outlive the scene that asked, so it must hold a handle, not a raw pointer.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hb {

enum class AdPosition { Top, CenterLeft };

enum class FullScreenAd { None, Interstitial, AppOpen, Rewarded };

// What is on screen, for the front end to draw and the scripts to check.
struct AdView {
  std::optional<AdPosition> banner;      // set while a banner is shown
  std::optional<AdPosition> mediumRect;  // set while a medium rectangle is shown
  FullScreenAd fullScreen = FullScreenAd::None;
  double rewardedSecondsLeft = 0.0;      // real seconds left of a rewarded video
  int rewardedCountdown = 0;             // the whole seconds the countdown shows (rounded up)
};

class AdService {
 public:
  virtual ~AdService() = default;

  // Starts the network. Several scenes call it; only the first call counts.
  virtual void init() = 0;

  virtual void showBanner(AdPosition position) = 0;
  virtual void hideBanner() = 0;
  virtual void showMediumRect(AdPosition position) = 0;
  virtual void hideMediumRect() = 0;

  virtual bool hasInterstitial() const = 0;
  virtual void showInterstitial() = 0;
  virtual bool hasAppOpen() const = 0;
  virtual void showAppOpen() = 0;
  virtual bool hasRewarded() const = 0;
  virtual void showRewarded(std::function<void(bool completed)> onDone) = 0;

  // Once a frame, with real (unscaled) seconds.
  virtual void update(double realSeconds) = 0;

  virtual AdView view() const = 0;
  bool blocksGame() const { return view().fullScreen != FullScreenAd::None; }

  // The full-screen ad ran to its end: a rewarded video pays (callback true), an interstitial
  // or app-open ad is dismissed. Nothing happens when no full-screen ad is shown.
  virtual void finishFullScreen() = 0;
  // The player pressed the close button: a rewarded video closed early pays nothing
  // (callback false). Nothing happens when no full-screen ad is shown.
  virtual void closeFullScreen() = 0;
};

// "top" / "centerLeft".
const char* adPositionName(AdPosition position);
// "none" / "interstitial" / "appopen" / "rewarded".
const char* fullScreenAdName(FullScreenAd kind);

// The ad the player sees in front: a full-screen ad first, then a medium rectangle, then a
// banner, else "none". An app-open ad reports "interstitial": to the player it is the same
// full-screen ad with a close button.
std::string describeTopAd(const AdView& view);

}  // namespace hb
