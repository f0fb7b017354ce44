// Scenario scripts: the parser. One command a line; a line that does not parse names what was
// expected and what the line had there instead.
#include "app/script_runner.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace hb::script {

namespace {

// One word of a line. The quoted flag lets later steps tell the text "5" from the number 5 and
// refuse quotes where a bare word is needed.
struct Token {
  std::string text;     // quoted tokens: the text without quotes and escapes; bare: as written
  bool quoted = false;
};

// '\n' is absent because parseScript cuts the lines at it. '\r' counts as a space, so lines ending
// in CR LF read like plain ones.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Reads a quoted text starting at `i` (on the opening quote); leaves `i` past the closing one.
std::optional<std::string> readQuoted(std::string_view s, size_t& i) {
  std::string out;
  for (size_t j = i + 1; j < s.size(); ++j) {
    char c = s[j];
    if (c == '\\' && j + 1 < s.size() && (s[j + 1] == '"' || s[j + 1] == '\\')) {
      out += s[++j];
    } else if (c == '"') {
      i = j + 1;
      return out;
    } else {
      out += c;
    }
  }
  // `i` still stands on the opening quote here, so the caller can show the text from there on.
  return std::nullopt;
}

// Splits a line into words and appends them to `out`. A blank line or one with only a comment adds
// none and is not an error.
std::optional<Failure> tokenize(std::string_view line, std::vector<Token>& out) {
  size_t i = 0;
  while (i < line.size()) {
    if (isSpace(line[i])) {
      ++i;
      continue;
    }
    // A comment starts a word, so "/Canvas/#2" stays a path.
    if (line[i] == '#') break;
    Token t;
    if (line[i] == '"') {
      auto text = readQuoted(line, i);
      if (!text) return Failure{"a closing \" on the line", fmt::format("{}", line.substr(i))};
      if (i < line.size() && !isSpace(line[i]))
        return Failure{"a space after the closing \"", fmt::format("{}", line.substr(i))};
      t.text = *text;
      t.quoted = true;
    } else {
      size_t start = i;
      while (i < line.size() && !isSpace(line[i])) {
        // A quoted part carries its spaces along, so `@Say("a b")` stays one token. readQuoted
        // only finds the end here; the raw text keeps its quotes and escapes for parseTarget to
        // read again.
        if (line[i] == '"') {
          size_t q = i;
          if (!readQuoted(line, i)) return Failure{"a closing \" on the line", fmt::format("{}", line.substr(q))};
        } else {
          ++i;
        }
      }
      t.text = std::string(line.substr(start, i - start));
    }
    out.push_back(std::move(t));
  }
  return std::nullopt;
}

// How an error names the word it found; null means the words ran out.
std::string shown(const Token* t) {
  if (!t) return "the end of the line";
  return t->quoted ? fmt::format("\"{}\"", t->text) : t->text;
}

// Takes the whole text or nothing: `1.5x` fails because from_chars stops before the x. from_chars
// accepts no leading plus, so one is removed first, and isfinite turns away the inf and nan it
// would accept.
std::optional<double> parseNumber(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+') return std::nullopt;
  double v = 0.0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Whole text or nothing, as in parseNumber. `2.0` and values beyond the range of int give nothing,
// which lets parseArg go on to try a float.
std::optional<int> parseInt(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+') return std::nullopt;
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// The casts are needed because isdigit and isalnum are undefined for a negative char.
bool isIdentifier(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// An operation's argument: "text", true/false, an integer, a number, or a bare word (a text).
ArgValue parseArg(std::string_view raw, bool quoted) {
  // Quoted comes first so "true" and "5" stay texts. Integers are tried before numbers: 3 becomes
  // an int, 3.0 and 1e3 become floats, and a word such as Apple falls through to a text.
  if (quoted) return std::string(raw);
  if (raw == "true") return true;
  if (raw == "false") return false;
  if (auto i = parseInt(raw)) return *i;
  if (auto d = parseNumber(raw)) return static_cast<float>(*d);
  return std::string(raw);
}

// "Class.member" with both parts identifiers.
bool splitMember(std::string_view s, std::string& cls, std::string& member) {
  // Splits at the first dot, so `A.b.c` fails because `b.c` is no identifier. Both outputs are
  // overwritten even when the result is false.
  size_t dot = s.find('.');
  if (dot == std::string_view::npos) return false;
  cls = std::string(s.substr(0, dot));
  member = std::string(s.substr(dot + 1));
  return isIdentifier(cls) && isIdentifier(member);
}

constexpr const char* kTargetForms = "a target (@Operation, @Class.Operation(ARG), Class.field[i] or /path)";

// The first character picks the kind: / is a path, @ a control, and anything else a field. Only a
// path may be quoted as a whole, which is how it can hold spaces.
std::optional<Target> parseTarget(const Token& t) {
  Target out;
  out.written = t.quoted ? fmt::format("\"{}\"", t.text) : t.text;
  std::string_view s = t.text;
  if (!s.empty() && s[0] == '/') {
    // A bare word keeps its quotes in the text, so `/a/"b c"` is refused; the whole path has to be
    // quoted instead.
    if (!t.quoted && s.find('"') != std::string_view::npos) return std::nullopt;
    out.kind = Target::Kind::Path;
    out.name = std::string(s);
    return out;
  }
  if (t.quoted || s.empty()) return std::nullopt;
  if (s[0] == '@') {
    out.kind = Target::Kind::Control;
    s.remove_prefix(1);
    std::string_view head = s;
    size_t paren = s.find('(');
    // The first parenthesis opens the argument and the last character must close it.
    // `@Shop.Buy(3)` gives the head `Shop.Buy` and the inner text `3`.
    if (paren != std::string_view::npos) {
      if (s.back() != ')') return std::nullopt;
      head = s.substr(0, paren);
      std::string_view inner = s.substr(paren + 1, s.size() - paren - 2);
      if (inner.empty()) {
        // `@Op()` sets an argument that is empty, while plain `@Op` leaves arg unset.
        out.arg = std::monostate{};
      } else if (inner[0] == '"') {
        size_t i = 0;
        auto text = readQuoted(inner, i);
        // The closing quote must be the last character inside the parentheses, so `("a"b)` is
        // refused.
        if (!text || i != inner.size()) return std::nullopt;
        out.arg = *text;
      } else {
        if (inner.find_first_of("()\"") != std::string_view::npos) return std::nullopt;
        out.arg = parseArg(inner, false);
      }
    }
    if (head.find('.') != std::string_view::npos) {
      if (!splitMember(head, out.className, out.name)) return std::nullopt;
    } else {
      if (!isIdentifier(head)) return std::nullopt;
      out.name = std::string(head);
    }
    return out;
  }
  out.kind = Target::Kind::Field;
  std::string_view head = s;
  // `Stable.doors[2]` gives index 2 and the head `Stable.doors`. from_chars reads no sign into an
  // unsigned type, so `[-1]` and `[+1]` both fail.
  if (size_t bracket = s.find('['); bracket != std::string_view::npos) {
    if (s.back() != ']') return std::nullopt;
    std::string_view digits = s.substr(bracket + 1, s.size() - bracket - 2);
    size_t index = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
    out.index = index;
    head = s.substr(0, bracket);
  }
  if (!splitMember(head, out.className, out.name)) return std::nullopt;
  return out;
}

// Walks the words after the command name.
class Args {
 public:
  Args(const std::vector<Token>& t, Verb verb) : tokens_(t), verb_(verb) {}

  // peek leaves the word in place and next consumes it. Both return null at the end of the line.
  const Token* peek() const { return i_ < tokens_.size() ? &tokens_[i_] : nullptr; }
  const Token* next() { return i_ < tokens_.size() ? &tokens_[i_++] : nullptr; }
  bool more() const { return i_ < tokens_.size(); }

  // Sets `error` and returns false, so parsing reads `if (!a.x(...)) return`.
  bool fail(std::string expected, const Token* at) {
    error = Failure{fmt::format("{} after {}", expected, verbName(verb_)), shown(at)};
    return false;
  }
  bool word(std::string& out, const char* what) {
    const Token* t = next();
    if (!t) return fail(what, t);
    out = t->text;
    return true;
  }
  // A quoted number is refused, so `wait "2"` is an error.
  bool number(double& out, const char* what) {
    const Token* t = next();
    auto v = t && !t->quoted ? parseNumber(t->text) : std::nullopt;
    if (!v) return fail(what, t);
    out = *v;
    return true;
  }
  // Waits and holds: an hour is longer than any scenario needs (`clock` moves days on).
  bool seconds(double& out) {
    // Fetched before number consumes the word, so that a range error can still show it.
    const Token* t = peek();
    if (!number(out, "a number of seconds")) return false;
    if (out < 0.0) return fail("a number of seconds of 0 or more", t);
    if (out > kMaxSeconds) return fail(fmt::format("a number of seconds of at most {}", kMaxSeconds), t);
    return true;
  }
  static constexpr double kMaxSeconds = 3600.0;
  bool target(Target& out) {
    const Token* t = next();
    auto parsed = t ? parseTarget(*t) : std::nullopt;
    if (!parsed) return fail(kTargetForms, t);
    out = *parsed;
    return true;
  }
  bool member(std::string& cls, std::string& mem, const char* what) {
    const Token* t = next();
    if (!t || t->quoted || !splitMember(t->text, cls, mem)) return fail(what, t);
    return true;
  }
  // Builds the list of options while comparing. When none matches, the list is complete and serves
  // as the error text, such as "int, float or string".
  bool choice(std::string& out, std::initializer_list<const char*> options) {
    const Token* t = next();
    std::string all;
    size_t k = 0;
    for (const char* o : options) {
      if (t && !t->quoted && t->text == o) {
        out = o;
        return true;
      }
      all += fmt::format("{}{}", k == 0 ? "" : k + 1 == options.size() ? " or " : ", ", o);
      ++k;
    }
    return fail(all, t);
  }
  // Catches words left over: `wait 2 3` expects "the end of the line after wait 2" and finds 3.
  bool end() {
    if (const Token* t = peek()) {
      error = Failure{fmt::format("the end of the line after {}", describeSoFar()), shown(t)};
      return false;
    }
    return true;
  }

  // Filled before a parsing method returns false; parseLine copies it into its result.
  std::optional<Failure> error;

 private:
  std::string describeSoFar() const {
    std::string s = verbName(verb_);
    // Starts at 1 because the verb's name already stands for token 0.
    for (size_t k = 1; k < i_; ++k) s += fmt::format(" {}", shown(&tokens_[k]));
    return s;
  }
  // A reference, so the tokens must outlive the Args; peek and next hand out pointers into them.
  const std::vector<Token>& tokens_;
  Verb verb_;
  size_t i_ = 1;
};

struct VerbName {
  const char* name;
  Verb verb;
};
// Read in both directions: parseLine finds the verb by name, verbName the name by verb. A new verb
// needs a row here and a case in both parseArgs and describe.
constexpr VerbName kVerbs[] = {
    {"wait", Verb::Wait}, {"tap", Verb::Tap}, {"steer", Verb::Steer}, {"drag", Verb::Drag},
    {"drag-on", Verb::DragOn},
    {"key", Verb::Key}, {"type", Verb::Type}, {"touch", Verb::Touch}, {"touch-named", Verb::TouchNamed},
    {"load-scene", Verb::LoadScene}, {"call", Verb::Call}, {"set-pref", Verb::SetPref},
    {"clock", Verb::Clock}, {"ad", Verb::Ad}, {"screenshot", Verb::Screenshot}, {"dump", Verb::Dump},
    {"expect-scene", Verb::ExpectScene}, {"expect-active", Verb::ExpectActive},
    {"expect-text", Verb::ExpectText}, {"expect-fill", Verb::ExpectFill}, {"expect-pref", Verb::ExpectPref},
    {"expect-field", Verb::ExpectField}, {"expect-ad", Verb::ExpectAd}, {"quit", Verb::Quit},
};

// "+90s", "-30m", "+24h", "+1d" (a number may have a fraction: "+1.5h").
std::optional<double> parseShift(std::string_view s) {
  // The shortest form is sign, digit and unit, such as `+5s`. For `-30m` the digits are 30 and the
  // unit 60, which gives -1800 seconds.
  if (s.size() < 3 || (s[0] != '+' && s[0] != '-')) return std::nullopt;
  double unit = 0.0;
  switch (s.back()) {
    case 's': unit = 1.0; break;
    case 'm': unit = 60.0; break;
    case 'h': unit = 3600.0; break;
    case 'd': unit = 86400.0; break;
    default: return std::nullopt;
  }
  std::string_view digits = s.substr(1, s.size() - 2);
  // parseNumber takes a sign of its own, so without this test `+-5m` would pass.
  if (digits.empty() || digits[0] == '-' || digits[0] == '+') return std::nullopt;
  auto v = parseNumber(digits);
  if (!v) return std::nullopt;
  double total = *v * unit;
  return s[0] == '-' ? -total : total;
}

// A clock shift of up to a hundred years either way, well inside the clock's range.
constexpr double kMaxShiftDays = 36500.0;

// Reads one verb's words in written order into the fields that verb uses. A false has to come with
// a.error set, otherwise parseLine would return neither command nor error, which reads as a blank
// line. Leftover words are not looked for here.
bool parseArgs(Args& a, Command& c) {
  switch (c.verb) {
    case Verb::Wait: return a.seconds(c.seconds);
    case Verb::Tap: return a.target(c.target);
    case Verb::Steer:
    case Verb::Drag:
    case Verb::DragOn: {
      double dx = 0, dy = 0;
      // The chain consumes words from left to right and stops at the first failure. Steer has no
      // target, so its first word is already DX.
      if ((c.verb != Verb::Steer && !a.target(c.target)) || !a.number(dx, "DX, a number of reference units") ||
          !a.number(dy, "DY, a number of reference units") || !a.seconds(c.seconds))
        return false;
      c.delta = {static_cast<float>(dx), static_cast<float>(dy)};
      return true;
    }
    case Verb::Key:
      if (!a.word(c.word, "a key name (\"Space\", \"Left Shift\", \"Escape\")")) return false;
      if (a.more()) {
        // Keeps `key Space 0` apart from `key Space`, where no time was written.
        c.secondsGiven = true;
        return a.seconds(c.seconds);
      }
      return true;
    case Verb::Type: return a.word(c.word, "a text in double quotes");
    case Verb::Touch:
      if (!a.word(c.word, "a tag")) return false;
      // N is optional, so peek first finds out whether it is there; without it c.nth keeps its
      // default.
      if (const Token* t = a.peek()) {
        auto n = t->quoted ? std::nullopt : parseInt(t->text);
        if (!n || *n < 1) return a.fail("N, a whole number of 1 or more", a.next());
        a.next();
        c.nth = *n;
      }
      return true;
    case Verb::TouchNamed: return a.word(c.word, "an object name");
    case Verb::LoadScene: return a.word(c.word, "a scene name in double quotes");
    case Verb::Call:
      if (!a.member(c.word, c.member, "Class.Operation")) return false;
      if (const Token* t = a.next()) c.arg = parseArg(t->text, t->quoted);
      return true;
    case Verb::SetPref: {
      std::string type;
      if (!a.word(c.word, "a key") || !a.choice(type, {"int", "float", "string"})) return false;
      // The value is checked against its type but stored as written. peek leaves the word in place
      // for the next() after the branches, which cannot be null there because each branch refuses
      // a missing word.
      const Token* t = a.peek();
      if (type == "int") {
        c.prefType = PrefType::Int;
        if (!t || t->quoted || !parseInt(t->text)) return a.fail("a whole number", a.next());
      } else if (type == "float") {
        c.prefType = PrefType::Float;
        auto v = t && !t->quoted ? parseNumber(t->text) : std::nullopt;
        // 1e39 is a finite double but too large for a float, so it is refused.
        if (!v || !std::isfinite(static_cast<float>(*v))) return a.fail("a number", a.next());
      } else {
        c.prefType = PrefType::String;
        if (!t) return a.fail("a text", t);
      }
      c.value = a.next()->text;
      return true;
    }
    case Verb::Clock: {
      const Token* t = a.next();
      auto shift = t && !t->quoted ? parseShift(t->text) : std::nullopt;
      if (!shift) return a.fail("+D or -D with D like 90s, 30m, 24h or 1d", t);
      // The limit comes to 3,153,600,000 seconds. A product that overflowed to infinity in
      // parseShift is stopped here too.
      if (std::fabs(*shift) > kMaxShiftDays * 86400.0)
        return a.fail(fmt::format("a shift of at most {}d either way", kMaxShiftDays), t);
      c.seconds = *shift;
      return true;
    }
    case Verb::Ad: return a.choice(c.word, {"finish", "close"});
    case Verb::Screenshot: return a.word(c.word, "a file name");
    // These take no words; parseLine's call to end rejects whatever follows them.
    case Verb::Dump:
    case Verb::Quit: return true;
    case Verb::ExpectScene: return a.word(c.word, "a scene name in double quotes");
    case Verb::ExpectActive: {
      std::string yes;
      if (!a.target(c.target) || !a.choice(yes, {"yes", "no"})) return false;
      c.yes = yes == "yes";
      return true;
    }
    case Verb::ExpectText: return a.target(c.target) && a.word(c.value, "a text in double quotes");
    case Verb::ExpectFill: return a.target(c.target) && a.number(c.number, "a fill amount");
    case Verb::ExpectPref: return a.word(c.word, "a key") && a.word(c.value, "a value");
    case Verb::ExpectField: return a.member(c.word, c.member, "Class.field") && a.word(c.value, "a value");
    case Verb::ExpectAd: return a.choice(c.word, {"banner", "mrec", "interstitial", "rewarded", "none"});
  }
  return false;
}

// The reverse of readQuoted: a quote or backslash inside gets a backslash in front, so reading the
// result gives the same text back.
std::string inQuotes(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A word as it could be written back: bare when it reads the same bare.
std::string word(std::string_view s) {
  // An empty word would vanish and a leading # would start a comment, so both need quotes, as do
  // words holding spaces or quotes.
  bool bare = !s.empty() && s[0] != '#' && s[0] != '"';
  for (char c : s)
    if (isSpace(c) || c == '"') bare = false;
  return bare ? std::string(s) : inQuotes(s);
}

std::string number(double v) { return fmt::format("{}", v); }

std::string argWritten(const ArgValue& v) {
  if (auto* f = std::get_if<float>(&v)) {
    std::string s = fmt::format("{}", *f);
    // 3.0f prints as `3`, which parseArg would read as an int; the added `.0` keeps it a float.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
  }
  // Quoted even when it is a single word, so the texts "5" and "true" do not come back as an int
  // or a bool.
  if (auto* s = std::get_if<std::string>(&v)) return inQuotes(*s);
  return argText(v);
}

}  // namespace

const char* verbName(Verb v) {
  for (auto& n : kVerbs)
    if (n.verb == v) return n.name;
  return "?";
}

// Goes from words to verb to arguments. The result holds a command, an error, or neither for a
// blank or comment line, which parseScript passes over.
LineResult parseLine(std::string_view line, int lineNumber) {
  LineResult r;
  std::vector<Token> tokens;
  if (auto e = tokenize(line, tokens)) {
    r.error = *e;
    return r;
  }
  if (tokens.empty()) return r;
  const Token& first = tokens[0];
  const VerbName* found = nullptr;
  // A quoted name never matches, so `"wait" 2` is reported as an unknown command.
  for (auto& n : kVerbs)
    if (!first.quoted && first.text == n.name) found = &n;
  if (!found) {
    std::string all;
    for (auto& n : kVerbs) all += fmt::format("{}{}", all.empty() ? "" : ", ", n.name);
    r.error = Failure{fmt::format("a command ({})", all), shown(&first)};
    return r;
  }
  Command c;
  c.verb = found->verb;
  c.line = lineNumber;
  Args a(tokens, c.verb);
  // end runs only after the arguments have parsed, so it cannot replace an earlier error.
  if (!parseArgs(a, c) || !a.end()) {
    r.error = a.error;
    return r;
  }
  r.command = std::move(c);
  return r;
}

// Stops at the first bad line and returns only that error, not the commands before it. Lines count
// from 1, with blank and comment lines included, so the number matches an editor's.
std::variant<Script, ScriptError> parseScript(std::string_view text, std::string file) {
  Script s;
  s.file = std::move(file);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
  int number = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    // Without a newline nl is npos: the line takes all that is left and text becomes empty, which
    // ends the loop. A newline at the very end therefore adds no extra line.
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++number;
    LineResult r = parseLine(line, number);
    if (r.error) return ScriptError{number, *r.error};
    if (r.command) s.commands.push_back(std::move(*r.command));
  }
  return s;
}

// Builds the text from the parsed parts instead of `written`, so a path that was quoted without
// need comes out bare.
std::string describe(const Target& t) {
  switch (t.kind) {
    case Target::Kind::Path: return word(t.name);
    case Target::Kind::Field:
      return t.index ? fmt::format("{}.{}[{}]", t.className, t.name, *t.index) : fmt::format("{}.{}", t.className, t.name);
    case Target::Kind::Control: {
      std::string s = t.className.empty() ? fmt::format("@{}", t.name) : fmt::format("@{}.{}", t.className, t.name);
      if (t.arg) s += fmt::format("({})", argWritten(*t.arg));
      return s;
    }
  }
  return "?";
}

// Writes a command back as a script line from its parsed fields, with defaults and units made
// plain: touch shows its number even when none was written, and `clock +1.5h` becomes 5400
// seconds.
std::string describe(const Command& c) {
  std::string v = verbName(c.verb);
  switch (c.verb) {
    case Verb::Wait: return fmt::format("{} {}", v, number(c.seconds));
    case Verb::Tap: return fmt::format("{} {}", v, describe(c.target));
    case Verb::Steer: return fmt::format("{} {} {} {}", v, number(c.delta.x), number(c.delta.y), number(c.seconds));
    case Verb::Drag:
    case Verb::DragOn:
      return fmt::format("{} {} {} {} {}", v, describe(c.target), number(c.delta.x), number(c.delta.y), number(c.seconds));
    case Verb::Key: return c.secondsGiven ? fmt::format("{} {} {}", v, word(c.word), number(c.seconds)) : fmt::format("{} {}", v, word(c.word));
    case Verb::Type:
    case Verb::LoadScene:
    case Verb::ExpectScene: return fmt::format("{} {}", v, inQuotes(c.word));
    case Verb::Touch: return fmt::format("{} {} {}", v, word(c.word), c.nth);
    case Verb::TouchNamed:
    case Verb::Screenshot:
    case Verb::Ad:
    case Verb::ExpectAd: return fmt::format("{} {}", v, word(c.word));
    case Verb::Call:
      return c.arg ? fmt::format("{} {}.{} {}", v, c.word, c.member, argWritten(*c.arg)) : fmt::format("{} {}.{}", v, c.word, c.member);
    case Verb::SetPref: {
      const char* type = c.prefType == PrefType::Int ? "int" : c.prefType == PrefType::Float ? "float" : "string";
      // parseArgs accepted int and float values only as bare words, so they go out unchanged. A
      // string may be empty or hold spaces and needs its quotes.
      return fmt::format("{} {} {} {}", v, word(c.word), type, c.prefType == PrefType::String ? inQuotes(c.value) : c.value);
    }
    // parseShift insists on a sign and a positive number prints without one, so the sign is
    // written apart from the absolute value.
    case Verb::Clock: return fmt::format("{} {}{}s", v, c.seconds < 0 ? "-" : "+", number(std::fabs(c.seconds)));
    case Verb::Dump:
    case Verb::Quit: return v;
    case Verb::ExpectActive: return fmt::format("{} {} {}", v, describe(c.target), c.yes ? "yes" : "no");
    case Verb::ExpectText: return fmt::format("{} {} {}", v, describe(c.target), inQuotes(c.value));
    case Verb::ExpectFill: return fmt::format("{} {} {}", v, describe(c.target), number(c.number));
    case Verb::ExpectPref: return fmt::format("{} {} {}", v, word(c.word), word(c.value));
    case Verb::ExpectField: return fmt::format("{} {}.{} {}", v, c.word, c.member, word(c.value));
  }
  return v;
}

// Gives for example `ride.txt:3: a number of seconds after wait / abc`, with the expected part
// before the slash and the found part after it.
std::string formatFailure(std::string_view file, int line, const Failure& f) {
  return fmt::format("{}:{}: {} / {}", file, line, f.expected, f.found);
}

}  // namespace hb::script
