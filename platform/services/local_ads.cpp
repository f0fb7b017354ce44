/*
 * Simulates ad loading against a clock, now_, that only update() advances. A format counts as
 * loaded in sim mode once now_ reaches its entry in readyAt_: init() sets the first times,
 * startFullScreen() puts the shown format back to infinity, and endFullScreen() sets the time
 * after the cool-down. The full-screen formats share the one fullScreen_ slot, so none of them is
 * ready while another shows. Banner and medium rectangle calls just store a placement, which
 * view() reports once that format is loaded.
 */
#include "platform/services/local_ads.h"

#include "platform/core/log.h"

#include <cmath>
#include <limits>
#include <utility>

namespace hb {

namespace {
constexpr const char* kTag = "ads";
constexpr double kNever = std::numeric_limits<double>::infinity();
}  // namespace

std::optional<AdMode> parseAdMode(std::string_view text) {
  if (text == "sim") return AdMode::Sim;
  if (text == "ready") return AdMode::Ready;
  if (text == "off") return AdMode::Off;
  return std::nullopt;
}

LocalAdService::LocalAdService(AdMode mode, Timings timings) : mode_(mode), timings_(timings) {
  readyAt_.fill(kNever);
}

void LocalAdService::init() {
  // A second call would push the load times back and make loaded formats unready again.
  if (initialised_) return;
  initialised_ = true;
  const char* name = mode_ == AdMode::Sim ? "sim" : mode_ == AdMode::Ready ? "ready" : "off";
  log::info(kTag, "ad service started ({})", name);
  readyAt_[Banner] = now_ + timings_.bannerLoad;
  readyAt_[MediumRect] = now_ + timings_.mediumRectLoad;
  readyAt_[Interstitial] = now_ + timings_.interstitialLoad;
  readyAt_[AppOpen] = now_ + timings_.appOpenLoad;
  readyAt_[Rewarded] = now_ + timings_.rewardedLoad;
}

bool LocalAdService::loaded(Format f) const {
  switch (mode_) {
    case AdMode::Ready: return true;
    case AdMode::Off: return false;
    case AdMode::Sim: return initialised_ && now_ >= readyAt_[f];
  }
  return false;
}

bool LocalAdService::fullScreenReady(Format f) const {
  // The slot check applies in ready mode too, where loaded() is true for every format.
  return fullScreen_ == FullScreenAd::None && loaded(f);
}

void LocalAdService::showBanner(AdPosition position) {
  // An empty banner_ equals no position, so a first request passes; repeating the current one is
  // not logged again.
  if (mode_ == AdMode::Off || banner_ == position) return;
  banner_ = position;
  log::info(kTag, "banner at {}", adPositionName(position));
}

void LocalAdService::hideBanner() { banner_.reset(); }

void LocalAdService::showMediumRect(AdPosition position) {
  if (mode_ == AdMode::Off || mediumRect_ == position) return;
  mediumRect_ = position;
  log::info(kTag, "medium rectangle at {}", adPositionName(position));
}

void LocalAdService::hideMediumRect() { mediumRect_.reset(); }

bool LocalAdService::hasInterstitial() const {
  // A new player finishes the first level before a full-screen ad interrupts them.
  if (mode_ == AdMode::Sim && audience_.firstLaunch && !audience_.firstLevelDone) return false;
  return fullScreenReady(Interstitial);
}

bool LocalAdService::hasAppOpen() const {
  // The very first start of the game opens on the game, not on an ad.
  if (mode_ == AdMode::Sim && audience_.firstLaunch) return false;
  return fullScreenReady(AppOpen);
}

bool LocalAdService::hasRewarded() const { return fullScreenReady(Rewarded); }

bool LocalAdService::startFullScreen(Format f, FullScreenAd kind) {
  // Going through the public checks makes the audience rules bind the show calls as well, even
  // when the caller did not ask first.
  const bool ready = f == Interstitial ? hasInterstitial() : f == AppOpen ? hasAppOpen() : hasRewarded();
  if (!ready) {
    log::debug(kTag, "{} not ready, skipped", fullScreenAdName(kind));
    return false;
  }
  fullScreen_ = kind;
  readyAt_[f] = kNever;  // shown: the next one loads after this one closes
  log::info(kTag, "showing {}", fullScreenAdName(kind));
  return true;
}

void LocalAdService::showInterstitial() { startFullScreen(Interstitial, FullScreenAd::Interstitial); }

void LocalAdService::showAppOpen() { startFullScreen(AppOpen, FullScreenAd::AppOpen); }

void LocalAdService::showRewarded(std::function<void(bool completed)> onDone) {
  // When the video cannot start, onDone is dropped uncalled, and a video already running keeps its
  // own callback.
  if (!startFullScreen(Rewarded, FullScreenAd::Rewarded)) return;
  rewardedLeft_ = timings_.rewardedLength;
  onRewarded_ = std::move(onDone);
}

void LocalAdService::update(double realSeconds) {
  // The negated comparison also rejects NaN, which would otherwise stick in now_ and keep sim
  // formats from loading.
  if (!(realSeconds > 0.0) || !std::isfinite(realSeconds)) return;
  now_ += realSeconds;
  if (fullScreen_ == FullScreenAd::Rewarded) {
    rewardedLeft_ -= realSeconds;
    // now_ has already moved, so the cool-down counts from the end of this step. With the default
    // 15 s video, steps of 10 and 6 leave -1 and end it.
    if (rewardedLeft_ <= 0.0) endFullScreen(true);
  }
}

AdView LocalAdService::view() const {
  AdView v;
  if (banner_ && loaded(Banner)) v.banner = banner_;
  if (mediumRect_ && loaded(MediumRect)) v.mediumRect = mediumRect_;
  v.fullScreen = fullScreen_;
  if (fullScreen_ == FullScreenAd::Rewarded) {
    v.rewardedSecondsLeft = rewardedLeft_;
    // Rounded up, so 14.2 s left reads 15 and 0.3 s still reads 1.
    v.rewardedCountdown = static_cast<int>(std::ceil(rewardedLeft_));
  }
  return v;
}

void LocalAdService::finishFullScreen() { endFullScreen(true); }

void LocalAdService::closeFullScreen() { endFullScreen(false); }

void LocalAdService::endFullScreen(bool completed) {
  // Emptying the slot first lets the callback start another ad, and makes a repeated finish or
  // close return at None, so the callback runs once per video.
  FullScreenAd kind = std::exchange(fullScreen_, FullScreenAd::None);
  switch (kind) {
    case FullScreenAd::None: return;
    // With the default 90 s, an interstitial closed at 100 is ready again from 190.
    case FullScreenAd::Interstitial: readyAt_[Interstitial] = now_ + timings_.interstitialCooldown; break;
    case FullScreenAd::AppOpen: readyAt_[AppOpen] = now_ + timings_.appOpenCooldown; break;
    case FullScreenAd::Rewarded: readyAt_[Rewarded] = now_ + timings_.rewardedCooldown; break;
  }
  log::info(kTag, "{} {}", fullScreenAdName(kind), completed ? "finished" : "closed");
  if (kind != FullScreenAd::Rewarded) return;
  rewardedLeft_ = 0.0;
  // Cleared before the call, so the callback may show the next video.
  auto onDone = std::exchange(onRewarded_, nullptr);
  if (onDone) onDone(completed);
}

}  // namespace hb
