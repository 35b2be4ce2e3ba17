// Run scripts as the demo and the end-to-end tests write them.
#include "minihost/RunScript.h"

#include <gtest/gtest.h>

namespace {

using minihost::EBoxAnswer;
using minihost::FindScriptKey;
using minihost::TScriptKey;
using minihost::EScriptStep;
using minihost::ParseRunScript;
using minihost::TScriptStep;

TEST(RunScript, ReadsEveryKindOfStepWithItsLineAndSkipsComments) {
  const std::string script =
      "# a stroke, then Apply\n"
      "\n"
      "wait 300\n"
      "move 40.5 30    # over the background\n"
      "press\n"
      "release right\n"
      "click 7 8 right\n"
      "drag 10 20 to 300 25 in 12 steps\n"
      "drag 1 2 to 3 4\n"
      "key Ctrl+Shift+Z\n"
      "key Ctrl++\n"
      "menu 32852\n"
      "answer cancel\n"
      "expect box 25\n"
      "expect box \"could not # save\"\n"
      "screenshot after-stroke.png\n"
      "send-host 1547\n"
      "hold Ctrl\n"
      "let-go Ctrl\n"
      "ports after-stroke\n";
  std::vector<TScriptStep> s;
  std::string error;
  ASSERT_TRUE(ParseRunScript(script, s, error)) << error;
  // Twenty lines, of which the comment and the blank one give no step.
  ASSERT_EQ(s.size(), 18u);
  // Skipped lines still count, so a step's number is its place in the script text and not its
  // index in the result.
  EXPECT_EQ(s.back().line, 20);
}

// Each line gives one step, so s[i] below belongs to line i + 1.
TEST(RunScript, StepsCarryTheirValues) {
  const std::string script =
      "wait 300\n"
      "move 40.5 30 # comment\n"
      "release right\n"
      "click 7 8\n"
      "drag 10 20 to 300 25 in 12 steps\n"
      "drag 1 2 to 3 4 right\n"
      "key Ctrl+Shift+Z\n"
      "key Ctrl++\n"
      "menu 32852\n"
      "answer cancel\n"
      "expect box 25\n"
      "expect box \"could not # save\"\n"
      "screenshot after.png\n"
      "send-host 1547\n"
      "hold Ctrl+Alt\n"
      "let-go Alt\n"
      "ports \"fill done\"\n"
      "tablet 512\n";
  std::vector<TScriptStep> s;
  std::string error;
  ASSERT_TRUE(ParseRunScript(script, s, error)) << error;
  ASSERT_EQ(s.size(), 18u);
  EXPECT_EQ(s[0].kind, EScriptStep::kWait);
  EXPECT_EQ(s[0].value, 300);
  EXPECT_EQ(s[1].kind, EScriptStep::kMove);
  // A point may have a fraction. 40.5 is exact in binary, so comparing for equality is sound.
  EXPECT_EQ(s[1].x, 40.5);
  EXPECT_EQ(s[1].y, 30);
  EXPECT_EQ(s[1].line, 2);
  // The kept source has lost its comment and the blank before it, but not its own words.
  EXPECT_EQ(s[1].source, "move 40.5 30");
  EXPECT_EQ(s[2].kind, EScriptStep::kRelease);
  EXPECT_TRUE(s[2].right);
  // Without the word "right" a pointer step means the left button.
  EXPECT_FALSE(s[3].right);
  EXPECT_EQ(s[4].kind, EScriptStep::kDrag);
  EXPECT_EQ(s[4].toX, 300);
  EXPECT_EQ(s[4].toY, 25);
  EXPECT_EQ(s[4].steps, 12);
  // A drag that gives no count gets 10 steps.
  EXPECT_EQ(s[5].steps, 10);
  EXPECT_TRUE(s[5].right);
  EXPECT_EQ(s[6].keys, (std::vector<std::string>{"Ctrl", "Shift", "Z"}));
  // The first plus joins the chord and the second is the key itself, so splitting at every plus
  // would lose it.
  EXPECT_EQ(s[7].keys, (std::vector<std::string>{"Ctrl", "+"}));
  EXPECT_EQ(s[8].value, 32852);
  EXPECT_EQ(s[9].answer, EBoxAnswer::kCancel);
  EXPECT_EQ(s[10].value, 25);
  // "expect box" takes a number or a text. With a text the value stays 0, which tells the two
  // forms apart.
  EXPECT_EQ(s[11].value, 0);
  // Inside quotes a # is part of the text and starts no comment.
  EXPECT_EQ(s[11].text, "could not # save");
  EXPECT_EQ(s[12].text, "after.png");
  EXPECT_EQ(s[13].kind, EScriptStep::kSendHost);
  EXPECT_EQ(s[13].value, 1547);
  EXPECT_EQ(s[14].kind, EScriptStep::kHold);
  EXPECT_EQ(s[14].keys, (std::vector<std::string>{"Ctrl", "Alt"}));
  EXPECT_EQ(s[15].kind, EScriptStep::kLetGo);
  EXPECT_EQ(s[15].keys, (std::vector<std::string>{"Alt"}));
  EXPECT_EQ(s[16].kind, EScriptStep::kPorts);
  // Quotes let a label hold a blank; the quotes themselves are not kept.
  EXPECT_EQ(s[16].text, "fill done");
  EXPECT_EQ(s[17].kind, EScriptStep::kTablet);
  EXPECT_EQ(s[17].value, 512);
}

// Numbers are checked before any conversion: a value past int32_t or not
// finite is an error of the line, never undefined behaviour.
TEST(RunScript, NumbersOutOfRangeAreErrorsOfTheirLine) {
  // Some values sit just past a limit: 3600001 and 10001 are one above the largest wait and step
  // count, and 2147483648 is one above the largest int32_t. The nan rows matter because nan
  // compares false with everything, so a test written as "too low or too high" would let it
  // through.
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"wait 1e20\n", "line 1: wait takes milliseconds"},
      {"wait 2147483648\n", "line 1: wait takes milliseconds"},
      {"wait 3600001\n", "line 1: wait takes milliseconds"},
      {"wait nan\n", "line 1: wait takes milliseconds"},
      {"wait inf\n", "line 1: wait takes milliseconds"},
      {"wait 2.5\n", "line 1: wait takes milliseconds"},
      {"move 1e300 4\n", "line 1: move takes a point x y"},
      {"move 3 -inf\n", "line 1: move takes a point x y"},
      {"click nan 4\n", "line 1: click takes a point x y and maybe \"right\""},
      {"drag 1 2 to 1e30 4\n", "line 1: drag takes x y to x y"},
      {"drag 1 2 to 3 4 in 1e12 steps\n", "line 1: drag ... in N steps"},
      {"drag 1 2 to 3 4 in 10001 steps\n", "line 1: drag ... in N steps"},
      {"menu -1e19\n", "line 1: menu takes a command id"},
      {"send-host 1e10\n", "line 1: send-host takes a message number"},
  };
  for (const auto& c : cases) {
    std::vector<TScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ParseRunScript(c.script, steps, error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
  std::vector<TScriptStep> steps;
  std::string error;
  // The other side of the same limits: the longest wait, the largest step count and far points of
  // either sign must still be read, so tightening a check by one fails here.
  ASSERT_TRUE(ParseRunScript("wait 3600000\nmove -9999999 1e7\ndrag 0 0 to 5 5 in 10000 steps\n", steps, error))
      << error;
  EXPECT_EQ(steps[0].value, 3600000);
  EXPECT_EQ(steps[1].x, -9999999.0);
  EXPECT_EQ(steps[2].steps, 10000);
}

TEST(RunScript, ExpectFieldNamesAControlItsTextAndWhetherItIsSelected) {
  std::vector<TScriptStep> s;
  std::string error;
  // An empty quoted text is a real expectation, that the control is empty. Leaving the text out is
  // an error, as the table in the next test shows.
  ASSERT_TRUE(ParseRunScript("expect field 1919 \"200\" selected\nexpect field 1908 \"\"\n", s, error))
      << error;
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].kind, EScriptStep::kExpectField);
  EXPECT_EQ(s[0].value, 1919);
  EXPECT_EQ(s[0].text, "200");
  EXPECT_TRUE(s[0].selected);
  EXPECT_EQ(s[1].text, "");
  EXPECT_FALSE(s[1].selected);
}

TEST(RunScript, NamesTheFirstLineItCannotReadAndGivesNoSteps) {
  // In the first row a good line comes before the bad one, so a parser that hands over steps as it
  // goes would be noticed. "drag 1 2 to 3 4 in 5" lacks its closing word, and 70000 does not fit
  // the 16 bits Windows gives a command id. In "click 1 2 on" no id follows, so the error is
  // click's own and not that of "on".
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"wait 1\nfly 3 4\n", "line 2: unknown step \"fly\""},
      {"move 3\n", "line 1: move takes a point x y"},
      {"move 3 four\n", "line 1: move takes a point x y"},
      {"wait -5\n", "line 1: wait takes milliseconds"},
      {"drag 1 2 3 4\n", "line 1: drag takes x y to x y"},
      {"drag 1 2 to 3 4 in 0 steps\n", "line 1: drag ... in N steps"},
      {"drag 1 2 to 3 4 in 5\n", "line 1: drag ... in N steps"},
      {"click 1 2 left\n", "line 1: click takes a point x y and maybe \"right\""},
      {"menu 70000\n", "line 1: menu takes a command id"},
      {"answer maybe\n", "line 1: answer takes yes, no, cancel or ok"},
      {"expect box \"open\n", "line 1: a quote is not closed"},
      {"expect nothing 3\n", "line 1: expect box takes a string id or a quoted text"},
      {"screenshot two words.png\n", "line 1: screenshot takes a file name"},
      {"hold\n", "line 1: hold takes one chord such as Ctrl+Alt"},
      {"let-go Ctrl Alt\n", "line 1: let-go takes one chord such as Ctrl+Alt"},
      {"ports\n", "line 1: ports takes a label"},
      {"wheel\n", "line 1: wheel takes notches (not 0) and maybe at x y"},
      {"wheel 0\n", "line 1: wheel takes notches (not 0) and maybe at x y"},
      {"wheel 1.5\n", "line 1: wheel takes notches (not 0) and maybe at x y"},
      {"wheel 2 at 3\n", "line 1: wheel takes notches (not 0) and maybe at x y"},
      {"wheel 2 over 3 4\n", "line 1: wheel takes notches (not 0) and maybe at x y"},
      {"press on 1963\n", "line 1: press cannot be aimed at another window"},
      {"key X on 1963\n", "line 1: key cannot be aimed at another window"},
      {"click 1 2 on toolbox\n", "line 1: on takes a window id, a number above 0"},
      {"click 1 2 on 0\n", "line 1: on takes a window id, a number above 0"},
      {"click 1 2 on\n", "line 1: click takes a point x y and maybe \"right\""},
      {"tablet -1\n", "line 1: tablet takes a pressure"},
      {"expect field 1919\n",
       "line 1: expect field takes a control id, a quoted text and maybe \"selected\""},
      {"expect field 1919 \"2\" chosen\n",
       "line 1: expect field takes a control id, a quoted text and maybe \"selected\""},
  };
  for (const auto& c : cases) {
    // Starts with one step already in it: clearing the vector on failure would leave 0 and adding
    // the steps read so far could leave 2, while an untouched one still has 1.
    std::vector<TScriptStep> steps(1);
    std::string error;
    EXPECT_FALSE(ParseRunScript(c.script, steps, error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
    EXPECT_EQ(steps.size(), 1u) << "the caller's steps stay as they were";
  }
}

// Every key the plug-in binds, by the name a script gives it: a virtual key
// of its own, or the key at a scan code that the layout names at run time.
TEST(RunScript, KeyNamesGiveTheirKeysAndAnUnknownNameTheLineAndTheAcceptedNames) {
  // The first number is the virtual key and the second the scan code; just one of them is set in
  // each row. "=" and "+" share scan code 0x0D because they are one physical key. Letters use the
  // capital's code in either case, so "z" gives 'Z'.
  const struct {
    const char* name;
    TScriptKey key;
  } cases[] = {
      {"Ctrl", {0x11, 0}},      {"Shift", {0x10, 0}},     {"Alt", {0x12, 0}},
      {"Tab", {0x09, 0}},       {"Esc", {0x1B, 0}},       {"Space", {0x20, 0}},
      {"Enter", {0x0D, 0}},     {"A", {'A', 0}},          {"z", {'Z', 0}},
      {"0", {'0', 0}},          {"9", {'9', 0}},          {"F1", {0x70, 0}},
      {"F12", {0x7B, 0}},       {"~", {0, 0x29}},         {"[", {0, 0x1A}},
      {"]", {0, 0x1B}},         {"=", {0, 0x0D}},         {"+", {0, 0x0D}},
      {"-", {0, 0x0C}},         {",", {0, 0x33}},         {".", {0, 0x34}},
      {"/", {0, 0x35}},         {"Left", {0x25, 0}},      {"Right", {0x27, 0}},
      {"Up", {0x26, 0}},        {"Down", {0x28, 0}},      {"PageUp", {0x21, 0}},
      {"PageDown", {0x22, 0}},  {"Home", {0x24, 0}},      {"End", {0x23, 0}},
      {"Backspace", {0x08, 0}}, {"Delete", {0x2E, 0}},    {"Insert", {0x2D, 0}},
      {"NumPlus", {0x6B, 0}},   {"NumMinus", {0x6D, 0}},
  };
  for (const auto& c : cases) {
    std::vector<TScriptStep> s;
    std::string error;
    // Tries each name both at the end of a chord and alone. For "+" this makes "Ctrl++" and a bare
    // "+", the two places where the key could be mistaken for the joining sign.
    ASSERT_TRUE(ParseRunScript(std::string("key Ctrl+") + c.name + "\nhold " + c.name + "\n", s, error))
        << c.name << ": " << error;
    ASSERT_EQ(s.size(), 2u);
    // The step keeps the name as the script spells it, "z" included; FindScriptKey turns it into a
    // key.
    EXPECT_EQ(s[0].keys, (std::vector<std::string>{"Ctrl", c.name}));
    EXPECT_EQ(FindScriptKey(c.name), c.key) << c.name;
  }
  // F0 and F13 lie just outside the range, F01 has a leading zero, and "ctrl" shows that modifier
  // names depend on case although single letters do not.
  for (const char* unknown : {"F0", "F13", "F01", "PgDn", "ctrl", "AB", ";", ""})
    EXPECT_FALSE(FindScriptKey(unknown)) << unknown;

  // Compared word for word with the parser's message, so a key added or renamed there must be
  // changed here too, in the same order.
  const std::string names =
      "Ctrl Shift Alt A-Z 0-9 F1-F12 Tab Esc Space Enter ~ [ ] = + - , . / Left Right Up Down "
      "PageUp PageDown Home End Backspace Delete Insert NumPlus NumMinus";
  // All three steps that take keys check names while parsing, before anything runs. In a chord the
  // message names only the part it does not know: "Ctrl+PgDn" gives "PgDn".
  for (const char* script : {"wait 1\nkey Ctrl+PgDn\n", "wait 1\nhold PgDn\n", "wait 1\nlet-go Ctrl+PgDn\n"}) {
    std::vector<TScriptStep> s;
    std::string error;
    EXPECT_FALSE(ParseRunScript(script, s, error));
    EXPECT_EQ(error, "line 2: no key is called \"PgDn\"; the keys are " + names) << script;
  }
}

TEST(RunScript, WheelTakesNotchesAndMaybeADocumentPoint) {
  std::vector<TScriptStep> s;
  std::string error;
  ASSERT_TRUE(ParseRunScript("wheel -2\nwheel 3 at 40.5 30\n", s, error)) << error;
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].kind, EScriptStep::kWheel);
  EXPECT_EQ(s[0].value, -2);
  // The flag tells whether a point was given. Without it x and y mean nothing, since 0 0 is itself
  // a valid point.
  EXPECT_FALSE(s[0].at);
  EXPECT_EQ(s[1].value, 3);
  EXPECT_TRUE(s[1].at);
  EXPECT_EQ(s[1].x, 40.5);
  EXPECT_EQ(s[1].y, 30);
}

// The window form: the same steps aimed at another window of the run by its
// id, whatever else the step carries; without it a step aims at the work view.
TEST(RunScript, PointerStepsAndScreenshotsTakeAWindowAfterOn) {
  std::vector<TScriptStep> s;
  std::string error;
  // The window comes last, after every other option of the step: "right", "in 5 steps" or "at 7
  // 8". The parser has to take it off the end before it judges the rest.
  ASSERT_TRUE(ParseRunScript("move 5 6 on 1963\n"
                             "click 16 140 right on 1963\n"
                             "drag 1 2 to 3 4 in 5 steps on 1960\n"
                             "wheel -1 at 7 8 on 1940\n"
                             "screenshot toolbox.png on 1963\n"
                             "screenshot on\n"
                             "click 40 60\n",
                             s, error))
      << error;
  ASSERT_EQ(s.size(), 7u);
  // 0 stands for the work view. A script cannot write "on 0", so the value is never mistaken for a
  // window that was asked for.
  const int32_t windows[] = {1963, 1963, 1960, 1940, 1963, 0, 0};
  for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i].window, windows[i]) << s[i].source;
  EXPECT_EQ(s[0].x, 5);
  EXPECT_EQ(s[0].y, 6);
  EXPECT_TRUE(s[1].right);
  EXPECT_EQ(s[2].steps, 5);
  EXPECT_EQ(s[2].toY, 4);
  EXPECT_TRUE(s[3].at);
  EXPECT_EQ(s[3].x, 7);
  EXPECT_EQ(s[4].text, "toolbox.png");
  // The first word after "screenshot" is the file name even when it reads "on"; with no id behind
  // it, no window is taken from it.
  EXPECT_EQ(s[5].text, "on") << "a file may be called so";
}

}  // namespace
