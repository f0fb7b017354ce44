// Scenario scripts: playing the commands against the running game.
#include "app/script_runner.h"

#include "app/game_app.h"
#include "platform/core/scene.h"
#include "platform/physics/colliders.h"
#include "platform/scene/dump.h"
#include "platform/scene/engine.h"
#include "platform/services/ads.h"
#include "platform/store/progress_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/widgets.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>
#include <thread>

namespace hb {

using script::Command;
using script::Failure;
using script::Target;
using script::Verb;

namespace {

using Result = std::optional<Failure>;

// The first text says what the line needed and the second what was there instead. Run and runFile
// print such pairs through formatFailure, so every check below words its failure in these two
// halves.
Failure fail(std::string expected, std::string found) { return Failure{std::move(expected), std::move(found)}; }

std::string quote(std::string_view s) { return fmt::format("\"{}\"", s); }

// Rounding is for messages only; the checks compare the unrounded coordinates.
std::string point(glm::vec2 p) { return fmt::format("({}, {})", std::round(p.x), std::round(p.y)); }

// Script time counts as 60 frames a second, rounded to the nearest frame: 0.5 s gives 30, while
// 0.008 s gives 0.48 and so 0. A caller that needs at least one frame has to raise the result
// itself, as drag and key do.
long framesFor(double seconds) { return std::lround(seconds * 60.0); }

// A component that is disabled or inactive does not count, so handlerOf climbs past it to a parent
// that can take the press.
bool hasPointerHandler(const Object& o) {
  for (auto& c : o.components())
    if (c->handlesPointer() && c->isActiveAndEnabled()) return true;
  return false;
}

// The control a press on this object goes to: itself or its nearest parent that takes presses.
Object* handlerOf(Object* o) {
  for (; o; o = o->parent())
    if (hasPointerHandler(*o)) return o;
  return nullptr;
}

// The root counts as being within itself, and a null object is within nothing, so callers may pass
// a pick or press result after only a null test of their own.
bool within(const Object* o, const Object* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// Meant for an object already known to be inactive. Its own flag is named first, then the nearest
// parent that is switched off; "active" is returned only when the whole chain is on.
std::string inactiveReason(const Object& o) {
  if (!o.activeSelf()) return "inactive";
  for (const Object* p = o.parent(); p; p = p->parent())
    if (!p->activeSelf()) return fmt::format("inactive (its parent {} is)", p->path());
  return "active";
}

// A target without an argument accepts a binding with whatever argument, while a target with an
// explicitly empty one accepts only a binding that passes none.
bool argMatches(const ArgValue& bound, const std::optional<ArgValue>& wanted) {
  if (!wanted) return true;
  if (std::holds_alternative<std::monostate>(*wanted)) return std::holds_alternative<std::monostate>(bound);
  auto asNumber = [](const ArgValue& v) -> std::optional<double> {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* f = std::get_if<float>(&v)) return *f;
    return std::nullopt;
  };
  auto w = asNumber(*wanted), b = asNumber(bound);
  // An int and a float may match each other, so 5 equals 5.0. The tolerance is 1e-6 up to a
  // magnitude of 1 and grows with the wanted value after that: for 2000 it is 0.002.
  if (w && b) return std::fabs(*w - *b) <= 1e-6 * std::max(1.0, std::fabs(*w));
  // Only one side is a number here, so the two cannot be equal; below this both are non-numbers
  // and are compared exactly.
  if (w || b) return false;
  return bound == *wanted;
}

bool bindingMatches(const std::vector<CallBinding>& list, const Target& t) {
  for (auto& b : list)
    if (b.matches(t.className, t.name) && argMatches(b.arg, t.arg)) return true;
  return false;
}

// Whether a component is a control whose press or click runs the target's operation.
bool boundTo(const Component& c, const Target& t) {
  if (auto* b = dynamic_cast<const Button*>(&c)) return bindingMatches(b->onClick, t);
  // An event trigger has no single click list, so a call found on its click, press or release
  // makes it a control for this target.
  if (auto* e = dynamic_cast<const EventTrigger*>(&c))
    return bindingMatches(e->pointerClick, t) || bindingMatches(e->pointerDown, t) || bindingMatches(e->pointerUp, t);
  return false;
}

// One object bound to the wanted call. Unusable ones are kept with their reason so that a failure
// can say why a bound control was passed over.
struct ControlMatch {
  Object* object = nullptr;
  std::string unusable;  // empty when active and visible, else why not
};

std::vector<ControlMatch> findControls(const Scene& scene, const Target& t) {
  std::vector<ControlMatch> out;
  for (Component* c : scene.allComponents()) {
    if (!boundTo(*c, t)) continue;
    Object& o = c->object();
    // An object may carry several bound components, such as a button and an event trigger. It is
    // listed once, with the state found for the first of them; otherwise one control would look
    // like two and the target would seem ambiguous.
    if (std::any_of(out.begin(), out.end(), [&](const ControlMatch& m) { return m.object == &o; })) continue;
    ControlMatch m{&o, {}};
    // The first reason that applies is the one reported: activity, then the component's own
    // switch, then whether anything is drawn.
    if (!o.activeInHierarchy()) m.unusable = inactiveReason(o);
    else if (!c->enabled()) m.unusable = "its control is disabled";
    else if (!showsOnScreen(o)) m.unusable = "hidden (nothing drawn, or no area)";
    out.push_back(m);
  }
  return out;
}

std::string listPaths(const std::vector<ControlMatch>& v, bool withReasons) {
  std::string s;
  for (auto& m : v) {
    s += (s.empty() ? "" : ", ") + m.object->path();
    if (withReasons && !m.unusable.empty()) s += " " + m.unusable;
  }
  return s;
}

// Where a path stops: "/Canvas has no child Foo".
std::string missingPath(Scene& scene, std::string_view path) {
  Object* o = &scene.root();
  // The path must have at least its leading slash, which is dropped here. For "/Canvas/Foo" the
  // loop finds Canvas, then fails on Foo and names the deepest object it reached. A lone "/"
  // leaves nothing to walk and falls through to the last return.
  std::string_view rest = path.substr(1);
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    Object* next = o->find(seg);
    if (!next) return fmt::format("{} has no child {}", o->parent() ? o->path() : "the scene root", seg);
    o = next;
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  return "nothing there";
}

// The whole text has to be a finite number: "1.5" passes, while "1.5x", an empty text, "inf" and
// "nan" give no value.
std::optional<double> number(std::string_view s) {
  double v = 0.0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A whole number or a number as the parser accepted it (a leading + allowed).
template <typename T>
T parsed(std::string_view s) {
  // from_chars does not accept a leading plus, so it is removed first. The outcome of the
  // conversion is not looked at, which is why this may only be given text the parser has already
  // accepted; text that cannot be read leaves zero.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  T v{};
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

const Text* shownText(Object& o) {
  if (auto* t = o.get<Text>()) return t;
  // The field's own text component is asked for before the search through the children, which
  // could come upon some other text inside the field.
  if (auto* f = o.get<InputField>(); f && f->textComponent.get()) return f->textComponent.get();
  return o.getInChildren<Text>();
}

}  // namespace

// The outcome of looking up a target: an object, or the failure to report. Callers test the error
// first and use the object only when there is none.
struct ScriptRunner::Resolved {
  Object* object = nullptr;
  std::optional<Failure> error;
};

// These hooks leave presentFrame empty, so frames just steps the game, and they answer a
// screenshot with a refusal that becomes the failure of that script line.
ScriptHooks headlessScriptHooks() {
  ScriptHooks h;
  h.screenshot = [](const std::filesystem::path&, std::string& error) {
    error = "screenshot needs --offscreen or a window";
    return false;
  };
  return h;
}

// The runner holds a reference to the app through its step function, which is fine because it
// lives only for this call. The result is runFile's: 0 when the script passed, 1 when a line
// failed, 2 when the script could not be read or parsed.
int playScript(GameApp& app, ScriptHooks hooks) {
  ScriptRunner runner(app.engine(), [&app](float dt) { return app.step(dt); }, std::move(hooks), app.options().fast);
  return runner.runFile(app.options().script, std::cout, std::cerr);
}

ScriptRunner::ScriptRunner(Engine& engine, std::function<bool(float)> step, ScriptHooks hooks, bool fast)
    : engine_(engine), step_(std::move(step)), hooks_(std::move(hooks)), fast_(fast) {}

int ScriptRunner::runFile(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
  // Binary mode hands the parser the line endings as they are in the file. The script is read and
  // parsed whole before its first command runs, so a syntax error near the end leaves the game
  // untouched.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << file.string() << ": a readable script / it cannot be opened\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = script::parseScript(text.str(), file.string());
  if (auto* e = std::get_if<script::ScriptError>(&parsed)) {
    err << script::formatFailure(file.string(), e->line, e->failure) << "\n";
    return 2;
  }
  return run(std::get<script::Script>(parsed), out, err);
}

int ScriptRunner::run(const script::Script& s, std::ostream& out, std::ostream& err) {
  for (const Command& c : s.commands) {
    // The first failing command ends the run, because later lines build on the state that earlier
    // ones left. The failure is tested before quit_, so a quit line that could not save still
    // gives 1.
    if (Result f = execute(c, out)) {
      err << script::formatFailure(s.file, c.line, *f) << "\n";
      return 1;
    }
    // Only the quit command sets this. When the game ends by itself the loop carries on, and later
    // commands that need no frames can still check the state it left behind.
    if (quit_) break;
  }
  return 0;
}

Result ScriptRunner::frames(long count) {
  for (long i = 0; i < count; ++i) {
    if (gameQuitLine_) {
      // The game ended during this line (its own exit): the line is done.
      if (gameQuitLine_ == line_) return std::nullopt;
      return fail("the game to be running", fmt::format("it quit at line {}", gameQuitLine_));
    }
    if (!fast_) {
      auto now = std::chrono::steady_clock::now();
      if (due_ < now - std::chrono::milliseconds(100)) due_ = now;  // do not race after a stall
      // The deadline moves by a fixed step of about 1/60 s instead of being counted from the
      // present moment, so small delays do not add up: after a slow frame the next sleeps are
      // shorter or return at once.
      due_ += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(due_);
    }
    bool goesOn = step_(kFrame);
    ++frames_;
    if (hooks_.presentFrame) hooks_.presentFrame();
    // A stop is accepted only when the engine was asked to quit. The line is noted so that the
    // check at the top of the loop can tell the rest of this command from a later one.
    if (!goesOn) {
      if (!engine_.quitRequested())
        return fail("the game to keep running", "it stopped (a quit signal or the frame limit)");
      gameQuitLine_ = line_;
    }
  }
  return std::nullopt;
}

// Returns null exactly when it has filled the error, and leaves the error alone on success. A
// non-null result also means that a scene is running, which steer and touch rely on when they use
// the scene without testing it.
Component* ScriptRunner::single(std::string_view className, std::optional<Failure>& error) {
  Scene* scene = engine_.scene();
  if (!scene) {
    error = fail(fmt::format("a {} in the running scene", className), "no scene is running");
    return nullptr;
  }
  if (Component* c = scene->singleByClass(className)) return c;
  error = fail(fmt::format("a {} in scene \"{}\"", className, scene->name()),
               engine_.registry.find(className) ? std::string("none") : fmt::format("no class {} is registered", className));
  return nullptr;
}

ScriptRunner::Resolved ScriptRunner::resolve(const Target& t) {
  Scene* scene = engine_.scene();
  if (!scene) return {nullptr, fail(fmt::format("{} in the running scene", t.written), "no scene is running")};
  engine_.ui.layout(*scene);  // what the last line changed is laid out before it is looked for
  switch (t.kind) {
    case Target::Kind::Path: {
      // A lone "/" would name the root, which is not accepted as a target; missingPath then
      // answers "nothing there".
      Object* o = t.name.size() > 1 ? scene->find(t.name) : nullptr;
      if (!o) return {nullptr, fail(fmt::format("an object at {}", t.name), missingPath(*scene, t.name))};
      return {o, {}};
    }
    case Target::Kind::Field: {
      std::optional<Failure> error;
      Component* c = single(t.className, error);
      if (!c) return {nullptr, error};
      // Class information may be absent, in which case the field counts as missing and the list of
      // names reads "none".
      const FieldInfo* f = c->classInfo() ? c->classInfo()->field(t.name) : nullptr;
      if (!f) {
        std::string names;
        if (c->classInfo())
          for (auto& fi : c->classInfo()->fields) names += (names.empty() ? "" : ", ") + fi.name;
        return {nullptr, fail(fmt::format("{} with a field {}", t.className, t.name),
                              fmt::format("its fields are {}", names.empty() ? "none" : names))};
      }
      if (!f->objects)
        return {nullptr, fail(fmt::format("{}.{} to refer to an object", t.className, t.name), fmt::format("it is a {}", f->typeName))};
      std::vector<Object*> objects = f->objects(*c);
      // The two checks below keep the index in range. In a list of three, [2] is accepted and [3]
      // fails with "has 3 entries". Without an index the list must hold exactly one entry, so an
      // empty list fails too and 0 is valid afterwards.
      size_t index = t.index.value_or(0);
      if (t.index && index >= objects.size())
        return {nullptr, fail(t.written, fmt::format("{}.{} has {} entries", t.className, t.name, objects.size()))};
      if (!t.index && objects.size() != 1)
        return {nullptr, fail(fmt::format("an index, as in {}.{}[0]", t.className, t.name), fmt::format("a list of {}", objects.size()))};
      if (!objects[index])
        return {nullptr, fail(fmt::format("{} to refer to an object", t.written), "it refers to nothing (unset, or its object is gone)")};
      return {objects[index], {}};
    }
    case Target::Kind::Control: {
      // The full list is kept beside the usable one so that the failure can tell "nothing is bound
      // to this" from "something is bound but not shown".
      std::vector<ControlMatch> all = findControls(*scene, t);
      std::vector<ControlMatch> usable;
      for (auto& m : all)
        if (m.unusable.empty()) usable.push_back(m);
      std::string wanted = fmt::format("an active, visible control bound to {}", t.written.substr(1));
      if (usable.empty())
        return {nullptr, fail(wanted, all.empty() ? std::string("none in the scene") : "none shown; bound but not shown: " + listPaths(all, true))};
      if (usable.size() > 1) {
        // Several are shown: the one a finger can reach at its centre is meant.
        std::vector<ControlMatch> reachable;
        // With two bound buttons of which one is covered at its centre, only the other gets the
        // press there and is chosen. If both or neither can be reached the target stays ambiguous,
        // and the message lists all the usable ones.
        for (auto& m : usable) {
          glm::vec2 c = m.object->get<RectTransform>()->rect().center();
          if (engine_.ui.pressTarget(*scene, c) == m.object) reachable.push_back(m);
        }
        if (reachable.size() == 1) return {reachable[0].object, {}};
        return {nullptr, fail(fmt::format("one control bound to {}", t.written.substr(1)),
                              fmt::format("{} of them: {} (give the class or the argument)", usable.size(), listPaths(usable, false)))};
      }
      return {usable[0].object, {}};
    }
  }
  return {};
}

// Checks that a finger can press the control and gives the point to press.
Result ScriptRunner::pressable(const Resolved& r, glm::vec2& centre) {
  // The checks run from the broadest cause to the narrowest, so the message names the first thing
  // to put right. The resolution must have succeeded, since its object is used at once. The caller
  // may use the centre only when no failure comes back.
  Object& o = *r.object;
  const std::string what = o.path();
  if (engine_.ads->blocksGame())
    return fail(fmt::format("a tap on {}", what), fmt::format("a full-screen {} ad covers the screen (ad finish or ad close)",
                                                             describeTopAd(engine_.ads->view())));
  if (!o.activeInHierarchy()) return fail(fmt::format("{} active", what), inactiveReason(o));
  auto* rt = o.get<RectTransform>();
  if (!rt) return fail(fmt::format("{} on a canvas", what), "it has no RectTransform");
  if (!showsOnScreen(o)) return fail(fmt::format("{} visible", what), "hidden (nothing drawn, or no area)");
  if (auto* b = o.get<Button>(); b && !b->interactable) return fail(fmt::format("{} interactable", what), "not interactable");
  if (auto* f = o.get<InputField>(); f && !f->interactable) return fail(fmt::format("{} interactable", what), "not interactable");
  // The object may be a label inside a button. Its press goes to the button, so the test below
  // compares the press target with this handler and not with the object itself.
  Object* control = handlerOf(&o);
  if (!control) return fail(fmt::format("{} to take presses", what), "neither it nor a parent takes presses");
  centre = rt->rect().center();
  Scene& scene = *engine_.scene();
  Object* taker = engine_.ui.pressTarget(scene, centre);
  if (taker != control) {
    // pressTarget tells who would get the press, while hitTest finds what lies at the point even
    // if that is not the one taking it; the latter is needed to name what is in the way.
    Object* hit = engine_.ui.hitTest(scene, centre);
    return fail(fmt::format("{} topmost at {}", what, point(centre)),
                hit ? fmt::format("{} is on top there", hit->path()) : std::string("nothing takes a press there"));
  }
  return std::nullopt;
}

Result ScriptRunner::gesture(glm::vec2 from, glm::vec2 delta, long moveFrames, long holdFrames) {
  // Plays one finger: down, a frame, the moves, the hold, up, a frame. That makes 2 + moveFrames +
  // holdFrames frames in all, so a drag of 0.5 s takes 32. The scene is fetched anew before each
  // pointer event because a frame in between may have replaced or ended it.
  if (Scene* s = engine_.scene()) engine_.ui.pointerDown(*s, from);
  if (Result f = frames(1)) return f;
  for (long i = 1; i <= moveFrames; ++i) {
    // The offset is worked out from the start each time, so the last step lands on the full delta
    // without summed rounding: 100 units in 4 frames give 25, 50, 75 and 100. With no move frames
    // the loop is skipped and nothing is divided by zero.
    if (Scene* s = engine_.scene()) engine_.ui.pointerMove(*s, from + delta * (static_cast<float>(i) / static_cast<float>(moveFrames)));
    if (Result f = frames(1)) return f;
  }
  if (Result f = frames(holdFrames)) return f;
  if (Scene* s = engine_.scene()) engine_.ui.pointerUp(*s, from + delta);
  // One more frame lets the game react to the release before the next script line looks at the
  // result.
  return frames(1);
}

Result ScriptRunner::tap(const Command& c) {
  Resolved r = resolve(c.target);
  if (r.error) return r.error;
  glm::vec2 centre;
  if (Result f = pressable(r, centre)) return f;
  // No movement and no hold: the finger is down for one frame and up for the next.
  return gesture(centre, {0.0f, 0.0f}, 0, 0);
}

Result ScriptRunner::drag(const Command& c) {
  Resolved r = resolve(c.target);
  if (r.error) return r.error;
  glm::vec2 centre;
  if (Result f = pressable(r, centre)) return f;
  // At least one move frame is forced, because with none the pointer would be released at the far
  // point without ever having been moved there.
  return gesture(centre, c.delta, std::max(1L, framesFor(c.seconds)), 0);
}

// The point of a world object to press on: the middle of its collider where it has one (what a
// press has to meet), else its origin.
static glm::vec3 pressPointOf(const Object& o) {
  if (auto* col = o.get<Collider>()) return glm::vec3(o.worldMatrix() * glm::vec4(col->localCenter(), 1.0f));
  // Only direct children that are switched on are looked at, in order, and the first collider
  // found decides. The 1 in the fourth component makes the matrix apply its translation as well.
  for (auto& ch : o.children())
    if (ch->activeSelf())
      if (auto* col = ch->get<Collider>()) return glm::vec3(ch->worldMatrix() * glm::vec4(col->localCenter(), 1.0f));
  return o.worldPosition();
}

Result ScriptRunner::dragOn(const Command& c) {
  if (c.target.kind == Target::Kind::Control)
    return fail(fmt::format("a world object for drag-on, not the control {}", c.target.written), "a control (use drag)");
  Resolved r = resolve(c.target);
  if (r.error) return r.error;
  Object& o = *r.object;
  const std::string what = o.path();
  if (engine_.ads->blocksGame())
    return fail(fmt::format("a press on {}", what), fmt::format("a full-screen {} ad covers the screen (ad finish or ad close)",
                                                              describeTopAd(engine_.ads->view())));
  if (!o.activeInHierarchy()) return fail(fmt::format("{} active", what), inactiveReason(o));
  // There is no value when no camera shows the point. The test below therefore looks at that
  // first, and then at the canvas bounds, whose edges still count as on screen.
  std::optional<glm::vec2> at = engine_.canvasPointOf(pressPointOf(o));
  glm::vec2 canvas = engine_.ui.canvasSize();
  if (!at || at->x < 0.0f || at->y < 0.0f || at->x > canvas.x || at->y > canvas.y)
    return fail(fmt::format("{} on screen", what), at ? fmt::format("it is off screen at {}", point(*at)) : std::string("no camera shows it"));
  Scene& scene = *engine_.scene();
  // Interface objects lie over the world, so one at this point would get in the way of the press.
  // This is checked before the world is picked, to name the real obstacle.
  if (Object* ui = engine_.ui.hitTest(scene, *at))
    return fail(fmt::format("{} free to press at {}", what, point(*at)), fmt::format("{} is on top there", ui->path()));
  std::optional<WorldHit> hit = engine_.pickWorld(*at);
  // A hit on a collider further down the object's own tree counts as meeting the object, since a
  // model often keeps its collider on a child.
  if (!hit || !within(hit->object, &o))
    return fail(fmt::format("a press at {} to meet {}", point(*at), what),
                hit ? fmt::format("{} is in front of it", hit->object->path()) : std::string("it meets no collider"));
  return gesture(*at, c.delta, std::max(1L, framesFor(c.seconds)), 0);
}

Result ScriptRunner::steer(const Command& c) {
  std::optional<Failure> error;
  Component* stick = single("SimpleJoystick", error);
  if (!stick) return error;
  // Gives null for a missing field, an unset reference or a list that does not hold exactly one
  // entry. None of the three parts is required by itself here; what matters is decided below, once
  // an area to press is sought.
  auto fieldObject = [&](const char* name) -> Object* {
    const FieldInfo* f = stick->classInfo() ? stick->classInfo()->field(name) : nullptr;
    if (!f || !f->objects) return nullptr;
    auto v = f->objects(*stick);
    return v.size() == 1 ? v[0] : nullptr;
  };
  Object* base = fieldObject("JoystickBase");
  Object* knob = fieldObject("Stick");
  Object* zone = fieldObject("TouchZone");
  // The rectangles read below are only as fresh as the last layout, and steer does not go through
  // resolve, which would have done it.
  engine_.ui.layout(*engine_.scene());
  if (engine_.ads->blocksGame())
    return fail("the joystick on screen", fmt::format("a full-screen {} ad covers the screen (ad finish or ad close)",
                                                     describeTopAd(engine_.ads->view())));
  if (!stick->isActiveAndEnabled())
    return fail("the joystick active", stick->enabled() ? inactiveReason(stick->object()) : "it is disabled");
  // The finger goes on the base; a joystick hidden until touched is pressed in its touch zone.
  auto laidOut = [](Object* o) -> const UiRect* {
    // A part is usable only when it is active and has a width and a height; a rectangle of 0 by 50
    // gives no place to press.
    auto* rt = o && o->activeInHierarchy() ? o->get<RectTransform>() : nullptr;
    return rt && rt->rect().size.x > 0.0f && rt->rect().size.y > 0.0f ? &rt->rect() : nullptr;
  };
  const UiRect* area = laidOut(base);
  if (!area) area = laidOut(zone);
  if (!area)
    return fail("the joystick on screen", base ? fmt::format("its base {} is {}", base->path(), base->activeInHierarchy() ? "without an area" : inactiveReason(*base))
                                               : std::string("SimpleJoystick.JoystickBase refers to nothing"));
  glm::vec2 centre = area->center();
  Scene& scene = *engine_.scene();
  Object* taker = engine_.ui.pressTarget(scene, centre);
  // The parts need not sit below the joystick component in the tree, so a press taken by the
  // component's object, base, knob or zone, or by something inside one of them, is accepted.
  bool reaches = taker && (within(taker, &stick->object()) || (base && within(taker, base)) ||
                           (knob && within(taker, knob)) || (zone && within(taker, zone)));
  if (!reaches) {
    Object* hit = engine_.ui.hitTest(scene, centre);
    return fail(fmt::format("the joystick topmost at {}", point(centre)),
                hit ? fmt::format("{} is on top there", hit->path()) : std::string("nothing takes a press there"));
  }
  // The thumb moves out over a few frames, as a finger does, then holds.
  return gesture(centre, c.delta, 6, framesFor(c.seconds));
}

Result ScriptRunner::touch(const Command& c) {
  std::optional<Failure> error;
  Component* handler = single("GameplayHandlerScript", error);
  if (!handler) return error;
  // Unlike the lookup in steer, a missing reference here is a failure, since without the horse or
  // the level there is nothing to move or to search.
  auto fieldObject = [&](const char* name, Object*& out) -> Result {
    const FieldInfo* f = handler->classInfo() ? handler->classInfo()->field(name) : nullptr;
    if (!f || !f->objects) return fail(fmt::format("GameplayHandlerScript with a reference field {}", name), "none");
    auto v = f->objects(*handler);
    out = v.size() == 1 ? v[0] : nullptr;
    if (!out) return fail(fmt::format("GameplayHandlerScript.{} to refer to an object", name), "it refers to nothing");
    return std::nullopt;
  };
  Object* horse = nullptr;
  Object* level = nullptr;
  if (Result f = fieldObject("Player", horse)) return f;
  if (Result f = fieldObject("CL", level)) return f;

  const bool byName = c.verb == Verb::TouchNamed;
  auto collect = [&](Object& root) {
    std::vector<Object*> found;
    std::function<void(Object&)> walk = [&](Object& o) {
      // An object that is switched off hides everything below it, so its whole branch is left out.
      if (!o.activeSelf()) return;
      if (&o == horse) return;  // the horse and what it carries are never the goal
      if (&o != &root && (byName ? o.name() == c.word : o.tag() == c.word)) found.push_back(&o);
      for (auto& ch : o.children()) walk(*ch);
    };
    // The walk tests only each object's own flag from the root downwards. A parent above the root
    // that is switched off would go unnoticed, so the root's state in the full tree is tested once
    // here.
    if (root.activeInHierarchy()) walk(root);
    return found;
  };
  std::vector<Object*> found = collect(*level);
  // The tutorial's markers may sit outside the level object: a name is looked for in the scene too.
  if (found.empty() && byName) found = collect(engine_.scene()->root());
  glm::vec3 from = horse->worldPosition();
  // Nearest to the horse comes first. Squared distances give the same order as distances, and the
  // stable sort keeps equally distant objects in tree order, so that the same script picks the
  // same object each time.
  std::stable_sort(found.begin(), found.end(), [&](Object* a, Object* b) {
    glm::vec3 da = a->worldPosition() - from, db = b->worldPosition() - from;
    return glm::dot(da, da) < glm::dot(db, db);
  });
  // Counting starts at 1 for the nearest, and the parser must never let a smaller number through,
  // as nth - 1 is used as an index below. With three found, 3 is accepted and 4 fails with "3
  // found".
  if (static_cast<size_t>(c.nth) > found.size()) {
    std::string what = byName ? fmt::format("an active object named \"{}\"", c.word)
                              : fmt::format("{} active object{} tagged \"{}\" under {}", c.nth, c.nth == 1 ? "" : "s", c.word, level->path());
    return fail(what, fmt::format("{} found", found.size()));
  }
  // The trigger fires on the next physics step, as if the horse had ridden in.
  horse->setWorldPosition(found[static_cast<size_t>(c.nth - 1)]->worldPosition());
  // No frame is played here, so what the move sets off can be seen only after a later line that
  // lets frames run, such as a wait.
  return std::nullopt;
}

Result ScriptRunner::expectPref(const Command& c) {
  ProgressStore& store = *engine_.store;
  const std::string expected = fmt::format("{} = {}", c.word, c.value);
  auto type = store.typeOf(c.word);
  if (!type) return fail(expected, fmt::format("{} (not set)", c.word));
  // The stored type decides how the text in the script is compared. A key that was never set has
  // already failed, even if the expected value is what the game would use as its default.
  switch (*type) {
    case ProgressStore::Type::Int: {
      int v = store.getInt(c.word, 0);
      int want = 0;
      auto [p, ec] = std::from_chars(c.value.data(), c.value.data() + c.value.size(), want);
      // The whole text has to be a whole number: for a stored 5, "5" matches while "5.0" and "5x"
      // do not.
      if (ec == std::errc() && p == c.value.data() + c.value.size() && want == v) return std::nullopt;
      return fail(expected, fmt::format("{} = {} (int)", c.word, v));
    }
    case ProgressStore::Type::Float: {
      float v = store.getFloat(c.word, 0.0f);
      std::string text = fmt::format("{}", v);
      auto want = number(c.value);
      // Either the printed form matches exactly or the numbers lie within 0.0001, so a stored 0.5
      // matches "0.50" as well as "0.5".
      if (text == c.value || (want && std::fabs(*want - v) <= 1e-4)) return std::nullopt;
      return fail(expected, fmt::format("{} = {} (float)", c.word, text));
    }
    case ProgressStore::Type::String: {
      std::string v = store.getString(c.word, "");
      if (v == c.value) return std::nullopt;
      return fail(fmt::format("{} = {}", c.word, quote(c.value)), fmt::format("{} = {} (string)", c.word, quote(v)));
    }
  }
  return std::nullopt;
}

Result ScriptRunner::execute(const Command& c, std::ostream& out) {
  // This has to be set before the command runs, as frames compares it with the line on which the
  // game quit.
  line_ = c.line;
  Scene* scene = engine_.scene();
  switch (c.verb) {
    case Verb::Wait: return frames(framesFor(c.seconds));
    case Verb::Tap: return tap(c);
    case Verb::Steer: return steer(c);
    case Verb::Drag: return drag(c);
    case Verb::DragOn: return dragOn(c);
    case Verb::Key: {
      engine_.input.setKey(c.word, true);
      // A shortcut key presses its control as the window's does; a full-screen ad takes no keys
      // here (`ad close` and `ad finish` are the tester's way past it).
      if (scene && !engine_.ads->blocksGame()) pressShortcut(*scene, engine_.ui, c.word);
      // The key stays down for one frame, or for the given time if there is one. The failure is
      // held back until the key is up again, so a failed wait does not leave it pressed, and the
      // extra frame afterwards lets the game see the release.
      Result f = frames(c.secondsGiven ? std::max(1L, framesFor(c.seconds)) : 1);
      engine_.input.setKey(c.word, false);
      if (f) return f;
      return frames(1);
    }
    case Verb::Type: {
      InputField* field = engine_.ui.focusedField();
      // Text goes to whichever field has the focus, which an earlier tap must have given it. No
      // frame is played, so what the game does with the text in its next frame is not yet visible.
      if (!field || !field->focused()) return fail("a focused text field (tap one first)", "none");
      engine_.ui.typeText(c.word);
      return std::nullopt;
    }
    case Verb::Touch:
    case Verb::TouchNamed: return touch(c);
    case Verb::LoadScene: {
      std::string names;
      for (auto& e : engine_.sceneList()) {
        if (e.name == c.word) {
          engine_.loadScene(c.word);
          return std::nullopt;
        }
        // The names are gathered only to be listed in the failure; a match returns before they are
        // needed.
        names += (names.empty() ? "" : ", ") + quote(e.name);
      }
      return fail(fmt::format("a scene named {}", quote(c.word)), fmt::format("the scenes are {}", names));
    }
    case Verb::Call: {
      std::optional<Failure> error;
      Component* target = single(c.word, error);
      if (!target) return error;
      // An empty answer means the call went through; other text is the reason it did not. When the
      // script gives no argument, a default ArgValue is passed.
      std::string e = Registry::call(*target, c.member, c.arg.value_or(ArgValue{}));
      if (!e.empty()) return fail(fmt::format("a call of {}.{}", c.word, c.member), e);
      return std::nullopt;
    }
    case Verb::SetPref: {
      ProgressStore& store = *engine_.store;
      switch (c.prefType) {
        case script::PrefType::Int: store.setInt(c.word, parsed<int>(c.value)); break;
        case script::PrefType::Float: store.setFloat(c.word, static_cast<float>(parsed<double>(c.value))); break;
        case script::PrefType::String: store.setString(c.word, c.value); break;
      }
      return std::nullopt;
    }
    // The clock moves in whole seconds, so 1.5 is rounded to 2.
    case Verb::Clock: engine_.localClock.shiftSeconds(static_cast<int64_t>(std::llround(c.seconds))); return std::nullopt;
    case Verb::Ad: {
      AdView view = engine_.ads->view();
      if (view.fullScreen == FullScreenAd::None)
        return fail(fmt::format("a full-screen ad on screen to {}", c.word), fmt::format("none (the top ad is {})", describeTopAd(view)));
      // Every word but "finish" closes the ad, so the parser has to be the one to refuse other
      // words.
      if (c.word == "finish") engine_.ads->finishFullScreen();
      else engine_.ads->closeFullScreen();
      return std::nullopt;
    }
    case Verb::Screenshot: {
      std::filesystem::path file = c.word;
      // A relative name is placed under the data directory when one is set; an absolute path is
      // kept as written.
      if (file.is_relative() && !engine_.dataDir.empty()) file = engine_.dataDir / file;
      // Filled in beforehand so that the failure has a reason even when there is no hook to supply
      // one.
      std::string error = "screenshot needs --offscreen or a window";
      if (!hooks_.screenshot || !hooks_.screenshot(file, error)) return fail(fmt::format("a screenshot in {}", file.string()), error);
      return std::nullopt;
    }
    case Verb::Dump:
      if (!scene) return fail("a running scene to dump", "none");
      // The flush puts the dump out at once, before a later line can fail and write to the other
      // stream.
      out << dumpScene(*scene) << std::flush;
      return std::nullopt;
    case Verb::ExpectScene:
      if (engine_.sceneName() == c.word) return std::nullopt;
      return fail(fmt::format("scene {}", quote(c.word)), scene ? fmt::format("scene {}", quote(engine_.sceneName())) : "no scene");
    case Verb::ExpectActive: {
      const std::string expected = fmt::format("{} {}", c.target.written, c.yes ? "active" : "inactive");
      if (c.target.kind == Target::Kind::Control) {
        // A control target means a shown control: "no" holds when none is shown.
        if (!scene) return fail(expected, "no scene is running");
        engine_.ui.layout(*scene);
        std::vector<ControlMatch> all = findControls(*scene, c.target);
        std::vector<ControlMatch> usable;
        for (auto& m : all)
          if (m.unusable.empty()) usable.push_back(m);
        // Holds for "active" with one or more shown and for "inactive" with none. Going through
        // resolve would not do, as it reports a failure when none is shown or when several are.
        if (c.yes == !usable.empty()) return std::nullopt;
        return fail(expected, c.yes ? (all.empty() ? std::string("no control is bound to it") : "none shown: " + listPaths(all, true))
                                    : fmt::format("{} is shown", listPaths(usable, false)));
      }
      // For paths and fields the object has to exist: one that cannot be found is a failure even
      // when the script expects "inactive".
      Resolved r = resolve(c.target);
      if (r.error) return r.error;
      bool active = r.object->activeInHierarchy();
      if (active == c.yes) return std::nullopt;
      return fail(expected, active ? std::string("active") : inactiveReason(*r.object));
    }
    case Verb::ExpectText: {
      Resolved r = resolve(c.target);
      if (r.error) return r.error;
      const Text* t = shownText(*r.object);
      if (!t) return fail(fmt::format("a text widget at {}", c.target.written), fmt::format("{} shows no text", r.object->path()));
      if (t->text == c.value) return std::nullopt;
      return fail(fmt::format("{} shows {}", c.target.written, quote(c.value)), fmt::format("it shows {}", quote(t->text)));
    }
    case Verb::ExpectFill: {
      Resolved r = resolve(c.target);
      if (r.error) return r.error;
      const Image* img = r.object->get<Image>();
      if (!img) return fail(fmt::format("an image at {}", c.target.written), fmt::format("{} has no Image", r.object->path()));
      // The fill may be off by 0.001; the added 1e-9 leaves a little room for rounding right at
      // that limit.
      if (std::fabs(img->fillAmount() - c.number) <= 0.001 + 1e-9) return std::nullopt;
      return fail(fmt::format("{} filled {}", c.target.written, c.number), fmt::format("it is filled {}", img->fillAmount()));
    }
    case Verb::ExpectPref: return expectPref(c);
    case Verb::ExpectField: {
      std::optional<Failure> error;
      Component* target = single(c.word, error);
      if (!target) return error;
      const FieldInfo* f = target->classInfo() ? target->classInfo()->field(c.member) : nullptr;
      if (!f) return fail(fmt::format("{} with a field {}", c.word, c.member), "no such field");
      std::string text = f->text(*target);
      bool same = text == c.value;
      // Fields are compared by their text. Only a float gets a second chance as a number, so that
      // "1.50" matches "1.5"; other types have to be written exactly as the field prints them.
      if (!same && f->typeName == "float") {
        auto want = number(c.value), have = number(text);
        same = want && have && std::fabs(*want - *have) <= 1e-4;
      }
      if (same) return std::nullopt;
      return fail(fmt::format("{}.{} = {}", c.word, c.member, quote(c.value)), fmt::format("it is {}", quote(text)));
    }
    case Verb::ExpectAd: {
      std::string top = describeTopAd(engine_.ads->view());
      if (top == c.word) return std::nullopt;
      return fail(fmt::format("ad {}", c.word), fmt::format("ad {}", top));
    }
    case Verb::Quit:
      quit_ = true;
      // quit_ is already set, so run stops after this line in either case, but a store that cannot
      // be written turns the result into a failure.
      if (!engine_.store->flush()) return fail("the progress saved on quit", "the store could not be written");
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace hb
