/*
 * Maps ad positions, kinds and views to fixed words.
 */
#include "platform/services/ads.h"

namespace hb {

const char* adPositionName(AdPosition position) {
  switch (position) {
    case AdPosition::Top: return "top";
    case AdPosition::CenterLeft: return "centerLeft";
  }
  // Reached only by a value outside the enum, since the switch covers both positions.
  return "?";
}

const char* fullScreenAdName(FullScreenAd kind) {
  switch (kind) {
    case FullScreenAd::None: return "none";
    case FullScreenAd::Interstitial: return "interstitial";
    case FullScreenAd::AppOpen: return "appopen";
    case FullScreenAd::Rewarded: return "rewarded";
  }
  return "?";
}

std::string describeTopAd(const AdView& view) {
  switch (view.fullScreen) {
    case FullScreenAd::Interstitial:
    case FullScreenAd::AppOpen: return "interstitial";
    case FullScreenAd::Rewarded: return "rewarded";
    // Leaves the switch so that the smaller ads below decide.
    case FullScreenAd::None: break;
  }
  // Tests whether a position is set, not its value, so Top, which is enumerator 0, still counts as
  // shown.
  if (view.mediumRect) return "mrec";
  if (view.banner) return "banner";
  return "none";
}

}  // namespace hb
