/*
 * Each frame works out where the rider should go next and shows it on the HUD, in the world and on
 * the minimap. lateUpdate drives everything: it has collect list the course's checkpoints and
 * goals when the level changes, marks checkpoints that have vanished as taken, then picks a target
 * from what is still out. The HUD arrow and the map share one projection, mapPoint, so they agree
 * on directions. Checkpoint counting and target choice come before the early return for a ride
 * that is off, while the arrow, beacon and dots are updated only past it.
 */
#include "game/gameplay/ride_guide.h"

#include "game/object_access.h"
#include "game/tags.h"

#include "platform/core/engine_services.h"
#include "platform/core/scene.h"
#include "platform/time/clock.h"
#include "platform/world/components.h"
#include "platform/world/locomotion.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace hb {

namespace {

bool shown(const Ref<Object>& o) {
  Object* obj = o.get();
  return obj && obj->activeInHierarchy();
}

// The active flag is written only when it changes, while the position is written on every call,
// even for a hidden dot.
void placeDot(RectTransform* dot, glm::vec2 at, bool visible) {
  if (!dot) return;
  if (dot->object().activeSelf() != visible) dot->object().setActive(visible);
  dot->anchoredPosition = at;
}

constexpr const char* kArrows[8] = {"arrow0", "arrow1", "arrow2", "arrow3", "arrow4", "arrow5", "arrow6", "arrow7"};

}  // namespace

void RideGuide::reflect(ClassBuilder<RideGuide>& c) {
  c.field("Handler", &RideGuide::Handler, Required)
      .field("ProgressBox", &RideGuide::ProgressBox)
      .field("ProgressText", &RideGuide::ProgressText)
      .field("Pointer", &RideGuide::Pointer)
      .field("PointerArrow", &RideGuide::PointerArrow)
      .field("PointerDistance", &RideGuide::PointerDistance)
      .field("Beacon", &RideGuide::Beacon)
      .field("Map", &RideGuide::Map)
      .field("RouteDots", &RideGuide::RouteDots)
      .field("MarkerDots", &RideGuide::MarkerDots)
      .field("GoalDot", &RideGuide::GoalDot)
      .field("NextDot", &RideGuide::NextDot)
      .field("mapRange", &RideGuide::mapRange)
      .field("mapRadius", &RideGuide::mapRadius);
}

// Projects the offset onto the camera's right and forward headings, leaving out height, then
// scales metres to canvas units. With range 110 and radius 150, a point 55 m straight ahead lands
// at (0, 75); one 220 m ahead would land at (0, 300), so it is pulled back to (0, 150) and
// `inside` is false.
glm::vec2 RideGuide::mapPoint(glm::vec3 horse, float cameraYaw, glm::vec3 p, float range, float radius, bool* inside) {
  const glm::vec3 d = p - horse;
  const glm::vec3 fwd = heading::forward(cameraYaw);
  const glm::vec3 right = heading::right(cameraYaw);
  glm::vec2 m(d.x * right.x + d.z * right.z, d.x * fwd.x + d.z * fwd.z);
  // The lower bound keeps a zero or negative range from dividing by zero or mirroring the map.
  m *= radius / std::max(range, 1e-3f);
  const float l = glm::length(m);
  if (inside) *inside = l <= radius;
  if (l > radius) m *= radius / l;
  return m;
}

// Only the direction of the map point matters here, and pulling it onto the rim scales both parts
// alike, so range and radius can simply be 1. Passing x before y to atan2 measures the angle from
// straight ahead instead of from the right.
const char* RideGuide::arrowSprite(glm::vec3 horse, float cameraYaw, glm::vec3 p) {
  const glm::vec2 m = mapPoint(horse, cameraYaw, p, 1.0f, 1.0f);
  const float angle = glm::degrees(std::atan2(m.x, m.y));  // 0 ahead, clockwise
  const int index = static_cast<int>(std::lround(angle / 45.0f));
  // atan2 gives -180 to 180 degrees, so the index can be negative: a point directly left is -90
  // degrees, index -2, which folds to 6. Both -180 and 180 end up at 4.
  return kArrows[((index % 8) + 8) % 8];
}

// Starts afresh for a new level: the lists, the count and the last taken index are reset together,
// because the index is only meaningful for the list it was taken from.
void RideGuide::collect(Object& level) {
  level_ = &level;
  checkpoints_.clear();
  goals_.clear();
  taken_ = 0;
  lastTaken_ = static_cast<size_t>(-1);
  std::vector<Object*> stack{&level};
  // Tree order, so a ring course is listed in the order it is ridden.
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (o->tag() == "Checkpoint") checkpoints_.push_back({Ref<Object>(o)});
    else if (isGoalTag(o->tag())) goals_.emplace_back(o);
    const auto& kids = o->children();
    // Children are pushed last to first so that the first child is popped first, which gives the
    // tree order the target search relies on.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
  }
}

// Hands the pool's dots out to the points that fall inside the map and hides the rest. Points
// beyond the rim use up no dot, and once the pool is exhausted the remaining points are not drawn.
void RideGuide::placeDots(Object* pool, DotPool& cache, const std::vector<glm::vec3>& points,
                          const std::vector<glm::vec4>& colors, glm::vec3 horse, float yaw) {
  if (!pool) return;
  const uint64_t version = pool->scene() ? pool->scene()->version() : 0;
  // The cache holds raw component pointers, so it is rebuilt whenever the scene's version moves
  // on. A pool without a scene has no version to compare and is looked up again on each call.
  if (cache.pool != pool || cache.version != version || !pool->scene()) {
    cache.dots.clear();
    for (auto& dot : pool->children()) cache.dots.emplace_back(dot->get<Image>(), dot->get<RectTransform>());
    cache.pool = pool;
    cache.version = version;
  }
  size_t used = 0;
  for (size_t i = 0; i < points.size() && used < cache.dots.size(); ++i) {
    bool inside = false;
    glm::vec2 at = mapPoint(horse, yaw, points[i], mapRange, mapRadius, &inside);
    if (!inside) continue;
    // `used` advances only for drawn points, while colours go by `i`: if point 0 is off the map,
    // point 1 takes dot 0 but keeps colour 1.
    auto [image, rect] = cache.dots[used++];
    if (image && i < colors.size()) image->color = colors[i];
    placeDot(rect, at, true);
  }
  for (size_t i = used; i < cache.dots.size(); ++i) placeDot(cache.dots[i].second, {}, false);
}

void RideGuide::lateUpdate() {
  RideHost* h = Handler.get();
  Object* level = h ? h->course() : nullptr;
  if (level && level != level_.get()) collect(*level);

  // Counts only while the level is in the world: a level being switched off takes nothing.
  if (level && level->activeInHierarchy()) {
    for (Tracked& t : checkpoints_) {
      if (t.taken) continue;
      // A checkpoint has to be seen once before its absence counts, so one that is still switched
      // off at the start is not mistaken for a taken one. A destroyed object reads as not shown
      // and counts like a hidden one.
      if (shown(t.object)) t.seen = true;
      else if (t.seen) {
        t.taken = true;
        ++taken_;
        // The position in the list tells the target search where to resume. If several vanish in
        // one frame, the one furthest down the list is kept.
        lastTaken_ = static_cast<size_t>(&t - checkpoints_.data());
      }
    }
  }

  Object* horse = h ? h->horse() : nullptr;
  Object* camera = h ? h->rideCamera() : nullptr;
  // Includes the null checks for horse and camera, which the code past the early return
  // dereferences without testing again.
  const bool riding = h && h->rideOn() && horse && horse->activeInHierarchy() && camera && !h->rideOver();

  if (!checkpoints_.empty()) {
    const int count = static_cast<int>(checkpoints_.size());
    // Formats the text only when a number has changed; the initial -1 values force the first
    // write.
    if (taken_ != shownTaken_ || count != shownCount_) {
      shownTaken_ = taken_;
      shownCount_ = count;
      if (Text* t = ProgressText.get()) t->text = fmt::format("{} / {}", taken_, count);
    }
  }
  setActive(ProgressBox, riding && !checkpoints_.empty());

  // The next checkpoint, else the nearest goal.
  target_.reset();
  std::optional<glm::vec3> goal;
  std::vector<glm::vec3>& route = route_;
  route.clear();
  if (horse) {
    const glm::vec3 at = horse->worldPosition();
    // Courses are laid out in the order they are ridden: the next one is the first still out
    // after the last one taken, round to the start.
    const size_t n = checkpoints_.size();
    for (size_t k = 0; k < n; ++k) {
      // With 5 checkpoints and index 2 taken last, the order tried is 3, 4, 0, 1, 2. Before any is
      // taken, the maximum size_t plus 1 wraps to 0, so the search begins at the first. An empty
      // list never reaches the modulo.
      const Tracked& t = checkpoints_[(lastTaken_ + 1 + k) % n];
      if (t.taken || !shown(t.object)) continue;
      const glm::vec3 p = t.object.get()->worldPosition();
      route.push_back(p);
      if (!target_) target_ = p;
    }
    float bestGoal = std::numeric_limits<float>::max();
    for (const Ref<Object>& g : goals_) {
      if (!shown(g)) continue;
      const glm::vec3 p = g.get()->worldPosition();
      const float d = glm::distance(p, at);
      if (d < bestGoal) bestGoal = d, goal = p;
    }
    // The goal becomes the target only when no checkpoint is out, but `goal` itself is kept for
    // its own dot on the map.
    if (!target_) target_ = goal;
  }

  const bool guiding = riding && target_.has_value();
  setActive(Pointer, guiding);
  setActive(Beacon, guiding);
  setActive(Map, riding);
  if (!riding) return;

  const glm::vec3 at = horse->worldPosition();
  const float yaw = heading::yawOf(camera->worldRotation());
  if (guiding) {
    if (Image* arrow = PointerArrow.get()) arrow->sprite = arrowSprite(at, yaw, *target_);
    if (Text* t = PointerDistance.get()) {
      glm::vec3 d = *target_ - at;
      // The distance shown is along the ground, matching the arrow, which ignores height too.
      d.y = 0.0f;
      const int metres = static_cast<int>(std::lround(glm::length(d)));
      if (metres != shownMetres_ || t->text.empty()) {
        shownMetres_ = metres;
        t->text = fmt::format("{} m", metres);
      }
    }
    if (Object* beacon = Beacon.get()) {
      // It bobs gently above the target, in real time so it keeps moving while paused.
      const float bob = 0.35f * std::sin(static_cast<float>(engine().clock.realTime) * 2.4f);
      beacon->setWorldPosition(*target_ + glm::vec3(0.0f, bob, 0.0f));
    }
  }

  // The map: the route still to ride, the markers, the goal and the next target on the rim.
  routeColors_.assign(route.size(), glm::vec4(1.0f, 0.82f, 0.22f, 1.0f));
  placeDots(RouteDots.get(), routePool_, route, routeColors_, at, yaw);
  std::vector<glm::vec3>& markers = markers_;
  std::vector<glm::vec4>& markerColors = markerColors_;
  markers.clear();
  markerColors.clear();
  // Animals belong to the scene from its load, so one look is enough.
  if (Scene* scene = object().scene(); scene && !markersCollected_) {
    for (MinimapMarker* m : scene->all<MinimapMarker>()) markerCache_.emplace_back(m);
    markersCollected_ = true;
  }
  for (const Ref<MinimapMarker>& ref : markerCache_) {
    // Markers are held by reference and tested each frame, so one that is gone or disabled simply
    // drops off the map.
    MinimapMarker* m = ref.get();
    if (!m || !m->isActiveAndEnabled()) continue;
    markers.push_back(m->object().worldPosition());
    markerColors.push_back(m->color);
  }
  placeDots(MarkerDots.get(), markerPool_, markers, markerColors, at, yaw);
  // `inside` is not asked for, so a distant goal stays visible as a dot on the rim, unlike the
  // route dots, which vanish there.
  if (RectTransform* dot = GoalDot.get()) placeDot(dot, goal ? mapPoint(at, yaw, *goal, mapRange, mapRadius) : glm::vec2(0.0f), goal.has_value());
  // Hidden when the target is the goal, since both dots would lie on the same spot.
  if (RectTransform* dot = NextDot.get())
    placeDot(dot, target_ ? mapPoint(at, yaw, *target_, mapRange, mapRadius) : glm::vec2(0.0f),
             target_.has_value() && target_ != goal);
}

}  // namespace hb
