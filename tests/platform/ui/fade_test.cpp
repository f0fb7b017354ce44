// The full-screen fade: opaque, then clear, counted in real time, again on every showing.
#include "platform/scene/engine.h"
#include "platform/scene/platform_classes.h"
#include "platform/ui/fade.h"
#include "platform/ui/widgets.h"

#include <gtest/gtest.h>

namespace hb {
namespace {

TEST(FadeOut, HoldsThenClearsInRealTimeEachTimeItIsShown) {
  registerPlatformClasses(Registry::global());
  Engine e;
  Scene& s = e.openEmptyScene("Fade");
  auto black = std::make_unique<Object>("BlackImg");
  Image& img = black->add<Image>();
  FadeOut& fade = black->add<FadeOut>();
  fade.hold = 0.5f;
  fade.duration = 1.0f;
  Object& o = s.attach(std::move(black));
  e.clock.speed = 0.0f;  // a paused game still fades
  auto runTo = [&](double t) {
    while (e.clock.realTime + 1e-9 < t) e.frame(1.0f / 60.0f);
  };
  runTo(0.45);
  EXPECT_EQ(img.color.a, 1.0f);
  runTo(1.0);
  EXPECT_NEAR(img.color.a, 0.5f, 0.02f);
  runTo(1.6);
  EXPECT_EQ(img.color.a, 0.0f);
  o.setActive(false);
  o.setActive(true);
  EXPECT_EQ(img.color.a, 1.0f);
}

}  // namespace
}  // namespace hb
