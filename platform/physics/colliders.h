#pragma once
// The physics components scenes are made of: colliders (box, sphere, capsule, terrain) and the
// rigid body. They put their Bullet objects into the scene's physics world when activated and
// take them out when deactivated or destroyed.
//
// A collider belongs to the body of the nearest Rigidbody on its object or above it; without one
// it is static and follows its own object. Static and kinematic bodies follow their objects'
// world poses every frame; dynamic ones move their objects after the step. Sizes are in the
// collider object's own units, so they grow with its scale.
//
// Trigger entries go to every enabled component of both colliders' objects, and of the objects
// of their bodies' Rigidbodies (a horse's trigger volume on a child reports to the horse), once
// per entry, after the physics step.
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/physics/physics_world.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cstddef>

#include <string>
#include <utility>
#include <vector>

namespace hb {

class PhysicsScene;

class Collider : public Component {
 public:
  // A trigger reports what enters it and blocks nothing. setTrigger takes effect at once.
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool trigger);
  // Blocks sight only (the camera keeps out of it; animals pass through): a tree's crown. Read
  // when the collider enters the world.
  bool sightOnly = false;

  static void reflect(ClassBuilder<Collider>& c);

  // The shape and centre in the object's own units (before its scale).
  virtual ColliderShape localShape() const { return BoxShape{}; }
  virtual glm::vec3 localCenter() const { return glm::vec3(0.0f); }
  // Is `shape` what this collider makes at `scale`? (Each kind compares its own fields in place,
  // with the same arithmetic as scaledShape, rather than building a shape to compare.)
  virtual bool makes(const ColliderShape& shape, const glm::vec3& scale) const {
    return scaledShape(localShape(), scale) == shape;
  }

  // In the physics world while activated (empty when it is not, or its data was refused).
  ColliderId colliderId() const { return id_; }
  bool inWorld() const { return scene_ != nullptr; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  ~Collider() override;

 protected:
  // The setters of a size call it: the physics gives the world the new shape at its next step.
  // Nothing else reads a collider's sizes once it is in the world.
  void reshaped();

 private:
  friend class PhysicsScene;
  bool trigger_ = false;
  // What the world was last given lives in the physics scene's flat list, at attachedIndex_.
  PhysicsScene* scene_ = nullptr;
  ColliderId id_;
  uint32_t attachedIndex_ = 0;
  uint64_t bodyKey_ = 0;  // the id of the object whose body carries it
};

class BoxCollider : public Collider {
 public:
  glm::vec3 center{0.0f};
  const glm::vec3& size() const { return size_; }
  void setSize(const glm::vec3& size) {
    size_ = size;
    reshaped();
  }
  static void reflect(ClassBuilder<BoxCollider>& c);
  ColliderShape localShape() const override { return BoxShape{size_ * 0.5f}; }
  glm::vec3 localCenter() const override { return center; }
  bool makes(const ColliderShape& shape, const glm::vec3& scale) const override;
  // The half extents it makes at `scale`: what scaledShape makes of its localShape.
  glm::vec3 halfExtentsAt(const glm::vec3& scale) const { return size_ * 0.5f * scale; }

 private:
  glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
 public:
  glm::vec3 center{0.0f};
  float radius() const { return radius_; }
  void setRadius(float radius) {
    radius_ = radius;
    reshaped();
  }
  static void reflect(ClassBuilder<SphereCollider>& c);
  ColliderShape localShape() const override { return SphereShape{radius_}; }
  glm::vec3 localCenter() const override { return center; }
  bool makes(const ColliderShape& shape, const glm::vec3& scale) const override;
  float radiusAt(const glm::vec3& scale) const { return radius_ * std::max({scale.x, scale.y, scale.z}); }

 private:
  float radius_ = 0.5f;
};

// Upright (along the object's Y); `height` counts the caps.
class CapsuleCollider : public Collider {
 public:
  glm::vec3 center{0.0f};
  float radius() const { return radius_; }
  float height() const { return height_; }
  void setSize(float radius, float height) {
    radius_ = radius;
    height_ = height;
    reshaped();
  }
  static void reflect(ClassBuilder<CapsuleCollider>& c);
  ColliderShape localShape() const override { return CapsuleShape{radius_, height_}; }
  glm::vec3 localCenter() const override { return center; }
  bool makes(const ColliderShape& shape, const glm::vec3& scale) const override;
  // Its radius and height at `scale`.
  glm::vec2 sizeAt(const glm::vec3& scale) const { return {radius_ * std::max(scale.x, scale.z), height_ * scale.y}; }

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
};

// A height field from the object's origin towards +X and +Z: `columns` x `rows` samples
// `spacing` apart, heights row by row (`heights[row * columns + column]`). Without heights it
// is flat at the object's height.
class TerrainCollider : public Collider {
 public:
  glm::vec3 center{0.0f};
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  float spacing() const { return spacing_; }
  const std::vector<float>& heights() const { return heights_; }
  void setGrid(int columns, int rows, float spacing, std::vector<float> heights) {
    columns_ = columns;
    rows_ = rows;
    spacing_ = spacing;
    heights_ = std::move(heights);
    reshaped();
  }
  static void reflect(ClassBuilder<TerrainCollider>& c);
  ColliderShape localShape() const override;
  glm::vec3 localCenter() const override { return center; }
  bool makes(const ColliderShape& shape, const glm::vec3& scale) const override;
  // The field's height at a point given in the object's own units (clamped to the grid).
  float heightAt(float x, float z) const;

 private:
  int columns_ = 2;
  int rows_ = 2;
  float spacing_ = 1.0f;
  std::vector<float> heights_;
};

// A body that moves: dynamic (falls and collides) unless kinematic, or a character moved by the
// character mover (the ridden horse, the rivals), which the kinematic flag holds where it stands.
class Rigidbody : public Component {
 public:
  bool isKinematic = false;  // the field takes effect at the next physics step; setKinematic at once
  float mass = 1.0f;
  bool isCharacter = false;  // a change makes a new body of the other kind

  static void reflect(ClassBuilder<Rigidbody>& c);
  void setKinematic(bool kinematic);

  BodyId bodyId() const;
  PhysicsWorld* world() const;
  glm::vec3 velocity() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  ~Rigidbody() override;

 private:
  friend class PhysicsScene;
  PhysicsScene* scene_ = nullptr;
  bool leaving_ = false;  // between the start of onDisable and the next onEnable
};

// Registers the classes above with the class registry.
void registerPhysicsClasses(Registry& r);

}  // namespace hb
