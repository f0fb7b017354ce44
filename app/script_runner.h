#pragma once
// Scenario scripts: `hoofbeat --script FILE` plays the game the way a player does (taps on
// controls, joystick drags, keys, waits) and checks what the player would see or the store would
// keep. One command a line, `#` starts a comment, texts in double quotes ("a \"b\"" escapes a
// quote, "\\" a backslash).
//
// Exit codes: 0 when every line held; 1 at the first line that failed; 2 when a line does not
// parse (nothing runs then). Either way one line on stderr says
//   FILE:LINE: <what was expected> / <what was found>
//
// Time: frames step at 1/60 s (paced in real time unless --fast). A wait or a hold is at most an
// hour, a clock shift at most 36500 days either way. A player's gesture takes
// frames: `tap` is press, a frame, release, a frame, so what the click asked for (a scene change)
// has happened by the next line; `key` and `steer`/`drag` likewise end with a frame after the
// release. A shortcut key (`key Return`, `key Escape`, `key "Left Shift"`) also presses what it
// presses in the window: the usable control whose role it stands for (platform/ui/controls.h).
// Tester's shortcuts (`load-scene`, `call`, `set-pref`, `clock`, `touch`, `type`, `ad`)
// take no frame: what they cause shows after the next `wait`.
//
// `drag-on TARGET DX DY S` presses on a world object (a path or a field, not a control) at the
// point where the camera the player sees through shows it, moves by DX, DY over S seconds and
// releases, as a finger stroking a horse does.
//
// Targets name things the way the game's classes do:
//   @Operation, @Class.Operation, @Operation(ARG)  the active, visible control (a Button's click
//                                                  or an EventTrigger) bound to that operation
//   Class.field, Class.field[i]                    what a field of the scene's single Class refers to
//   /path/from/scene/root (quoted when a name has spaces)
#include "platform/core/registry.h"

#include <glm/glm.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hb {

class Engine;
class Object;

namespace script {

enum class Verb {
  Wait, Tap, Steer, Drag, DragOn, Key, Type, Touch, TouchNamed, LoadScene, Call, SetPref, Clock, Ad,
  Screenshot, Dump, ExpectScene, ExpectActive, ExpectText, ExpectFill, ExpectPref, ExpectField,
  ExpectAd, Quit,
};

// The command's name as written in a script ("expect-pref").
const char* verbName(Verb v);

struct Target {
  enum class Kind { Control, Field, Path };
  Kind kind = Kind::Path;
  std::string className;        // Control: the bound class, may be empty; Field: the class
  std::string name;             // Control: the operation; Field: the field; Path: the path
  std::optional<ArgValue> arg;  // Control: the bound argument (monostate for "()"), if given
  std::optional<size_t> index;  // Field: [i]
  std::string written;          // as in the script, for messages
};

enum class PrefType { Int, Float, String };

struct Command {
  Verb verb = Verb::Dump;
  int line = 0;
  Target target;                // tap, drag, drag-on, expect-active, expect-text, expect-fill
  glm::vec2 delta{0.0f};        // steer, drag, drag-on: reference canvas units
  double seconds = 0.0;         // wait, steer, drag, drag-on, key (hold); clock: the signed shift
  bool secondsGiven = false;    // key: a hold was written
  int nth = 1;                  // touch: 1 = the nearest
  std::string word;             // key name, text to type, tag, object name, scene, pref key,
                                // class of call / expect-field, ad action or kind, file
  std::string member;           // call: the operation; expect-field: the field
  std::optional<ArgValue> arg;  // call
  PrefType prefType = PrefType::Int;  // set-pref
  std::string value;            // set-pref, expect-text, expect-pref, expect-field
  bool yes = true;              // expect-active
  double number = 0.0;          // expect-fill
};

// What a line expected and what it found instead.
struct Failure {
  std::string expected;
  std::string found;
};

struct LineResult {
  std::optional<Command> command;  // neither for a blank or comment line
  std::optional<Failure> error;
};

// One line of a script (without its newline).
LineResult parseLine(std::string_view line, int lineNumber);

struct Script {
  std::string file;
  std::vector<Command> commands;
};
struct ScriptError {
  int line = 0;
  Failure failure;
};
// The whole text; the first line that does not parse is the error.
std::variant<Script, ScriptError> parseScript(std::string_view text, std::string file);

// A command written back in one canonical form ("tap @LevelSelectionScript.LevelButtonClicked(5)"),
// for tests and the log.
std::string describe(const Command& c);
std::string describe(const Target& t);

// "FILE:LINE: expected / found".
std::string formatFailure(std::string_view file, int line, const Failure& f);

}  // namespace script

// What belongs to the front end: it draws each frame and takes screenshots. A headless run
// leaves both unset (see headlessScriptHooks).
struct ScriptHooks {
  std::function<void()> presentFrame;  // after every frame the script steps
  // Writes what the player sees as a PNG; false with `error` set when it cannot.
  std::function<bool(const std::filesystem::path& png, std::string& error)> screenshot;
};
// Hooks for a run without a window: screenshots fail with a message saying what is needed.
ScriptHooks headlessScriptHooks();

class GameApp;
// Plays the app's --script (paced in real time unless --fast): `dump` to stdout, the failure to
// stderr. Returns the exit code.
int playScript(GameApp& app, ScriptHooks hooks);

class ScriptRunner {
 public:
  // `step` runs one frame of the game (GameApp::step); it returns false when the game stopped.
  ScriptRunner(Engine& engine, std::function<bool(float dt)> step, ScriptHooks hooks = {}, bool fast = true);

  // Reads and plays a script file; returns the exit code. `out` takes `dump`, `err` the failure.
  int runFile(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
  int run(const script::Script& s, std::ostream& out, std::ostream& err);
  // One command; nullopt when it held.
  std::optional<script::Failure> execute(const script::Command& c, std::ostream& out);

  bool finished() const { return quit_; }
  long framesStepped() const { return frames_; }

  static constexpr float kFrame = 1.0f / 60.0f;

 private:
  struct Resolved;
  // Runs `count` frames; fails when the game stopped before this line.
  std::optional<script::Failure> frames(long count);
  Resolved resolve(const script::Target& t);
  Component* single(std::string_view className, std::optional<script::Failure>& error);
  std::optional<script::Failure> pressable(const Resolved& r, glm::vec2& centre);
  std::optional<script::Failure> tap(const script::Command& c);
  std::optional<script::Failure> steer(const script::Command& c);
  std::optional<script::Failure> drag(const script::Command& c);
  std::optional<script::Failure> dragOn(const script::Command& c);
  std::optional<script::Failure> gesture(glm::vec2 from, glm::vec2 delta, long moveFrames, long holdFrames);
  std::optional<script::Failure> touch(const script::Command& c);
  std::optional<script::Failure> expectPref(const script::Command& c);

  Engine& engine_;
  std::function<bool(float)> step_;
  ScriptHooks hooks_;
  bool fast_;
  bool quit_ = false;         // the script's `quit`
  int gameQuitLine_ = 0;      // the line during which the game quit by itself
  long frames_ = 0;
  int line_ = 0;              // the line running now
  std::chrono::steady_clock::time_point due_{};  // the next paced frame (without --fast)
};

}  // namespace hb
