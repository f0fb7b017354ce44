/*
 * Drives the local ad service by hand through update, with no real waiting, and checks what is
 * ready, what is shown and how often a reward callback comes. In simulated mode an ad loads after
 * init, can be shown once ready, and has to be ended before another full-screen ad may start.
 * Interstitial and app-open ads then cool down, while a rewarded video reports its outcome exactly
 * once. Ready and off modes skip the timing. The last test covers a scripted service whose
 * readiness and outcome the test sets itself.
 */
#include "platform/services/local_ads.h"
#include "support/fake_ads.h"

#include <gtest/gtest.h>

#include <vector>

namespace hb {
namespace {

// Records each rewarded callback so a test sees how often, and with what, it came.
struct RewardLog {
  std::vector<bool> results;
  std::function<void(bool)> callback() {
    // The callback holds a pointer to this log, so the log must live for as long as the service
    // may still call it.
    return [this](bool completed) { results.push_back(completed); };
  }
};

class SimAds : public ::testing::Test {
 protected:
  LocalAdService ads{AdMode::Sim};
  // The limits are read from the service instead of being repeated here, so these tests follow a
  // change of timing. ads has to be declared before t, because t is initialised from it.
  const LocalAdService::Timings t = ads.timings();
  RewardLog reward;
};

TEST(AdModes, ParseTheThreeNamesOnly) {
  EXPECT_EQ(parseAdMode("sim"), AdMode::Sim);
  EXPECT_EQ(parseAdMode("ready"), AdMode::Ready);
  EXPECT_EQ(parseAdMode("off"), AdMode::Off);
  // Names are case-sensitive, and an unknown or empty one gives no mode rather than a default.
  EXPECT_EQ(parseAdMode("Off"), std::nullopt);
  EXPECT_EQ(parseAdMode(""), std::nullopt);
}

TEST_F(SimAds, NothingLoadsBeforeInit) {
  // Time spent before init does not count towards loading, however long it is.
  ads.update(1000.0);
  EXPECT_FALSE(ads.hasInterstitial());
  EXPECT_FALSE(ads.hasAppOpen());
  EXPECT_FALSE(ads.hasRewarded());
  ads.showBanner(AdPosition::Top);
  EXPECT_EQ(describeTopAd(ads.view()), "none");
}

TEST_F(SimAds, EachFormatLoadsAfterItsTimeFromInit) {
  struct Case {
    const char* name;
    double load;
    bool (LocalAdService::*has)() const;
  };
  const Case cases[] = {{"interstitial", t.interstitialLoad, &LocalAdService::hasInterstitial},
                        {"appopen", t.appOpenLoad, &LocalAdService::hasAppOpen},
                        {"rewarded", t.rewardedLoad, &LocalAdService::hasRewarded}};
  for (const Case& c : cases) {
    // Each format gets a fresh service, so time spent on one case does not load the next. The two
    // updates land 0.01 s before and 0.01 s after the load time.
    LocalAdService fresh(AdMode::Sim);
    fresh.init();
    fresh.update(c.load - 0.01);
    EXPECT_FALSE((fresh.*c.has)()) << c.name;
    fresh.update(0.02);
    EXPECT_TRUE((fresh.*c.has)()) << c.name;
  }
}

TEST_F(SimAds, SecondInitDoesNotRestartLoading) {
  ads.init();
  ads.update(t.interstitialLoad - 1.0);
  ads.init();  // the next scene starts the service again
  // The total is the load time plus 0.01 s. Had the second init restarted the loading, only these
  // last 1.01 s would count.
  ads.update(1.01);
  EXPECT_TRUE(ads.hasInterstitial());
}

TEST_F(SimAds, BannerAskedEarlyAppearsOnceLoadedAndStaysUntilHidden) {
  ads.init();
  // The request is remembered, not dropped, when the banner has not loaded yet. Full-screen ads
  // behave differently: asked too early, they are skipped for good.
  ads.showBanner(AdPosition::Top);
  ads.update(t.bannerLoad - 0.01);
  EXPECT_FALSE(ads.view().banner);
  ads.update(0.02);
  EXPECT_EQ(ads.view().banner, AdPosition::Top);
  ads.hideBanner();
  EXPECT_FALSE(ads.view().banner);
}

TEST_F(SimAds, InterstitialStaysUntilClosedThenCoolsDown) {
  ads.init();
  ads.update(t.interstitialLoad);
  ads.showInterstitial();
  EXPECT_TRUE(ads.blocksGame());
  EXPECT_EQ(describeTopAd(ads.view()), "interstitial");
  ads.update(1000.0);  // an interstitial has no countdown
  EXPECT_TRUE(ads.blocksGame());
  // The ad on screen does not count as ready, so it cannot be shown a second time from under
  // itself.
  EXPECT_FALSE(ads.hasInterstitial());

  // The cooldown starts at closing, not at showing: the 1000 s spent on screen have not used any
  // of it up. After that, 89.99 s is still too early and 90.01 s is enough.
  ads.closeFullScreen();
  EXPECT_FALSE(ads.blocksGame());
  // At most one interstitial every 90 s of play.
  ads.update(89.99);
  EXPECT_FALSE(ads.hasInterstitial());
  ads.update(0.02);
  EXPECT_TRUE(ads.hasInterstitial());
}

TEST_F(SimAds, ANewPlayerIsLeftInPeaceUntilTheFirstLevelIsDone) {
  struct Case {
    const char* who;
    AdAudience audience;
    bool interstitial, appOpen;
  };
  // The two flags hold back different ads. An unfinished first level blocks the interstitial, and
  // the first launch blocks the app-open ad even when that level is done.
  const Case cases[] = {
      {"first launch, first level", {.firstLaunch = true, .firstLevelDone = false}, false, false},
      {"first launch, first level done", {.firstLaunch = true, .firstLevelDone = true}, true, false},
      {"a later launch", {.firstLaunch = false, .firstLevelDone = true}, true, true},
  };
  for (const Case& c : cases) {
    LocalAdService sim(AdMode::Sim);
    sim.setAudience(c.audience);
    sim.init();
    // 100 s is long enough for the formats to load, so one that is missing here is held back by
    // the audience and not by its load time.
    sim.update(100.0);
    EXPECT_EQ(sim.hasInterstitial(), c.interstitial) << c.who;
    EXPECT_EQ(sim.hasAppOpen(), c.appOpen) << c.who;
    EXPECT_TRUE(sim.hasRewarded()) << c.who << ": a video is always on offer";
    sim.showInterstitial();
    sim.showAppOpen();
    // In the last row both ads are ready, but the first one shown already blocks the game, so the
    // result is true whichever of them is on screen.
    EXPECT_EQ(sim.blocksGame(), c.interstitial || c.appOpen) << c.who << ": a held ad is not shown either";

    // --ads ready keeps everything ready whoever plays.
    LocalAdService ready(AdMode::Ready);
    ready.setAudience(c.audience);
    EXPECT_TRUE(ready.hasInterstitial() && ready.hasAppOpen() && ready.hasRewarded()) << c.who;
  }
}

TEST_F(SimAds, AppOpenCoolsDownForItsOwnTime) {
  ads.init();
  ads.update(t.appOpenLoad);
  ads.showAppOpen();
  EXPECT_EQ(ads.view().fullScreen, FullScreenAd::AppOpen);
  // The app-open ad is described with the same word as an interstitial, so fullScreen has to be
  // read to tell the two apart.
  EXPECT_EQ(describeTopAd(ads.view()), "interstitial");
  ads.finishFullScreen();
  ads.update(t.appOpenCooldown - 0.01);
  EXPECT_FALSE(ads.hasAppOpen());
  ads.update(0.02);
  EXPECT_TRUE(ads.hasAppOpen());
}

TEST_F(SimAds, NotReadyFullScreenAdsAreSkipped) {
  ads.init();
  ads.showInterstitial();
  ads.showAppOpen();
  ads.showRewarded(reward.callback());
  EXPECT_FALSE(ads.blocksGame());
  ads.finishFullScreen();
  // The later time shows that the early requests were not queued: no ad appears to end, and the
  // callback is neither told true nor false.
  ads.update(100.0);
  EXPECT_TRUE(reward.results.empty());
}

TEST_F(SimAds, OneFullScreenAdAtATime) {
  ads.init();
  ads.update(100.0);
  ads.showInterstitial();
  // The video has loaded by now, but it is not on offer while another ad fills the screen. The
  // request below is dropped together with its callback, so closing the interstitial rewards
  // nobody.
  EXPECT_FALSE(ads.hasRewarded());
  ads.showRewarded(reward.callback());
  EXPECT_EQ(ads.view().fullScreen, FullScreenAd::Interstitial);
  ads.closeFullScreen();
  EXPECT_TRUE(reward.results.empty());
  EXPECT_TRUE(ads.hasRewarded());
}

TEST_F(SimAds, RewardedCountdownFinishesByItselfOnce) {
  ads.init();
  ads.update(t.rewardedLoad);
  ads.showRewarded(reward.callback());
  EXPECT_TRUE(ads.blocksGame());
  EXPECT_EQ(describeTopAd(ads.view()), "rewarded");
  EXPECT_EQ(ads.view().rewardedCountdown, 15);

  // Half a second is left and the countdown still reads 1, so it rounds up and does not reach 0
  // while the video runs. The next 0.6 s passes the end by 0.1 s.
  ads.update(t.rewardedLength - 0.5);
  EXPECT_TRUE(reward.results.empty());
  EXPECT_EQ(ads.view().rewardedCountdown, 1);
  ads.update(0.6);
  EXPECT_EQ(reward.results, std::vector<bool>{true});
  EXPECT_FALSE(ads.blocksGame());

  ads.update(1.0);
  // Ending an ad that has already ended must do nothing, or the player would be rewarded twice for
  // one video.
  ads.finishFullScreen();
  ads.closeFullScreen();
  EXPECT_EQ(reward.results.size(), 1u);

  // The next video is on offer as soon as the last one has ended.
  EXPECT_TRUE(ads.hasRewarded());
}

TEST(ReadyAds, RewardedEndsOnceWithHowItEnded) {
  struct Case {
    const char* how;
    void (LocalAdService::*end)();
    bool completed;
  };
  // Finishing counts as watched and closing as given up. Each is called twice, and time then runs
  // on, to show that the callback is let go after its first use.
  const Case cases[] = {{"finish", &LocalAdService::finishFullScreen, true},
                        {"close", &LocalAdService::closeFullScreen, false}};
  for (const Case& c : cases) {
    LocalAdService ads(AdMode::Ready);
    RewardLog reward;
    ads.showRewarded(reward.callback());
    ads.update(1.0);
    (ads.*c.end)();
    (ads.*c.end)();
    ads.update(100.0);
    EXPECT_EQ(reward.results, std::vector<bool>{c.completed}) << c.how;
  }
}

TEST(ReadyAds, EverythingReadyAtOnceAndAgainAfterClosing) {
  LocalAdService ads(AdMode::Ready);
  EXPECT_TRUE(ads.hasInterstitial());
  EXPECT_TRUE(ads.hasAppOpen());
  EXPECT_TRUE(ads.hasRewarded());
  ads.showMediumRect(AdPosition::CenterLeft);
  ads.showBanner(AdPosition::Top);
  EXPECT_EQ(ads.view().mediumRect, AdPosition::CenterLeft);
  EXPECT_EQ(describeTopAd(ads.view()), "mrec");
  ads.showInterstitial();
  ads.closeFullScreen();
  EXPECT_TRUE(ads.hasInterstitial());
  ads.hideMediumRect();
  // The banner was there all along beneath the medium rectangle, so hiding the rectangle brings it
  // back without a new request.
  EXPECT_EQ(describeTopAd(ads.view()), "banner");
}

TEST(ReadyAds, CallbackMayShowTheNextVideo) {
  LocalAdService ads(AdMode::Ready);
  int calls = 0;
  ads.showRewarded([&](bool) {
    ++calls;
    // The inner request works only if the service has already put away the first video and its
    // callback before calling out. Otherwise it would be refused as a second ad, or wiped when the
    // first one is cleaned up.
    ads.showRewarded([&](bool) { ++calls; });
  });
  ads.finishFullScreen();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ads.view().fullScreen, FullScreenAd::Rewarded);
  ads.finishFullScreen();
  EXPECT_EQ(calls, 2);
}

TEST(OffAds, NothingIsEverShown) {
  LocalAdService ads(AdMode::Off);
  ads.init();
  ads.update(1000.0);
  ads.showBanner(AdPosition::Top);
  ads.showMediumRect(AdPosition::Top);
  RewardLog reward;
  ads.showInterstitial();
  ads.showAppOpen();
  // The callback is dropped, not answered with false. Code that waits for an answer must check
  // hasRewarded first.
  ads.showRewarded(reward.callback());
  EXPECT_FALSE(ads.hasInterstitial() || ads.hasAppOpen() || ads.hasRewarded());
  EXPECT_EQ(describeTopAd(ads.view()), "none");
  EXPECT_FALSE(ads.blocksGame());
  ads.update(100.0);
  EXPECT_TRUE(reward.results.empty());
}

TEST(DescribeTopAd, FullScreenThenMediumRectThenBanner) {
  struct Case {
    AdView view;
    const char* expected;
  };
  // The fields are banner, medium rectangle and full-screen ad, in that order, and {} means not
  // shown. Several are set at once in the later rows to prove which one wins.
  const Case cases[] = {
      {{}, "none"},
      {{AdPosition::Top, {}, FullScreenAd::None}, "banner"},
      {{AdPosition::Top, AdPosition::CenterLeft, FullScreenAd::None}, "mrec"},
      {{AdPosition::Top, AdPosition::Top, FullScreenAd::Interstitial}, "interstitial"},
      {{{}, {}, FullScreenAd::AppOpen}, "interstitial"},
      {{AdPosition::Top, AdPosition::Top, FullScreenAd::Rewarded}, "rewarded"},
  };
  for (const Case& c : cases) EXPECT_EQ(describeTopAd(c.view), c.expected);
}

TEST(ScriptedAds, RecordsCommandsAndHoldsTheRewardedCallback) {
  ScriptedAdService ads;
  RewardLog reward;
  ads.init();
  ads.showMediumRect(AdPosition::CenterLeft);
  ads.hideMediumRect();
  ads.showInterstitial();  // not ready: recorded, not shown
  EXPECT_FALSE(ads.blocksGame());
  // Readiness is set by hand here; init and time play no part in it.
  ads.ready.rewarded = true;
  ads.showRewarded(reward.callback());
  EXPECT_EQ(ads.calls(), (std::vector<std::string>{"init", "showMediumRect(centerLeft)", "hideMediumRect",
                                                   "showInterstitial", "showRewarded"}));
  EXPECT_TRUE(ads.blocksGame());
  // The result tells whether a callback was waiting. The first call uses it up, so the second
  // returns false and its true never reaches the log.
  EXPECT_TRUE(ads.completeRewarded(false));
  EXPECT_FALSE(ads.completeRewarded(true));
  EXPECT_EQ(reward.results, std::vector<bool>{false});
}

}  // namespace
}  // namespace hb
