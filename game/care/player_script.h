#pragma once
// The hand-driven horse-care scenes: feeding (three grains poured into a bucket in turn, the
// bucket moved between pours, the mix, the feed dialog that names the horse, completion) and the
// whistle that brings a horse over, with the hand hint that invites stroking it.
//
// Each stage is opened by the one before it: a grain pours for 6 s, 1.5 s later its button locks
// and the next move (or the mix) is offered. Every button acts once where acting twice would
// spoil the scene: a move, the mix and the feed OK.
#include "game/gameplay/gameplay_handler.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"

#include <glm/glm.hpp>

namespace hb {

class PlayerScript : public Component {
 public:
  Ref<GameplayHandlerScript> Handler;
  Ref<ParticleEffect> Corn;
  Ref<ParticleEffect> Oats;
  Ref<ParticleEffect> Barley;
  Ref<Button> cornbtn;
  Ref<Button> oatsbtn;
  Ref<Button> barleybtn;
  Ref<Object> mixbtn;
  Ref<Object> movebtn;
  Ref<Object> move2btn;
  Ref<Object> feedailoge;
  Ref<Text> feedtext;
  Ref<Object> HandIMG;
  Ref<Object> Hand2;
  Ref<Object> Hand3;
  Ref<Object> Horse;
  Ref<Object> Bucket;
  Ref<Object> Food;
  Ref<Object> food1;
  Ref<Object> food2;
  Ref<Object> food3;
  glm::vec3 pos1{0.0f};
  glm::vec3 pos2{0.0f};
  bool isdrag1 = false;
  bool isdrag2 = false;

  static void reflect(ClassBuilder<PlayerScript>& c);
  void update() override;

  void CornBtnClicked();
  void OatsBtnClicked();
  void BarleyBtnClicked();
  void Cornoff();
  void Oatsoff();
  void Barleyoff();
  void Cornoff1();
  void Oatsoff1();
  void Barleyoff1();
  void dragbucket();
  void dragbucket1();
  void mixbtnclicked();
  void feedialooge();
  void okbtnclicked();
  void ok();
  void whistlebtnclicked();
  void Handon();

  // Stroking has begun: the hand hint goes and stays away, also when its delayed showing is due.
  void strokingBegan();

 private:
  bool moved1_ = false;
  bool moved2_ = false;
  bool mixed_ = false;
  bool fed_ = false;
  bool strokingBegan_ = false;
};

}  // namespace hb
