// Scenario scripts: what every line parses to, and what a line that does not parse reports.
#include "app/script_runner.h"

#include <gtest/gtest.h>

namespace hb::script {
namespace {

// Table-driven tests that feed script text to the parser and compare the result with plain
// strings. A single line goes through parseLine, which gives a command, an error, or neither for a
// line with nothing to run. Accepted lines are turned back into text with describe() and parsed
// again, so parser and printer are checked against each other. Rejected lines are checked for both
// halves of the error, and the last test runs whole scripts through parseScript to cover line
// numbering and stopping.
struct Parsed {
  const char* line;
  // Differs from the line where parsing normalises: a comment or extra blanks go, a default is
  // filled in (touch Finish gains 1), a plain sign is dropped (+20 becomes 20), and clock shifts
  // become seconds with their sign kept (+24h is 24 * 3600, so +86400s).
  const char* canonical;  // describe() of the command
};

// The rows include accepted limits: wait 3600 is the longest wait, and clock -36500d gives 36500 *
// 86400 = 3153600000 seconds, which is more than a signed 32-bit integer can hold.
TEST(ScriptParser, EveryCommandParsesToItsCanonicalForm) {
  const Parsed cases[] = {
      {"wait 8", "wait 8"},
      {"wait 0.5   # half a second", "wait 0.5"},
      {"  wait\t7.9", "wait 7.9"},
      {"tap @PlaceholderMenuScript.PlayLevel(5)", "tap @PlaceholderMenuScript.PlayLevel(5)"},
      {"tap @LevelButtonClicked(5)", "tap @LevelButtonClicked(5)"},
      {"tap @GameplayHandlerScript.NextBtnClicked", "tap @GameplayHandlerScript.NextBtnClicked"},
      {"tap @Reset()", "tap @Reset()"},
      {"tap @SetVolume(0.5)", "tap @SetVolume(0.5)"},
      {"tap @SetVolume(2.0)", "tap @SetVolume(2.0)"},  // a number, not the integer 2
      {"tap @Object.SetActive(false)", "tap @Object.SetActive(false)"},
      {"tap @Load(\"Horse Scene\")", "tap @Load(\"Horse Scene\")"},
      {"tap @Load(MainMenu)", "tap @Load(\"MainMenu\")"},
      {"tap GameplayHandlerScript.CompleteDialog", "tap GameplayHandlerScript.CompleteDialog"},
      {"tap MainMenuScript.Levels[12]", "tap MainMenuScript.Levels[12]"},
      {"tap /Canvas/#2/Button", "tap /Canvas/#2/Button"},  // "#N" inside a path is no comment
      {"tap \"/Main Camera/Ui\"", "tap \"/Main Camera/Ui\""},
      {"steer 0 300 2", "steer 0 300 2"},
      {"steer -150.5 +20 0", "steer -150.5 20 0"},
      {"drag /Canvas/Slider 200 0 0.5", "drag /Canvas/Slider 200 0 0.5"},
      {"drag-on HorseCuddling.Handler2 +300 0 2", "drag-on HorseCuddling.Handler2 300 0 2"},
      {"key Space", "key Space"},
      {"key \"Left Shift\" 1.5", "key \"Left Shift\" 1.5"},
      {"type \"Star \\\"the\\\" horse\"", "type \"Star \\\"the\\\" horse\""},
      {"type \"# not a comment\"", "type \"# not a comment\""},
      {"type \"a\\\\b\"", "type \"a\\\\b\""},
      {"touch Finish", "touch Finish 1"},
      {"touch Coin 3", "touch Coin 3"},
      {"touch-named 1", "touch-named 1"},
      {"load-scene \"Horse Scene\"", "load-scene \"Horse Scene\""},
      {"call GameplayHandlerScript.NextBtnClicked", "call GameplayHandlerScript.NextBtnClicked"},
      {"call MainMenuScript.AddCash 500", "call MainMenuScript.AddCash 500"},
      {"call MainMenuScript.SetName \"Silver Star\"", "call MainMenuScript.SetName \"Silver Star\""},
      {"set-pref totalLevels int 5", "set-pref totalLevels int 5"},
      {"set-pref HealthGameplay float 97.5", "set-pref HealthGameplay float 97.5"},
      {"set-pref HorseName string \"Silver Star\"", "set-pref HorseName string \"Silver Star\""},
      {"clock +24h", "clock +86400s"},
      {"clock -90s", "clock -90s"},
      {"clock +30m", "clock +1800s"},
      {"clock +1d", "clock +86400s"},
      {"clock -36500d", "clock -3153600000s"},
      {"wait 3600", "wait 3600"},
      {"ad finish", "ad finish"},
      {"ad close", "ad close"},
      {"screenshot menu.png", "screenshot menu.png"},
      {"dump", "dump"},
      {"expect-scene \"MainMenu\"", "expect-scene \"MainMenu\""},
      {"expect-active GameplayHandlerScript.CompleteDialog yes", "expect-active GameplayHandlerScript.CompleteDialog yes"},
      {"expect-active @NextBtnClicked no", "expect-active @NextBtnClicked no"},
      {"expect-text MainMenuScript.CashText \"500\"", "expect-text MainMenuScript.CashText \"500\""},
      {"expect-text /Canvas/Label \"\"", "expect-text /Canvas/Label \"\""},
      {"expect-fill /Canvas/Bar/Fill 0.25", "expect-fill /Canvas/Bar/Fill 0.25"},
      {"expect-pref CurrentLevel 5", "expect-pref CurrentLevel 5"},
      {"expect-pref HorseName \"Silver Star\"", "expect-pref HorseName \"Silver Star\""},
      {"expect-field GameplayHandlerScript.LevelNo 5", "expect-field GameplayHandlerScript.LevelNo 5"},
      {"expect-ad none", "expect-ad none"},
      {"quit", "quit"},
  };
  // An ASSERT leaves the whole test, so the rows after a failing one are not tried; a failing
  // EXPECT lets the loop go on.
  for (const Parsed& p : cases) {
    // The line number is passed in by the caller; 7 is arbitrary, but unlike 0 or 1 it would not
    // match by accident.
    LineResult r = parseLine(p.line, 7);
    // The message reads through r.error, which is fine because gtest evaluates the streamed part
    // only when the assertion fails, and then there is an error to read.
    ASSERT_FALSE(r.error) << p.line << ": " << r.error->expected << " / " << r.error->found;
    // Having no error is not enough: a line taken for blank has no command either, and the
    // dereference below needs one.
    ASSERT_TRUE(r.command) << p.line;
    EXPECT_EQ(describe(*r.command), p.canonical) << p.line;
    EXPECT_EQ(r.command->line, 7);
    // The canonical form reads back as the same command.
    LineResult again = parseLine(describe(*r.command), 7);
    ASSERT_TRUE(again.command) << describe(*r.command);
    // The canonical form must be a fixed point: clock +24h prints as clock +86400s, and parsing
    // that prints clock +86400s again.
    EXPECT_EQ(describe(*again.command), p.canonical);
  }
}

TEST(ScriptParser, BlankAndCommentLinesAreNoCommand) {
  // The lone carriage return is what remains of an empty line when a script with Windows line ends
  // is split at the newline.
  for (const char* line : {"", "   ", "\t", "# a comment", "   # wait 3", "\r"}) {
    LineResult r = parseLine(line, 1);
    // Both must be empty: a command would run something for a blank line, and an error would
    // reject a script for its comments.
    EXPECT_FALSE(r.command) << line;
    EXPECT_FALSE(r.error) << line;
  }
}

TEST(ScriptParser, TargetsAndArgumentsKeepTheirKinds) {
  // Returns a copy of the target, so it outlives the temporary parse result. The command is
  // dereferenced unchecked, so pass only lines that parse.
  auto target = [](const char* line) { return parseLine(line, 1).command->target; };
  Target a = target("tap @Shop.Buy(3)");
  EXPECT_EQ(a.kind, Target::Kind::Control);
  EXPECT_EQ(a.className, "Shop");
  EXPECT_EQ(a.name, "Buy");
  ASSERT_TRUE(a.arg);
  // std::get throws when the variant holds another type, so this checks that 3 was read as an
  // integer as well as its value.
  EXPECT_EQ(std::get<int>(*a.arg), 3);
  Target b = target("tap @Buy");
  EXPECT_TRUE(b.className.empty());
  EXPECT_FALSE(b.arg);  // any argument
  Target c = target("tap @Buy()");
  ASSERT_TRUE(c.arg);
  // Empty parentheses still set the argument, to monostate, which keeps @Buy() distinct from the
  // bare @Buy above.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(*c.arg));  // only a binding without one
  Target d = target("tap Shop.Items[2]");
  EXPECT_EQ(d.kind, Target::Kind::Field);
  EXPECT_EQ(d.index, 2u);
  Target e = target("tap \"/Main Camera\"");
  EXPECT_EQ(e.kind, Target::Kind::Path);
  // The quotes only let the path contain a space; they are not part of the name.
  EXPECT_EQ(e.name, "/Main Camera");

  Command call = *parseLine("call Shop.Rename \"7\"", 1).command;
  EXPECT_EQ(std::get<std::string>(*call.arg), "7");  // quoted stays a text
  Command num = *parseLine("call Shop.Scale 1.5", 1).command;
  EXPECT_FLOAT_EQ(std::get<float>(*num.arg), 1.5f);
  Command flag = *parseLine("call Shop.Mute true", 1).command;
  EXPECT_TRUE(std::get<bool>(*flag.arg));
}

struct Broken {
  const char* line;
  // Matched as a substring, so a row can name just the telling words and survive changes to the
  // rest of the message.
  const char* expected;  // a part of what the error says was expected
  // Compared whole: the offending word as typed, with any quotes, or "the end of the line" when
  // nothing was left.
  const char* found;     // what it says was there
};

TEST(ScriptParser, ALineThatDoesNotParseSaysWhatWasExpectedAndWhatWasThere) {
  const Broken cases[] = {
      {"fly 3", "a command (wait, tap,", "fly"},
      {"\"wait\" 1", "a command", "\"wait\""},
      {"Wait 1", "a command", "Wait"},
      {"wait", "a number of seconds after wait", "the end of the line"},
      {"wait soon", "a number of seconds after wait", "soon"},
      {"wait -1", "0 or more", "-1"},
      {"wait nan", "a number of seconds", "nan"},
      {"wait inf", "a number of seconds", "inf"},
      {"wait 1s", "a number of seconds", "1s"},
      {"wait 1 2", "the end of the line after wait 1", "2"},
      {"tap", "a target", "the end of the line"},
      {"tap Button", "a target", "Button"},
      {"tap \"Canvas\"", "a target", "\"Canvas\""},
      {"tap @Play Level", "the end of the line after tap @Play", "Level"},
      {"tap @PlayLevel(5", "a target", "@PlayLevel(5"},
      {"tap @PlayLevel(5))", "a target", "@PlayLevel(5))"},
      {"tap @A.B.C", "a target", "@A.B.C"},
      {"tap @5Level", "a target", "@5Level"},
      {"tap Handler.Items[x]", "a target", "Handler.Items[x]"},
      {"tap Handler.Items[-1]", "a target", "Handler.Items[-1]"},
      {"tap @Load(\"Horse Scene)", "a closing \"", "\"Horse Scene)"},
      {"steer 0 300", "a number of seconds after steer", "the end of the line"},
      {"steer up 300 1", "DX", "up"},
      {"drag /Canvas/A 10 x 1", "DY", "x"},
      {"drag-on /WhistleHorse 10 0", "a number of seconds after drag-on", "the end of the line"},
      {"key", "a key name", "the end of the line"},
      {"key Space -1", "0 or more", "-1"},
      {"type \"unterminated", "a closing \"", "\"unterminated"},
      {"type \"a\"b", "a space after the closing \"", "b"},
      {"touch", "a tag", "the end of the line"},
      {"touch Coin 0", "1 or more", "0"},
      {"touch Coin two", "1 or more", "two"},
      {"call Handler", "Class.Operation", "Handler"},
      {"call Handler.Next 1 2", "the end of the line", "2"},
      {"set-pref Cash int", "a whole number", "the end of the line"},
      {"set-pref Cash int 5.5", "a whole number", "5.5"},
      {"set-pref Cash int 99999999999", "a whole number", "99999999999"},
      {"set-pref Cash int \"5\"", "a whole number", "\"5\""},
      {"set-pref Cash double 5", "int, float or string", "double"},
      {"set-pref Health float lots", "a number", "lots"},
      {"set-pref Health float 1e300", "a number", "1e300"},  // past a float
      {"set-pref Name string", "a text", "the end of the line"},
      {"clock 24h", "+D or -D", "24h"},
      {"clock +24y", "+D or -D", "+24y"},
      {"clock +h", "+D or -D", "+h"},
      {"clock +-5s", "+D or -D", "+-5s"},
      // bounded where they are read: the clock and the frame count cannot overflow
      {"clock +1e12s", "a shift of at most 36500d either way", "+1e12s"},
      {"clock -36501d", "a shift of at most 36500d either way", "-36501d"},
      {"clock +1e400s", "+D or -D", "+1e400s"},
      {"wait 1.6e17", "a number of seconds of at most 3600 after wait", "1.6e17"},
      {"wait 3600.5", "at most 3600", "3600.5"},
      {"key Space 1e300", "at most 3600", "1e300"},
      {"steer 0 300 1e20", "at most 3600", "1e20"},
      {"ad skip", "finish or close", "skip"},
      {"dump now", "the end of the line after dump", "now"},
      {"expect-active /A maybe", "yes or no", "maybe"},
      {"expect-fill /A full", "a fill amount", "full"},
      {"expect-pref Cash", "a value", "the end of the line"},
      {"expect-field Handler 5", "Class.field", "Handler"},
      {"expect-ad popup", "banner, mrec, interstitial, rewarded or none", "popup"},
      {"quit now", "the end of the line after quit", "now"},
  };
  for (const Broken& b : cases) {
    LineResult r = parseLine(b.line, 3);
    // A rejected line must not also yield a half-read command.
    EXPECT_FALSE(r.command) << b.line;
    ASSERT_TRUE(r.error) << b.line;
    EXPECT_NE(r.error->expected.find(b.expected), std::string::npos) << b.line << " -> " << r.error->expected;
    EXPECT_EQ(r.error->found, b.found) << b.line;
  }
}

TEST(ScriptParser, AScriptKeepsItsLineNumbersAndStopsAtTheFirstBadLine) {
  // The script opens with a UTF-8 byte order mark and mixes both line ends. The last hex escape
  // stops at the w; a first letter from a to f would be swallowed into it.
  auto parsed = parseScript("\xEF\xBB\xBFwait 1\r\n\r\n# boot\nexpect-scene \"MainMenu\"\r\n  quit", "boot.hbs");
  auto* s = std::get_if<Script>(&parsed);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->file, "boot.hbs");
  ASSERT_EQ(s->commands.size(), 3u);
  EXPECT_EQ(s->commands[0].line, 1);
  EXPECT_EQ(describe(s->commands[1]), "expect-scene \"MainMenu\"");  // no \r in the text
  EXPECT_EQ(s->commands[1].line, 4);
  // The last line counts without a newline after it, and its indent is ignored.
  EXPECT_EQ(s->commands[2].line, 5);

  auto broken = parseScript("wait 1\nwait 2\nwiat 3\nfly\n", "x.hbs");
  auto* e = std::get_if<ScriptError>(&broken);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->line, 3);
  // rfind from position 0 can match only at the start, so this tests the prefix: file, line, then
  // what was expected.
  EXPECT_EQ(formatFailure("x.hbs", e->line, e->failure).rfind("x.hbs:3: a command (", 0), 0u);
  EXPECT_EQ(e->failure.found, "wiat");
}

}  // namespace
}  // namespace hb::script
