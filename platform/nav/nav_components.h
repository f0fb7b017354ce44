#pragma once
// The navigation components scenes are made of.
//
// A NavMeshSurface is one area of the world (a box round its object). When the first agent in it
// starts (in the scene's first frame, after every object is in place) it bakes a navigation mesh
// from the solid colliders in it (ground to walk on, obstacles to go round; triggers, bodies and
// the agents themselves do not count); an area nobody walks in costs nothing. Every frame after
// the updates it steps the crowd of its agents once and puts their objects where they stand.
//
// A NavMeshAgent walks its object over the surface that holds it: given a destination it finds
// the way round obstacles, speeding up at `acceleration` to `speed` and braking to a stand within
// `stoppingDistance`. Its object stands on the mesh, which lies on the ground. Moving the object
// by hand puts the agent there.
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/nav/crowd.h"
#include "platform/nav/nav_mesh.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hb {

class NavMeshAgent;

class NavMeshSurface : public Component {
 public:
  glm::vec3 center{0.0f};      // of the area, from the object's position
  glm::vec3 size{100.0f, 40.0f, 100.0f};
  float cellSize = 0.4f;
  float agentRadius = 0.6f;
  float agentHeight = 1.6f;
  float maxClimb = 0.4f;
  float maxSlope = 45.0f;
  int maxAgents = 128;

  static void reflect(ClassBuilder<NavMeshSurface>& c);
  void lateUpdate() override;

  // Bakes now if it has not yet (its first agent does it); returns "" or why it could not.
  const std::string& bake();
  bool baked() const { return mesh_ && mesh_->baked(); }
  const NavMesh* mesh() const { return mesh_.get(); }
  // Does the area hold this point (on the ground plane)?
  bool covers(const glm::vec3& p) const;
  // The geometry a bake of this area uses: the solid colliders of the scene.
  NavGeometry gatherGeometry() const;

  // Called by agents.
  void enlist(NavMeshAgent& agent);
  void release(NavMeshAgent& agent);
  NavCrowd* crowd() const { return crowd_.get(); }
  int crowdIndexOf(const NavMeshAgent& agent) const;

 private:
  struct Member {
    Ref<NavMeshAgent> agent;
    int index = -1;
    glm::vec3 placed{0.0f};  // where the surface last put the object
    bool warned = false;
  };
  void stepCrowd(float dt);
  bool join(Member& m, NavMeshAgent& a);

  std::unique_ptr<NavMesh> mesh_;
  std::unique_ptr<NavCrowd> crowd_;
  std::string bakeError_;
  bool tried_ = false;
  std::vector<Member> members_;
};

class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;
  float acceleration = 8.0f;
  float stoppingDistance = 0.5f;
  float radius = 0.5f;
  float height = 1.6f;
  bool updateRotation = true;  // turn the object the way it walks

  static void reflect(ClassBuilder<NavMeshAgent>& c);
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void update() override;

  // Heads for the mesh point nearest `p` from the next step on. False when the agent's surface
  // is baked and `p` is off its mesh (the old destination is kept).
  bool SetDestination(const glm::vec3& p);
  // Brakes to a stand where it is.
  void Stop();
  std::optional<glm::vec3> destination() const { return destination_; }
  glm::vec3 velocity() const;
  // On a baked surface's mesh, moving with the crowd.
  bool onMesh() const;
  NavMeshSurface* surface() const { return surface_.get(); }

 private:
  friend class NavMeshSurface;
  NavAgentParams params() const;
  Ref<NavMeshSurface> surface_;
  std::optional<glm::vec3> destination_;
  bool destinationChanged_ = false;
};

void registerNavClasses(Registry& r);

}  // namespace hb
