#pragma once
// A wild animal. It wanders between the patrol points of its group while the horse is near, a
// bear charges the horse, and every kind but the rabbit stands and fights when the horse comes
// very close. The horse hurts it by touching it (a "SkillCollider" kills it at once); a killed
// animal pays the horse through the ride it lives in (the level controller or the free ride), is
// counted in the store and disappears 2 s later. Where its herd carries an AgainActiveScript and
// the animal is the herd's child 0, that "show again" brings it back later at one of its patrol
// points, whole, on the minimap and ready to be hunted and counted again.
//
// Layout it relies on (children counted from 0): child 3 of the animal (child 1 for an ibex)
// holds the health bar, whose child 0's child 0 carries the fill image; child 1 of the animal's
// parent is the patrol group, each of its children one point. Beside this component the animal
// carries an Animator, a NavMeshAgent, a BoxCollider (its hit volume, a trigger) and a
// MinimapMarker.
#include "game/gameplay/ride_host.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

#include <glm/glm.hpp>

#include <string_view>
#include <vector>

namespace hb {

class Animator;
class NavMeshAgent;
class SkinnedMesh;

enum class AnimalType { Rabbit = 0, Fox = 1, Deer = 2, Ibex = 3, Sheep = 4, Bear = 5, Moose = 6, Pig = 7 };

template <> struct EnumNames<AnimalType> {
  static constexpr std::pair<const char*, AnimalType> names[] = {
      {"Rabbit", AnimalType::Rabbit}, {"Fox", AnimalType::Fox},     {"Deer", AnimalType::Deer},
      {"Ibex", AnimalType::Ibex},     {"Sheep", AnimalType::Sheep}, {"Bear", AnimalType::Bear},
      {"Moose", AnimalType::Moose},   {"Pig", AnimalType::Pig}};
};

namespace animals {

// What a kind of animal is like.
struct Kind {
  std::string_view tag;
  float health;
  float defense;       // health one hit takes
  float attackPower;   // health one blow takes from the horse
  std::string_view killCounter;  // the per-kind store key, "" for none
  bool tellsDailyQuests;
};
const Kind& kindOf(AnimalType t);

// Fights are drawn as swings; a blow lands at the swing's hit moment, this long into each one.
inline constexpr float kSwingSeconds = 1.0f;
inline constexpr float kHitMoment = 0.5f;

}  // namespace animals

class EnemyScript : public Component {
 public:
  AnimalType AnimalTyp = AnimalType::Rabbit;
  Ref<RideHost> Handler;
  Ref<Object> Player;
  Ref<Image> HealthBar;
  float health = 100.0f;
  float Defense = 100.0f;
  float AttackPower = 5.0f;
  bool islook = false;
  Ref<Object> PointsObject;
  std::vector<Ref<Object>> Points;
  int currentPoint = 0;
  float DisPoint = 0.0f;

  static void reflect(ClassBuilder<EnemyScript>& c);
  void onEnable() override;
  void update() override;
  void onTriggerEnter(const TriggerInfo& info) override;

  void HidePoints();
  void UpdateMovement();
  void damagecall();
  void Damage();
  void EnemyFalse();

  bool dead() const { return killed_; }

 private:
  void setFlag(const char* name, bool value);
  void stop();
  void headFor(const glm::vec3& p);
  void face(const glm::vec3& target);
  void drawPoint();
  Object* point() const;
  void kill();

  // The parts on its object it drives every frame, looked up again only when the scene's
  // objects or components change.
  struct Parts {
    uint64_t version = ~uint64_t{0};
    NavMeshAgent* agent = nullptr;
    Animator* animator = nullptr;
    SkinnedMesh* mesh = nullptr;
  };
  const Parts& parts();
  Parts parts_;

  bool killed_ = false;
  bool removed_ = false;  // taken away after a kill: shown again, it comes back at its patrol
  bool fighting_ = false;
  float swing_ = 0.0f;  // seconds into the current fight
};

}  // namespace hb
