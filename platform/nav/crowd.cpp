/*
 * Walks agents over a baked navigation mesh with a Detour crowd and adds a stopping distance per
 * agent. An agent is known by its Detour slot index, handed out by add and checked through valid
 * before use; a removed agent's index can later name a new one. setDestination only records where
 * to go, step does the moving and then clears the target of agents that have come close enough.
 * Without a baked mesh or a positive capacity there is no Detour crowd, and calls do nothing or
 * give -1, false, zero or an empty result.
 */
#include "platform/nav/crowd.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hb {

struct NavCrowd::Impl {
  // Borrowed, not owned: setDestination queries it, so the mesh must outlive the crowd.
  const NavMesh* mesh = nullptr;
  dtCrowd* crowd = nullptr;
  std::vector<float> stopping;  // per agent index
  // Detour gives each new agent the lowest free slot: none at or past this one was ever used, so
  // the per-step look at the agents stops here rather than at the crowd's capacity.
  int slotsUsed = 0;
  ~Impl() { dtFreeCrowd(crowd); }
};

namespace {

constexpr int kAvoidance = 1;  // the medium-quality avoidance set below

dtCrowdAgentParams toDetour(const NavAgentParams& p) {
  dtCrowdAgentParams d{};
  // The floor keeps the two ranges below above zero. A radius of 0.5 gives a query range of 6 and
  // an optimization range of 15.
  d.radius = std::max(0.05f, p.radius);
  d.height = std::max(0.1f, p.height);
  d.maxAcceleration = std::max(0.0f, p.acceleration);
  d.maxSpeed = std::max(0.0f, p.speed);
  d.collisionQueryRange = d.radius * 12.0f;
  d.pathOptimizationRange = d.radius * 30.0f;
  d.separationWeight = 2.0f;
  d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  d.obstacleAvoidanceType = kAvoidance;
  d.queryFilterType = 0;
  return d;
}

}  // namespace

NavCrowd::NavCrowd(const NavMesh& mesh, int capacity) : impl_(std::make_unique<Impl>()) {
  impl_->mesh = &mesh;
  if (!mesh.baked() || capacity <= 0) return;
  dtCrowd* c = dtAllocCrowd();
  float maxRadius = std::max(mesh.settings().agentRadius * 2.0f, 2.0f);
  if (!c || !c->init(capacity, maxRadius, static_cast<dtNavMesh*>(mesh.detourMesh()))) {
    dtFreeCrowd(c);
    return;
  }
  // Starts from a copy of set 0, so fields not changed here keep Detour's defaults.
  dtObstacleAvoidanceParams medium = *c->getObstacleAvoidanceParams(0);
  medium.velBias = 0.5f;
  medium.adaptiveDivs = 5;
  medium.adaptiveRings = 2;
  medium.adaptiveDepth = 2;
  c->setObstacleAvoidanceParams(kAvoidance, &medium);
  // Agents use filter 0, as does the search in setDestination, so both accept the same polygons.
  c->getEditableFilter(0)->setIncludeFlags(1);
  impl_->crowd = c;
  impl_->stopping.assign(static_cast<size_t>(capacity), 0.0f);
}

NavCrowd::~NavCrowd() = default;

int NavCrowd::add(const glm::vec3& position, const NavAgentParams& params) {
  if (!impl_->crowd) return -1;
  std::optional<glm::vec3> on = impl_->mesh->nearestPoint(position);
  if (!on) return -1;
  dtCrowdAgentParams d = toDetour(params);
  int idx = impl_->crowd->addAgent(&on->x, &d);
  if (idx >= 0) {
    // Overwrites what an earlier agent left in a reused slot.
    impl_->stopping[static_cast<size_t>(idx)] = std::max(0.0f, params.stoppingDistance);
    impl_->slotsUsed = std::max(impl_->slotsUsed, idx + 1);
  }
  return idx;
}

bool NavCrowd::valid(int agent) const {
  // Detour's agent count is its capacity, not the number in use, hence the active test after the
  // range check.
  if (!impl_->crowd || agent < 0 || agent >= impl_->crowd->getAgentCount()) return false;
  return impl_->crowd->getAgent(agent)->active;
}

void NavCrowd::remove(int agent) {
  if (valid(agent)) impl_->crowd->removeAgent(agent);
}

void NavCrowd::setParams(int agent, const NavAgentParams& params) {
  if (!valid(agent)) return;
  dtCrowdAgentParams d = toDetour(params);
  impl_->crowd->updateAgentParameters(agent, &d);
  impl_->stopping[static_cast<size_t>(agent)] = std::max(0.0f, params.stoppingDistance);
}

bool NavCrowd::setDestination(int agent, const glm::vec3& destination) {
  if (!valid(agent)) return false;
  auto* query = static_cast<dtNavMeshQuery*>(impl_->mesh->detourQuery());
  // Half extents: the search reaches 2 units sideways and 4 up or down. Finding nothing is still a
  // success in Detour, so the null ref is tested too.
  const float ext[3] = {2.0f, 4.0f, 2.0f};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(query->findNearestPoly(&destination.x, ext, impl_->crowd->getFilter(0), &ref, nearest)) || !ref)
    return false;
  // Already there: nothing to walk to (a stand-still request every frame costs no path search).
  const dtCrowdAgent* a = impl_->crowd->getAgent(agent);
  // Height is left out: with offsets 3 and 4 the distance is 5, and a stopping distance of 5
  // counts as arrived.
  float dx = nearest[0] - a->npos[0], dz = nearest[2] - a->npos[2];
  if (std::sqrt(dx * dx + dz * dz) <= impl_->stopping[static_cast<size_t>(agent)]) {
    if (a->targetState != DT_CROWDAGENT_TARGET_NONE) impl_->crowd->resetMoveTarget(agent);
    return true;
  }
  // The same target again keeps the path it has.
  if (a->targetState != DT_CROWDAGENT_TARGET_NONE && a->targetState != DT_CROWDAGENT_TARGET_FAILED &&
      a->targetState != DT_CROWDAGENT_TARGET_VELOCITY) {
    float tx = nearest[0] - a->targetPos[0], ty = nearest[1] - a->targetPos[1], tz = nearest[2] - a->targetPos[2];
    // Squared distance: a target moved by less than 0.1 keeps its path, one moved by 0.2 is
    // requested anew.
    if (tx * tx + ty * ty + tz * tz < 0.01f) return true;
  }
  return impl_->crowd->requestMoveTarget(agent, ref, nearest);
}

void NavCrowd::stop(int agent) {
  if (valid(agent)) impl_->crowd->resetMoveTarget(agent);
}

void NavCrowd::step(float dt) {
  if (!impl_->crowd || dt <= 0.0f) return;
  impl_->crowd->update(dt, nullptr);
  // Detour walks to the very point; an agent with a stopping distance brakes once inside it.
  for (int i = 0; i < impl_->slotsUsed; ++i) {
    const dtCrowdAgent* a = impl_->crowd->getAgent(i);
    if (!a->active || a->targetState == DT_CROWDAGENT_TARGET_NONE || a->targetState == DT_CROWDAGENT_TARGET_VELOCITY)
      continue;
    float dx = a->targetPos[0] - a->npos[0], dz = a->targetPos[2] - a->npos[2];
    // With a stopping distance of 0 an agent might never hit the exact point, so 0.05 is the least
    // used.
    float stop = std::max(impl_->stopping[static_cast<size_t>(i)], 0.05f);
    if (dx * dx + dz * dz <= stop * stop) impl_->crowd->resetMoveTarget(i);
  }
}

glm::vec3 NavCrowd::position(int agent) const {
  if (!valid(agent)) return glm::vec3(0.0f);
  const float* p = impl_->crowd->getAgent(agent)->npos;
  return {p[0], p[1], p[2]};
}

glm::vec3 NavCrowd::velocity(int agent) const {
  if (!valid(agent)) return glm::vec3(0.0f);
  const float* v = impl_->crowd->getAgent(agent)->vel;
  return {v[0], v[1], v[2]};
}

// Gives the point on the mesh, not the one asked for, and is empty again once step or stop has
// cleared the target.
std::optional<glm::vec3> NavCrowd::target(int agent) const {
  if (!valid(agent)) return std::nullopt;
  const dtCrowdAgent* a = impl_->crowd->getAgent(agent);
  if (a->targetState == DT_CROWDAGENT_TARGET_NONE || a->targetState == DT_CROWDAGENT_TARGET_FAILED ||
      a->targetState == DT_CROWDAGENT_TARGET_VELOCITY)
    return std::nullopt;
  return glm::vec3(a->targetPos[0], a->targetPos[1], a->targetPos[2]);
}

int NavCrowd::activeCount() const {
  if (!impl_->crowd) return 0;
  int n = 0;
  for (int i = 0; i < impl_->slotsUsed; ++i)
    if (impl_->crowd->getAgent(i)->active) ++n;
  return n;
}

}  // namespace hb
