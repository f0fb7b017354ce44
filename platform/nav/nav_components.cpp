/*
 * Turns scene colliders into walkable geometry and drives objects over the resulting mesh. An
 * agent's update finds a covering surface, triggers its one bake and enlists; from then on the
 * surface's lateUpdate does the work. Requests travel through flags: the agent stores a
 * destination and marks it changed, and stepCrowd passes it to the crowd, steps, and writes
 * positions back to the objects. Each member's last written position is kept, so a later
 * difference reveals that something else moved the object.
 */
#include "platform/nav/nav_components.h"

#include "platform/core/engine_services.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/colliders.h"
#include "platform/time/clock.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace hb {

namespace {

constexpr const char* kTag = "nav";

// Colliders that move or belong to a walker are not part of the baked world.
bool movesOrWalks(const Object& o) {
  // The whole parent chain is searched, so a collider on a child of a moving body is left out as
  // well.
  for (const Object* p = &o; p; p = p->parent())
    if (p->get<Rigidbody>() || p->get<NavMeshAgent>()) return true;
  return false;
}

// Triggers and what blocks only sight (a crown a walker passes under) are no obstacles.
void collect(const Object& o, std::vector<const Collider*>& out) {
  // Returning here skips the children too, so an inactive object hides its whole subtree from the
  // bake.
  if (!o.activeSelf()) return;
  for (auto& c : o.components())
    if (auto* col = dynamic_cast<const Collider*>(c.get()); col && col->enabled() && !col->isTrigger() && !col->sightOnly)
      out.push_back(col);
  for (auto& ch : o.children()) collect(*ch, out);
}

void addCollider(NavGeometry& g, const Collider& c) {
  const Object& o = c.object();
  glm::mat4 world = o.worldMatrix();
  // The lengths of the matrix's basis columns give the world scale along each local axis, whatever
  // the rotation.
  glm::vec3 scale{glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), glm::length(glm::vec3(world[2]))};
  glm::vec3 centre = glm::vec3(world * glm::vec4(c.localCenter(), 1.0f));
  ColliderShape shape = c.localShape();
  if (auto* box = std::get_if<BoxShape>(&shape)) {
    // addBox maps a unit cube, so the half extents are doubled: a half extent of 2 becomes a scale
    // of 4, and the cube's 0.5 reaches 2 again.
    g.addBox(glm::scale(glm::translate(world, c.localCenter()), box->halfExtents * 2.0f));
  } else if (auto* s = std::get_if<SphereShape>(&shape)) {
    // A sphere stays a sphere under uneven scale by taking the largest axis: radius 1 at scale (1,
    // 3, 2) is baked with radius 3.
    g.addSphere(centre, s->radius * std::max({scale.x, scale.y, scale.z}));
  } else if (auto* cap = std::get_if<CapsuleShape>(&shape)) {
    // Only centre, radius and height are handed over, so a tilted capsule is baked upright.
    g.addCapsule(centre, cap->radius * std::max(scale.x, scale.z), cap->height * scale.y);
  } else if (auto* t = std::get_if<TerrainShape>(&shape)) {
    std::vector<float> heights = t->heights;
    for (float& h : heights) h *= scale.y;
    g.addHeightGrid(centre, t->columns, t->rows, t->spacing * scale.x, heights);
  }
}

}  // namespace

// ---- the surface ---------------------------------------------------------------------------

void NavMeshSurface::reflect(ClassBuilder<NavMeshSurface>& c) {
  c.field("center", &NavMeshSurface::center)
      .field("size", &NavMeshSurface::size)
      .field("cellSize", &NavMeshSurface::cellSize)
      .field("agentRadius", &NavMeshSurface::agentRadius)
      .field("agentHeight", &NavMeshSurface::agentHeight)
      .field("maxClimb", &NavMeshSurface::maxClimb)
      .field("maxSlope", &NavMeshSurface::maxSlope)
      .field("maxAgents", &NavMeshSurface::maxAgents);
}

// Height is ignored and the edges count as inside: with size.x 100 and the middle at x = 0, x from
// -50 to 50 is covered.
bool NavMeshSurface::covers(const glm::vec3& p) const {
  glm::vec3 mid = object().worldPosition() + center;
  return std::abs(p.x - mid.x) <= size.x * 0.5f && std::abs(p.z - mid.z) <= size.z * 0.5f;
}

// Colliders come from the whole scene, not just this area; bake passes the area's box separately
// as the bounds. Without a scene the result is empty.
NavGeometry NavMeshSurface::gatherGeometry() const {
  NavGeometry g;
  Scene* s = object().scene();
  if (!s) return g;
  std::vector<const Collider*> colliders;
  collect(s->root(), colliders);
  for (const Collider* c : colliders)
    if (!movesOrWalks(c->object())) addCollider(g, *c);
  return g;
}

const std::string& NavMeshSurface::bake() {
  // A failed attempt counts too: later calls return the stored error instead of baking again, so
  // colliders changed afterwards have no effect on this surface.
  if (tried_) return bakeError_;
  tried_ = true;
  NavBakeSettings settings;
  settings.cellSize = cellSize;
  // Half a cell, but at least 0.05: a cellSize of 0.4 gives 0.2, while 0.06 would give 0.03 and is
  // raised to 0.05.
  settings.cellHeight = std::max(0.05f, cellSize * 0.5f);
  settings.agentRadius = agentRadius;
  settings.agentHeight = agentHeight;
  settings.maxClimb = maxClimb;
  settings.maxSlope = maxSlope;
  glm::vec3 mid = object().worldPosition() + center;
  mesh_ = std::make_unique<NavMesh>();
  bakeError_ = mesh_->bake(gatherGeometry(), mid - size * 0.5f, mid + size * 0.5f, settings);
  if (!bakeError_.empty()) {
    log::error(kTag, "{}: the navigation mesh was not baked: {}; its animals stand still", object().path(), bakeError_);
    return bakeError_;
  }
  // Created only after a successful bake, so a null crowd_ is what tells the other methods that
  // nothing can move here. The crowd refers to the mesh, which is declared before it and therefore
  // destroyed after it.
  crowd_ = std::make_unique<NavCrowd>(*mesh_, std::max(1, maxAgents));
  log::debug(kTag, "{}: baked {} tiles, {} polygons", object().path(), mesh_->tileCount(), mesh_->polygonCount());
  return bakeError_;
}

void NavMeshSurface::lateUpdate() {
  stepCrowd(engine().clock.deltaTime);
}

// Enlisting twice is harmless. The new member has index -1 and gets its place in the crowd in the
// next stepCrowd.
void NavMeshSurface::enlist(NavMeshAgent& agent) {
  for (auto& m : members_)
    if (m.agent.get() == &agent) return;
  members_.push_back({Ref<NavMeshAgent>(&agent)});
}

void NavMeshSurface::release(NavMeshAgent& agent) {
  auto it = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.agent.get() == &agent; });
  if (it == members_.end()) return;
  if (crowd_) crowd_->remove(it->index);
  members_.erase(it);
}

// Returns -1 both for an agent that is not enlisted and for one still waiting to be placed.
int NavMeshSurface::crowdIndexOf(const NavMeshAgent& agent) const {
  for (auto& m : members_)
    if (m.agent.get() == &agent) return m.index;
  return -1;
}

// Runs again each step while it fails, so an agent gets in once it stands on the mesh and there is
// room; the warning is given once per membership.
bool NavMeshSurface::join(Member& m, NavMeshAgent& a) {
  glm::vec3 p = a.object().worldPosition();
  m.index = crowd_->add(p, a.params());
  if (m.index < 0) {
    if (!m.warned)
      log::warn(kTag, "{} stands off the navigation mesh of {} (or the crowd of {} is full); it waits there",
                a.object().path(), object().path(), maxAgents);
    m.warned = true;
    return false;
  }
  m.placed = crowd_->position(m.index);
  a.object().setWorldPosition(m.placed);
  // A fresh crowd agent knows no target, so a destination kept from before is marked as changed
  // and sent again by stepCrowd.
  a.destinationChanged_ = a.destination_.has_value();
  return true;
}

void NavMeshSurface::stepCrowd(float dt) {
  if (!crowd_) return;
  // Agents that are gone leave the crowd; new ones join; moved ones are put where they were put.
  for (size_t i = 0; i < members_.size();) {
    Member& m = members_[i];
    NavMeshAgent* a = m.agent.get();
    if (!a || !a->isActiveAndEnabled()) {
      crowd_->remove(m.index);
      // The next member slides into slot i, so i must not advance here.
      members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
    if (m.index >= 0) {
      glm::vec3 now = a->object().worldPosition();
      glm::vec2 off{now.x - m.placed.x, now.z - m.placed.z};
      // More than 1 cm sideways from where it was last put means the object was moved by hand;
      // height alone does not count. Removing the agent and clearing its index makes join below
      // place it anew in this same step.
      if (glm::length(off) > 0.01f) {
        crowd_->remove(m.index);
        m.index = -1;
      } else {
        // Sent every step, so a changed speed or radius takes effect without any notification.
        crowd_->setParams(m.index, a->params());
      }
    }
    // Skipping ahead leaves destinationChanged_ set, so a request made while waiting is not lost.
    if (m.index < 0 && !join(m, *a)) continue;
    if (a->destinationChanged_) {
      a->destinationChanged_ = false;
      if (a->destination_) crowd_->setDestination(m.index, *a->destination_);
      else crowd_->stop(m.index);
    }
  }
  crowd_->step(dt);
  for (Member& m : members_) {
    NavMeshAgent* a = m.agent.get();
    if (!a || m.index < 0) continue;
    m.placed = crowd_->position(m.index);
    Object& o = a->object();
    o.setWorldPosition(m.placed);
    glm::vec3 v = crowd_->velocity(m.index);
    // 0.04 is 0.2 m/s squared: slower than that the object keeps its facing, as the direction of a
    // tiny velocity is unsteady. Moving towards +Z gives angle 0 and towards +X 90 degrees about
    // Y.
    if (a->updateRotation && v.x * v.x + v.z * v.z > 0.04f)
      o.setWorldRotation(glm::angleAxis(std::atan2(v.x, v.z), glm::vec3(0, 1, 0)));
  }
}

// ---- the agent -----------------------------------------------------------------------------

void NavMeshAgent::reflect(ClassBuilder<NavMeshAgent>& c) {
  c.field("speed", &NavMeshAgent::speed)
      .field("acceleration", &NavMeshAgent::acceleration)
      .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .field("radius", &NavMeshAgent::radius)
      .field("height", &NavMeshAgent::height)
      .field("updateRotation", &NavMeshAgent::updateRotation)
      .op("Stop", &NavMeshAgent::Stop);
}

// The values are matched by position, so their order must follow the fields of NavAgentParams; all
// are floats, and a swap would still compile.
NavAgentParams NavMeshAgent::params() const { return {radius, height, speed, acceleration, stoppingDistance}; }

void NavMeshAgent::onEnable() { surface_ = nullptr; }

// The destination is kept, so an agent enabled again resumes it after joining.
void NavMeshAgent::onDisable() {
  if (NavMeshSurface* s = surface_.get()) s->release(*this);
  surface_ = nullptr;
}

void NavMeshAgent::onDestroy() { onDisable(); }

// Joins the surface that holds it once the scene is in place (the first update).
void NavMeshAgent::update() {
  if (surface_.get()) return;
  Scene* s = object().scene();
  if (!s) return;
  glm::vec3 p = object().worldPosition();
  for (NavMeshSurface* surface : s->all<NavMeshSurface>())
    if (surface->isActiveAndEnabled() && surface->covers(p)) {
      // The result is not looked at: after a failed bake the agent still enlists and stays with
      // this surface, standing still. Where areas overlap, the first active one listed is taken.
      surface->bake();
      surface->enlist(*this);
      surface_ = surface;
      return;
    }
}

bool NavMeshAgent::SetDestination(const glm::vec3& p) {
  // Where it is already going (an animal told to stand where it stands, every frame): nothing
  // changes, so the mesh is not searched again and the crowd keeps the path it has.
  if (destination_ && glm::distance(*destination_, p) < 0.01f) return true;
  NavMeshSurface* s = surface_.get();
  // Before a surface is found and baked there is nothing to check against, so any point is
  // accepted and true does not yet promise it can be reached.
  if (s && s->baked() && !s->mesh()->nearestPoint(p)) return false;
  destination_ = p;
  destinationChanged_ = true;
  return true;
}

void NavMeshAgent::Stop() {
  // Clearing it also lets the same point be asked for again; otherwise SetDestination would take
  // it as already under way.
  destination_.reset();
  destinationChanged_ = true;
}

glm::vec3 NavMeshAgent::velocity() const {
  NavMeshSurface* s = surface_.get();
  if (!s || !s->crowd()) return glm::vec3(0.0f);
  return s->crowd()->velocity(s->crowdIndexOf(*this));
}

bool NavMeshAgent::onMesh() const {
  NavMeshSurface* s = surface_.get();
  return s && s->crowd() && s->crowdIndexOf(*this) >= 0;
}

void registerNavClasses(Registry& r) {
  // Both classes are added together, so finding the first is enough to make a repeated call do
  // nothing.
  if (r.find("NavMeshSurface")) return;
  r.add<NavMeshSurface>("NavMeshSurface");
  r.add<NavMeshAgent>("NavMeshAgent");
}

}  // namespace hb
