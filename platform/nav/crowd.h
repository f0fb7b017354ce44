#pragma once
// Agents on a navigation mesh, moved together by Detour's crowd: each has a destination, a top
// speed, an acceleration and a stopping distance; one step moves them all, steering round the
// mesh's edges and round each other.
#include "platform/nav/nav_mesh.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>

namespace hb {

struct NavAgentParams {
  float radius = 0.5f;
  float height = 1.6f;
  float speed = 3.5f;          // metres per second at most
  float acceleration = 8.0f;   // metres per second per second
  float stoppingDistance = 0.5f;  // the agent stops this close to its destination
};

class NavCrowd {
 public:
  // A crowd of at most `capacity` agents on `mesh`, which must outlive it.
  NavCrowd(const NavMesh& mesh, int capacity);
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  // A new agent at the mesh point nearest `position`, or -1 when the point is off the mesh or
  // the crowd is full.
  int add(const glm::vec3& position, const NavAgentParams& params);
  void remove(int agent);
  bool valid(int agent) const;
  void setParams(int agent, const NavAgentParams& params);
  // Heads for the mesh point nearest `destination`; false (and the old target kept) when that
  // point is off the mesh.
  bool setDestination(int agent, const glm::vec3& destination);
  // Brakes to a stand (the acceleration applies).
  void stop(int agent);

  // One step of `dt` seconds for every agent.
  void step(float dt);

  glm::vec3 position(int agent) const;
  glm::vec3 velocity(int agent) const;
  // Where it is heading (snapped to the mesh), while it has somewhere to go.
  std::optional<glm::vec3> target(int agent) const;
  int activeCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hb
