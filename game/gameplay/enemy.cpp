#include "game/gameplay/enemy.h"

#include "game/effects/ambient.h"
#include "game/state/keys.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_components.h"
#include "platform/physics/colliders.h"
#include "platform/scene/engine.h"
#include "platform/world/components.h"

#include <cmath>

namespace hb {

namespace animals {

const Kind& kindOf(AnimalType t) {
  static const Kind kinds[] = {
      {"Rabbits", 100, 100, 5, "RabbitsKilled", true},
      {"Fox", 100, 50, 5, "FoxKilled", true},
      {"Deer", 100, 50, 5, "DeerKilled", true},
      {"Ibex", 100, 50, 5, "IbexKilled", true},
      {"Sheep", 100, 50, 5, "", false},
      {"Bear", 100, 20, 5, "BearKilled", false},
      {"Moose", 100, 50, 5, "", false},
      {"Pig", 100, 50, 5, "PigKilled", true},
  };
  auto i = static_cast<size_t>(t);
  return kinds[i < std::size(kinds) ? i : 0];
}

}  // namespace animals

namespace {

// The horse is this near (or nearer) and the animal takes no notice of it.
constexpr float kNoticeDistance = 15.0f;
constexpr float kChargeDistance = 6.0f;
constexpr float kFightDistance = 2.0f;
constexpr float kPointReached = 3.0f;

Object* childAt(Object* o, size_t i) { return o && i < o->childCount() ? o->child(i) : nullptr; }

}  // namespace

void EnemyScript::reflect(ClassBuilder<EnemyScript>& c) {
  c.field("AnimalTyp", &EnemyScript::AnimalTyp)
      .field("Handler", &EnemyScript::Handler, Required)
      .field("Player", &EnemyScript::Player)
      .field("HealthBar", &EnemyScript::HealthBar)
      .field("health", &EnemyScript::health)
      .field("Defense", &EnemyScript::Defense)
      .field("AttackPower", &EnemyScript::AttackPower)
      .field("islook", &EnemyScript::islook)
      .field("PointsObject", &EnemyScript::PointsObject)
      .field("Points", &EnemyScript::Points)
      .field("currentPoint", &EnemyScript::currentPoint)
      .field("DisPoint", &EnemyScript::DisPoint)
      .op("HidePoints", &EnemyScript::HidePoints)
      .op("UpdateMovement", &EnemyScript::UpdateMovement)
      .op("damagecall", &EnemyScript::damagecall)
      .op("Damage", &EnemyScript::Damage)
      .op("EnemyFalse", &EnemyScript::EnemyFalse);
}

// ---- set-up, every time the animal comes out ----------------------------------------------

void EnemyScript::onEnable() {
  Object& self = object();
  islook = false;
  killed_ = false;
  swing_ = 0.0f;
  Scene* scene = self.scene();
  Handler = scene ? scene->single<RideHost>() : nullptr;
  Player = Handler.get() ? Handler.get()->horse() : nullptr;

  // A missing bar only costs the display: the animal still lives and dies by its health.
  Object* holder = childAt(&self, AnimalTyp == AnimalType::Ibex ? 1 : 3);
  Object* fill = childAt(childAt(holder, 0), 0);
  HealthBar = fill ? fill->get<Image>() : nullptr;

  PointsObject = childAt(self.parent(), 1);
  Points.clear();
  if (Object* group = PointsObject.get())
    for (auto& p : group->children()) Points.emplace_back(p.get());
  drawPoint();
  // Brought back after a kill, it walks out from its patrol rather than rising where it fell.
  if (removed_) {
    removed_ = false;
    if (Object* p = point()) self.setWorldPosition(p->worldPosition());
  }

  const animals::Kind& kind = animals::kindOf(AnimalTyp);
  self.setTag(std::string(kind.tag));
  health = kind.health;
  Defense = kind.defense;
  AttackPower = kind.attackPower;
  setFlag("Moving", false);
  setFlag("Dead", false);
  setFlag("Fighting", false);
  if (Image* bar = HealthBar.get()) bar->setFillAmount(1.0f);
  if (auto* box = self.get<BoxCollider>()) box->setEnabled(true);
  // Whole again, it shows on the minimap again.
  if (auto* marker = self.get<MinimapMarker>()) marker->setEnabled(true);
  HidePoints();
}

void EnemyScript::HidePoints() {
  for (auto& p : Points)
    if (Object* o = p.get())
      if (auto* r = o->get<MeshRenderer>()) r->setEnabled(false);
}

// ---- the movement step, once a frame ------------------------------------------------------

void EnemyScript::update() {
  UpdateMovement();
  // The legs keep pace with the ground the agent covers.
  if (auto* mesh = parts().mesh) {
    auto* agent = parts().agent;
    glm::vec3 v = agent && !killed_ ? agent->velocity() : glm::vec3(0.0f);
    mesh->speed = std::sqrt(v.x * v.x + v.z * v.z);
  }
  // A swing that landed shows for one frame.
  setFlag("Attack", false);
  if (killed_ || !fighting_) {
    swing_ = 0.0f;
    return;
  }
  RideHost* h = Handler.get();
  if (!h || !h->rideOn()) return;
  float before = swing_;
  swing_ += engine().clock.deltaTime;
  // One blow at the hit moment of every swing.
  float hit = std::floor((swing_ - animals::kHitMoment) / animals::kSwingSeconds);
  float hitBefore = std::floor((before - animals::kHitMoment) / animals::kSwingSeconds);
  if (swing_ >= animals::kHitMoment && hit > hitBefore) {
    setFlag("Attack", true);
    Damage();
  }
}

void EnemyScript::UpdateMovement() {
  RideHost* h = Handler.get();
  if (!h || !h->rideOn()) return;
  // A dead animal lies where it fell until it is taken away.
  if (killed_) return;
  Object* horse = Player.get();
  if (!horse) return;
  Object& self = object();
  const glm::vec3 here = self.worldPosition();
  const glm::vec3 target = horse->worldPosition();
  const float d = glm::distance(here, target);
  const bool bear = AnimalTyp == AnimalType::Bear;

  if (d >= kNoticeDistance) {
    setFlag("Moving", false);
    setFlag("Fighting", false);
    stop();
    islook = false;
  } else {
    if (health > 0.0f) {
      if (bear) {
        if (d < kChargeDistance) {
          headFor(target);
          setFlag("Moving", true);
          setFlag("Fighting", false);
          DisPoint = glm::distance(here, target);
          face(target);
        } else {
          headFor(here + glm::vec3(0, 1, 0));
          setFlag("Moving", false);
        }
      } else if (Object* p = point()) {
        headFor(p->worldPosition());
        setFlag("Moving", true);
        DisPoint = glm::distance(here, p->worldPosition());
        face(p->worldPosition());
      } else {
        // A group without points: nowhere to wander, so it stands.
        setFlag("Moving", false);
        stop();
      }
      if (DisPoint < kPointReached) drawPoint();
    }
    if (d < kFightDistance && AnimalTyp != AnimalType::Rabbit) {
      setFlag("Moving", false);
      setFlag("Fighting", true);
      islook = true;
      stop();
    }
    if (d >= kFightDistance && !bear) {
      setFlag("Fighting", false);
      islook = false;
      if (Object* p = point()) {
        setFlag("Moving", true);
        headFor(p->worldPosition());
        face(p->worldPosition());
      } else {
        setFlag("Moving", false);
        stop();
      }
    }
  }
  if (islook) face(target);
}

// ---- hits and the kill ---------------------------------------------------------------------

void EnemyScript::onTriggerEnter(const TriggerInfo& info) {
  // Two touches in one physics step reach here one after the other: the first kill ends it.
  if (killed_) return;
  if (info.tag == "SkillCollider") {
    health = 0.0f;
    if (Image* bar = HealthBar.get()) bar->setFillAmount(0.0f);
    damagecall();
  }
  if (killed_) return;
  if (info.tag == "Player") damagecall();
}

void EnemyScript::damagecall() {
  if (killed_) return;
  health -= Defense;
  if (Image* bar = HealthBar.get()) bar->setFillAmount(health / 100.0f);
  if (health > 0.0f) return;
  kill();
}

void EnemyScript::kill() {
  killed_ = true;
  Object& self = object();
  setFlag("Fighting", false);
  setFlag("Moving", false);
  setFlag("Dead", true);
  stop();
  if (auto* box = self.get<BoxCollider>()) box->setEnabled(false);

  if (RideHost* h = Handler.get()) {
    h->AddHealth(20.0f);
    h->AddStamina(5.0f);
    h->AddExperience(50.0f);
    h->AddCash(50);
  }
  ProgressStore& store = *engine().store;
  keys::add(store, keys::HuntedAnimals, 1);
  keys::add(store, keys::AnimalsKilled, 1);
  const animals::Kind& kind = animals::kindOf(AnimalTyp);
  if (!kind.killCounter.empty()) keys::add(store, keys::IntKey{kind.killCounter, 0}, 1);
  // The daily quests look at the counters again, where the scene has them.
  if (kind.tellsDailyQuests)
    if (Component* quests = self.scene() ? self.scene()->singleByClass("DailyQuestScript") : nullptr)
      Registry::call(*quests, "UpdateTaskWithKills");
  if (auto* marker = self.get<MinimapMarker>()) marker->setEnabled(false);
  invoke("EnemyFalse", 2.0f);
}

void EnemyScript::Damage() {
  if (killed_) return;
  RideHost* h = Handler.get();
  if (h && h->rideOn()) {
    h->DamageCall(AttackPower);
  } else {
    setFlag("Attack", false);
  }
}

void EnemyScript::EnemyFalse() {
  Object& self = object();
  removed_ = true;
  self.setActive(false);
  // A herd that keeps a steady supply brings back its child 0 through its "show again": its wait
  // starts now that the animal is gone.
  Object* herd = self.parent();
  if (herd && herd->childCount() > 0 && herd->child(0) == &self)
    if (auto* again = herd->get<AgainActiveScript>()) again->setEnabled(true);
}

// ---- helpers -------------------------------------------------------------------------------

void EnemyScript::setFlag(const char* name, bool value) {
  if (std::string_view(name) == "Fighting") fighting_ = value;
  if (auto* a = parts().animator) a->SetBool(name, value);
}

const EnemyScript::Parts& EnemyScript::parts() {
  const Scene* scene = object().scene();
  const uint64_t version = scene ? scene->version() : ~uint64_t{0};
  if (!scene || parts_.version != version) {
    parts_.agent = object().get<NavMeshAgent>();
    parts_.animator = object().get<Animator>();
    parts_.mesh = object().getInChildren<SkinnedMesh>();
    parts_.version = version;
  }
  return parts_;
}

void EnemyScript::stop() {
  if (auto* agent = parts().agent) agent->SetDestination(object().worldPosition());
}

void EnemyScript::headFor(const glm::vec3& p) {
  if (auto* agent = parts().agent) agent->SetDestination(p);
}

// Turns on the ground plane only, so an animal never tips towards a horse above it. A target
// where the animal stands (the horse on top of it) keeps the heading it has.
void EnemyScript::face(const glm::vec3& target) {
  glm::vec3 d = target - object().worldPosition();
  d.y = 0.0f;
  if (glm::dot(d, d) < 1e-6f) return;
  object().setWorldRotation(glm::angleAxis(std::atan2(d.x, d.z), glm::vec3(0, 1, 0)));
}

void EnemyScript::drawPoint() {
  currentPoint = engine().random.range(0, static_cast<int>(Points.size()));
}

Object* EnemyScript::point() const {
  if (currentPoint < 0 || currentPoint >= static_cast<int>(Points.size())) return nullptr;
  return Points[static_cast<size_t>(currentPoint)].get();
}

}  // namespace hb
