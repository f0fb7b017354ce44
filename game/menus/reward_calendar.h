#pragma once
// The seven-day reward calendar behind the chest dialog. Each time its period of real time runs
// out the next of seven slots becomes collectable and the dialog opens; each slot's control
// collects it (lastCollectClick with the control itself) and then pays its reward: cash (AddCash)
// or the next horse not yet owned (adCar). The seventh collect starts the calendar again.
//
// Slot d is the entry d - 1 of each of the four slot lists (collect control, lock, collected mark,
// blinking animation); its state is stored under "click" + d + "rewrd": 0 locked, 2 collectable,
// 1 collected. The calendar keeps its period stamp under a key of its own, so the quest day's
// stamp and this one never reset each other.
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"

#include <cstdint>
#include <vector>

namespace hb {

class ProgressStore;

namespace calendar {
inline constexpr int kSlotCount = 7;
// The calendar's period stamp. A store from before the calendar had a key of its own keeps its
// place: the first read takes the stamp over from "LastChestOpen".
std::uint64_t readStamp(ProgressStore& store);
}  // namespace calendar

class RealTimeScript : public Component {
 public:
  Ref<Text> UserCash;
  Ref<AudioSource> Music;
  Ref<AudioSource> ClickSound;
  Ref<Object> Collected;
  Ref<Object> unlockedAllCars;
  float periodMinutes = 1440.0f;
  Ref<Text> chestTimer;
  std::uint64_t lastChestOpen = 0;
  Ref<Object> ChestDialouge;
  std::vector<Ref<Object>> collectButton;
  std::vector<Ref<Object>> lockRewrd;
  std::vector<Ref<Object>> collected;
  std::vector<Ref<Animation>> cashAnimatr;
  int collect = 0;
  int collectClick = 0;
  int status = 0;
  int a = 0;
  int carNo = 0;

  static void reflect(ClassBuilder<RealTimeScript>& c);
  void onEnable() override;
  void update() override;

  bool isChestReady();
  void ChestClicked();
  void lastCollectClick(Object* collectTap);
  void AddCash(int cashWin);
  void adCar();
  void animatorOff(Object* blinking);
  void Ok(Object* obj);
  void CrossClick();
  void DailyRewrdClick();

  // Seconds until the next slot; below 0 once the period has run out.
  double secondsLeft() const;

 private:
  void showSlot(int slot, int state);
  void openDialog();
  void click();

  // Set by a collect and taken by the payout that follows it, so a slot pays once.
  bool payoutDue_ = false;
};

}  // namespace hb
