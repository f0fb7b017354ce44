// The axis registry: touch controls write named axes; the keyboard stands in while none steers.
#include "platform/input/input.h"

#include <gtest/gtest.h>

namespace hb {
namespace {

TEST(InputAxes, ASteeredTouchControlWinsOverTheKeyboard) {
  Input in;
  VirtualAxis stick("Horizontal");
  in.registerAxis(&stick);
  in.setDeviceAxis("Horizontal", -1.0f);
  EXPECT_EQ(in.axis("Horizontal"), -1.0f);  // nobody steers the stick: the keys drive
  stick.Update(0.5f);
  EXPECT_EQ(in.axis("Horizontal"), 0.5f);
  in.unregisterAxis(&stick);
  EXPECT_EQ(in.axis("Horizontal"), -1.0f);
}

TEST(InputAxes, TwoControlsOfOneNameKeepEachOtherAlive) {
  Input in;
  VirtualAxis a("Vertical"), b("Vertical");
  in.registerAxis(&a);
  in.registerAxis(&b);
  a.Update(0.25f);
  EXPECT_EQ(in.axis("Vertical"), 0.25f);  // b is at rest, a is steered
  in.unregisterAxis(&b);
  EXPECT_TRUE(in.isRegistered("Vertical"));
  EXPECT_EQ(in.axis("Vertical"), 0.25f);
  in.unregisterAxis(&a);
  EXPECT_FALSE(in.isRegistered("Vertical"));
}

TEST(InputAxes, KeysReportPressOnlyInTheirFirstFrame) {
  Input in;
  in.setKey("Space", true);
  EXPECT_TRUE(in.keyDown("Space"));
  in.endFrame();
  EXPECT_FALSE(in.keyDown("Space"));
  EXPECT_TRUE(in.key("Space"));
  in.setKey("Space", false);
  EXPECT_FALSE(in.key("Space"));
}

}  // namespace
}  // namespace hb
