/*
 * Connects the collider and rigid body components to the physics scene and answers questions about
 * their shapes. Enabling a component looks up its physics scene and attaches to it; the `scene_`
 * pointer set there gates the later calls, so a component outside the world only stores its
 * values. Size setters queue a reshape, and the next sync uses the `makes` tests to skip colliders
 * whose shape still matches. Detaching clears `scene_`, which lets disable, destroy and the
 * destructor follow one another without detaching twice.
 */
#include "platform/physics/colliders.h"

#include "platform/physics/physics_scene.h"

#include <algorithm>
#include <cmath>

namespace hb {

// ---- colliders -----------------------------------------------------------------------------

void Collider::reflect(ClassBuilder<Collider>& c) {
  c.field("isTrigger", &Collider::trigger_).field("sightOnly", &Collider::sightOnly);
}

void BoxCollider::reflect(ClassBuilder<BoxCollider>& c) {
  c.inherit<Collider>().field("size", &BoxCollider::size_).field("center", &BoxCollider::center);
}

void SphereCollider::reflect(ClassBuilder<SphereCollider>& c) {
  c.inherit<Collider>().field("radius", &SphereCollider::radius_).field("center", &SphereCollider::center);
}

void CapsuleCollider::reflect(ClassBuilder<CapsuleCollider>& c) {
  c.inherit<Collider>()
      .field("radius", &CapsuleCollider::radius_)
      .field("height", &CapsuleCollider::height_)
      .field("center", &CapsuleCollider::center);
}

void TerrainCollider::reflect(ClassBuilder<TerrainCollider>& c) {
  c.inherit<Collider>()
      .field("columns", &TerrainCollider::columns_)
      .field("rows", &TerrainCollider::rows_)
      .field("spacing", &TerrainCollider::spacing_)
      .field("heights", &TerrainCollider::heights_)
      .field("center", &TerrainCollider::center);
}

// The same products scaledShape forms, so a collider nobody touched always matches what it made.
bool BoxCollider::makes(const ColliderShape& shape, const glm::vec3& scale) const {
  const auto* b = std::get_if<BoxShape>(&shape);
  return b && b->halfExtents == halfExtentsAt(scale);
}

bool SphereCollider::makes(const ColliderShape& shape, const glm::vec3& scale) const {
  const auto* s = std::get_if<SphereShape>(&shape);
  return s && s->radius == radiusAt(scale);
}

bool CapsuleCollider::makes(const ColliderShape& shape, const glm::vec3& scale) const {
  const auto* c = std::get_if<CapsuleShape>(&shape);
  // Radius and height scale separately: radius 0.5 and height 2 at scale (2, 3, 1) must match a
  // capsule of radius 1 and height 6.
  return c && glm::vec2(c->radius, c->height) == sizeAt(scale);
}

ColliderShape TerrainCollider::localShape() const {
  TerrainShape t{columns_, rows_, spacing_, heights_};
  // Missing heights become a flat grid of zeros. The size test comes first, so a negative count is
  // never cast to a huge size_t.
  if (t.heights.empty() && columns_ >= 2 && rows_ >= 2) t.heights.assign(size_t(columns_) * size_t(rows_), 0.0f);
  return t;
}

bool TerrainCollider::makes(const ColliderShape& shape, const glm::vec3& scale) const {
  const auto* t = std::get_if<TerrainShape>(&shape);
  if (!t || t->columns != columns_ || t->rows != rows_ || t->spacing != spacing_ * scale.x) return false;
  // No heights matches the zeros localShape fills in, at any finite vertical scale.
  if (heights_.empty()) {
    return std::all_of(t->heights.begin(), t->heights.end(), [](float h) { return h == 0.0f; }) &&
           t->heights.size() == size_t(columns_) * size_t(rows_);
  }
  if (t->heights.size() != heights_.size()) return false;
  for (size_t i = 0; i < heights_.size(); ++i)
    if (t->heights[i] != (scale.y != 1.0f ? heights_[i] * scale.y : heights_[i])) return false;
  return true;
}

float TerrainCollider::heightAt(float x, float z) const {
  // Written as a negation so that a NaN spacing also ends here, before the division.
  if (columns_ < 2 || rows_ < 2 || !(spacing_ > 0)) return center.y;
  if (heights_.size() != size_t(columns_) * size_t(rows_)) return center.y;
  float gx = std::clamp((x - center.x) / spacing_, 0.0f, float(columns_ - 1));
  float gz = std::clamp((z - center.z) / spacing_, 0.0f, float(rows_ - 1));
  // The cell stops one short of the last sample so c + 1 and r + 1 stay inside the grid: with 5
  // columns, gx = 4 gives c = 3 and fx = 1.
  int c = std::min(int(gx), columns_ - 2), r = std::min(int(gz), rows_ - 2);
  // These fractions pick the triangle: 0.75 and 0.5 sum to 1.25, so the height is measured back
  // from the (c+1, r+1) corner with weights 0.25 and 0.5.
  float fx = gx - float(c), fz = gz - float(r);
  auto h = [&](int cc, int rr) { return heights_[size_t(rr) * size_t(columns_) + size_t(cc)]; };
  // The same two triangles a cell is cut into for collisions: along the (c+1, r)-(c, r+1) diagonal.
  float y = fx + fz <= 1.0f ? h(c, r) + (h(c + 1, r) - h(c, r)) * fx + (h(c, r + 1) - h(c, r)) * fz
                            : h(c + 1, r + 1) + (h(c, r + 1) - h(c + 1, r + 1)) * (1.0f - fx) +
                                  (h(c + 1, r) - h(c + 1, r + 1)) * (1.0f - fz);
  return center.y + y;
}

void Collider::setTrigger(bool trigger) {
  trigger_ = trigger;
  if (scene_) scene_->applyTrigger(*this);
}

void Collider::reshaped() {
  // Outside the world nothing is queued, since attaching reads the current sizes.
  if (scene_) scene_->reshape(*this);
}

void Collider::onEnable() {
  if (PhysicsScene* s = PhysicsScene::of(*this)) s->attach(*this);
}

void Collider::onDisable() {
  if (scene_) scene_->detach(*this);
}

void Collider::onDestroy() {
  if (scene_) scene_->detach(*this);
}

Collider::~Collider() {
  if (scene_) scene_->detach(*this);
}

// ---- rigid body ----------------------------------------------------------------------------

void Rigidbody::reflect(ClassBuilder<Rigidbody>& c) {
  c.field("isKinematic", &Rigidbody::isKinematic).field("mass", &Rigidbody::mass).field("isCharacter", &Rigidbody::isCharacter);
}

void Rigidbody::setKinematic(bool kinematic) {
  isKinematic = kinematic;
  if (scene_) scene_->setKinematic(bodyId(), kinematic);
}

// Not a plain lookup: bodyOf rebuilds the body if isCharacter changed, so an id kept from earlier
// can go stale.
BodyId Rigidbody::bodyId() const { return scene_ && hasObject() ? scene_->bodyOf(object()) : BodyId{}; }

PhysicsWorld* Rigidbody::world() const { return scene_; }

glm::vec3 Rigidbody::velocity() const { return scene_ ? scene_->linearVelocity(bodyId()) : glm::vec3(0.0f); }

void Rigidbody::onEnable() {
  // Cleared before attaching, because the search for a collider's owner skips a body that is
  // leaving.
  leaving_ = false;
  if (PhysicsScene* s = PhysicsScene::of(*this)) s->attach(*this);
}

void Rigidbody::onDisable() {
  // Set before detaching, which attaches the colliders again at once: they must find another
  // owner, not this one.
  leaving_ = true;
  if (scene_) scene_->detach(*this);
}

void Rigidbody::onDestroy() {
  leaving_ = true;
  if (scene_) scene_->detach(*this);
}

Rigidbody::~Rigidbody() {
  leaving_ = true;
  if (scene_) scene_->detach(*this);
}

void registerPhysicsClasses(Registry& r) {
  // BoxCollider stands for the whole set, so a repeated call adds nothing.
  if (r.find("BoxCollider")) return;
  r.add<BoxCollider>("BoxCollider");
  r.add<SphereCollider>("SphereCollider");
  r.add<CapsuleCollider>("CapsuleCollider");
  r.add<TerrainCollider>("TerrainCollider");
  r.add<Rigidbody>("Rigidbody");
}

}  // namespace hb
