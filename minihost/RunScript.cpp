/*
 * Turns the text of a run script into steps, one for each line that holds more than blanks and a
 * comment. A line loses its comment and outer blanks, is split into words, and the words are
 * checked and stored in a single step by the branch for their verb. A reason for failure is set
 * where the fault is found and gains the line number, then the file's path, on its way out. The
 * caller's steps are replaced only when the whole script has parsed.
 */
#include "minihost/RunScript.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace minihost {

namespace {

// The named keys besides letters, digits and F1..F12, in the order errors
// list them. Virtual keys and scan codes are the system's.
struct TNamedKey {
  const char* name;
  // One of the two numbers is set and the other is 0: 0x0D in the first place is the virtual key
  // of Enter, in the second the scan code of "=". A scan code names a place on the keyboard,
  // whatever the layout prints there.
  TScriptKey key;
};
// "=" and "+" are the same key, and "+" does not bring Shift with it. The first three entries must
// stay the modifiers, because ScriptKeyNames puts the letters, digits and F keys after the third.
const TNamedKey kNamedKeys[] = {
    {"Ctrl", {0x11, 0}}, {"Shift", {0x10, 0}}, {"Alt", {0x12, 0}}, {"Tab", {0x09, 0}},
    {"Esc", {0x1B, 0}}, {"Space", {0x20, 0}}, {"Enter", {0x0D, 0}}, {"~", {0, 0x29}},
    {"[", {0, 0x1A}}, {"]", {0, 0x1B}}, {"=", {0, 0x0D}}, {"+", {0, 0x0D}},
    {"-", {0, 0x0C}}, {",", {0, 0x33}}, {".", {0, 0x34}}, {"/", {0, 0x35}},
    {"Left", {0x25, 0}}, {"Right", {0x27, 0}}, {"Up", {0x26, 0}}, {"Down", {0x28, 0}},
    {"PageUp", {0x21, 0}}, {"PageDown", {0x22, 0}}, {"Home", {0x24, 0}}, {"End", {0x23, 0}},
    {"Backspace", {0x08, 0}}, {"Delete", {0x2E, 0}}, {"Insert", {0x2D, 0}}, {"NumPlus", {0x6B, 0}},
    {"NumMinus", {0x6D, 0}},
};

// Taking off "\r" as well lets scripts with Windows line ends parse, since Words would keep it as
// part of the last word.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Words of a line; a quoted run is one word without its quotes.
bool Words(const std::string& line, std::vector<std::string>& words, std::string& why) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    if (line[i] == '"') {
      size_t end = line.find('"', i + 1);
      // Here and below, the comma sets the reason and then returns false.
      if (end == std::string::npos) return why = "a quote is not closed", false;
      // An empty pair of quotes still gives a word, an empty one, so the word counts checked later
      // hold.
      words.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    // A quote inside a bare word is an ordinary character here: only one at the start of a word
    // opens a quoted run.
    size_t end = line.find_first_of(" \t", i);
    if (end == std::string::npos) end = line.size();
    words.push_back(line.substr(i, end - i));
    i = end;
  }
  return true;
}

// Every number of a script is finite and no larger than this: points are
// turned into screen coordinates and counts into loops, so 1e20 must be an
// error of the script, not an overflow of the player.
constexpr double kMostScriptNumber = 1e7;
// The longest wait (an hour) and the most steps of a drag.
constexpr int32_t kMostWait = 3600000;
constexpr int32_t kMostDragSteps = 10000;

bool Number(const std::string& word, double& out) {
  // strtod reads nothing from an empty word and stops at its end, which would pass below as 0.
  if (word.empty()) return false;
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  // The whole word must be used up, so "12px" fails; "inf" and "nan" do parse and are turned away
  // by isfinite.
  return end && *end == '\0' && std::isfinite(out) && std::fabs(out) <= kMostScriptNumber;
}

// A whole number in range; checked before the conversion, which would be
// undefined for a value outside int32_t.
bool Integer(const std::string& word, int32_t& out) {
  double d = 0;
  // "3.0" and "1e3" count as whole numbers, "2.5" does not. On failure the output is left as it
  // was.
  if (!Number(word, d) || d != std::floor(d)) return false;
  out = int32_t(d);
  return true;
}

}  // namespace

// Names in the table and the F keys must match in case, while a single letter may be either: "s"
// and "S" both give 0x53.
std::optional<TScriptKey> FindScriptKey(const std::string& name) {
  for (const TNamedKey& k : kNamedKeys)
    if (name == k.name) return k.key;
  if (name.size() == 1) {
    const char c = name[0];
    // The virtual keys of capitals and digits equal their character codes.
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return TScriptKey{uint16_t(c), 0};
    if (c >= 'a' && c <= 'z') return TScriptKey{uint16_t(c - 'a' + 'A'), 0};
  }
  // A leading zero is refused, so "F5" is a key and "F05" is not; "F" alone was taken as a letter
  // above.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
      name.find_first_not_of("0123456789", 1) == std::string::npos && name[1] != '0') {
    const int n = std::atoi(name.c_str() + 1);
    // F1 is 0x70 and the rest follow in order: F5 gives 0x74.
    if (n >= 1 && n <= 12) return TScriptKey{uint16_t(0x70 + n - 1), 0};
  }
  return std::nullopt;
}

std::string ScriptKeyNames() {
  std::string names;
  for (size_t i = 0; i < std::size(kNamedKeys); ++i) {
    names += (i ? " " : "") + std::string(kNamedKeys[i].name);
    if (i == 2) names += " A-Z 0-9 F1-F12";
  }
  return names;
}

namespace {

// The steps that may be aimed at another window with a trailing "on <id>".
bool TakesWindow(const std::string& verb) {
  return verb == "move" || verb == "click" || verb == "drag" || verb == "wheel" || verb == "screenshot";
}

// Needs at least one word, which a trimmed line that is not empty gives. The words come by value
// because the window suffix is cut off them.
bool ParseLine(std::vector<std::string> w, TScriptStep& s, std::string& why) {
  const std::string& verb = w[0];
  if (w.size() >= 3 && w[w.size() - 2] == "on") {
    if (!TakesWindow(verb)) return why = verb + " cannot be aimed at another window", false;
    if (!Integer(w.back(), s.window) || s.window <= 0)
      return why = "on takes a window id, a number above 0", false;
    // With the suffix gone the branches count only their own words: "click 10 20 on 5" leaves n at
    // 3. The verb's reference stays valid, as shrinking does not move the first word.
    w.resize(w.size() - 2);
  }
  const size_t n = w.size();
  // False when fewer than two words are left, so callers need no bounds check for the point.
  auto point = [&](size_t at, double& x, double& y) {
    return at + 1 < n && Number(w[at], x) && Number(w[at + 1], y);
  };
  // Also the check for surplus words: it accepts the end of the line or one last "right", and
  // nothing else.
  auto rightFlag = [&](size_t at) {
    if (at == n) return true;
    if (at + 1 == n && w[at] == "right") return s.right = true;
    return false;
  };
  if (verb == "wait") {
    s.kind = EScriptStep::kWait;
    if (n != 2 || !Integer(w[1], s.value) || s.value < 0 || s.value > kMostWait)
      return why = "wait takes milliseconds", false;
  } else if (verb == "move") {
    s.kind = EScriptStep::kMove;
    if (n != 3 || !point(1, s.x, s.y)) return why = "move takes a point x y", false;
  } else if (verb == "press" || verb == "release") {
    s.kind = verb == "press" ? EScriptStep::kPress : EScriptStep::kRelease;
    if (!rightFlag(1)) return why = verb + " takes nothing or \"right\"", false;
  } else if (verb == "click") {
    s.kind = EScriptStep::kClick;
    if (n < 3 || !point(1, s.x, s.y) || !rightFlag(3))
      return why = "click takes a point x y and maybe \"right\"", false;
  } else if (verb == "drag") {
    s.kind = EScriptStep::kDrag;
    if (n < 6 || !point(1, s.x, s.y) || w[3] != "to" || !point(4, s.toX, s.toY))
      return why = "drag takes x y to x y", false;
    // Moves past the optional part: in "drag 0 0 to 50 50 in 10 steps right" it goes from 6 to 9,
    // where "right" stands.
    size_t at = 6;
    if (at < n && w[at] == "in") {
      if (at + 2 >= n || !Integer(w[at + 1], s.steps) || s.steps < 1 || s.steps > kMostDragSteps ||
          w[at + 2] != "steps")
        return why = "drag ... in N steps", false;
      at += 3;
    }
    if (!rightFlag(at)) return why = "drag ends with its steps or \"right\"", false;
  } else if (verb == "key" || verb == "hold" || verb == "let-go") {
    s.kind = verb == "key" ? EScriptStep::kKey : verb == "hold" ? EScriptStep::kHold : EScriptStep::kLetGo;
    const std::string usage = verb + " takes one chord such as " + (verb == "key" ? "Ctrl+S" : "Ctrl+Alt");
    if (n != 2) return why = usage, false;
    std::string chord = w[1];
    size_t start = 0;
    // "+" alone or at the end names the plus key itself.
    while (start < chord.size()) {
      // The search starts one past the key's first character, so a plus in that place is kept as a
      // key: "Ctrl++" gives "Ctrl" and "+".
      size_t plus = chord.find('+', start + 1);
      if (plus == std::string::npos) plus = chord.size();
      s.keys.push_back(chord.substr(start, plus - start));
      start = plus + 1;
    }
    // Reached with a chord of empty quotes.
    if (s.keys.empty()) return why = usage, false;
    // The step keeps the names; the lookup here only makes an unknown key an error of the script.
    for (const std::string& k : s.keys)
      if (!FindScriptKey(k))
        return why = "no key is called \"" + k + "\"; the keys are " + ScriptKeyNames(), false;
  } else if (verb == "wheel") {
    s.kind = EScriptStep::kWheel;
    const std::string usage = "wheel takes notches (not 0) and maybe at x y";
    if ((n != 2 && n != 5) || !Integer(w[1], s.value) || s.value == 0 || s.value < -100 || s.value > 100)
      return why = usage, false;
    if (n == 5) {
      if (w[2] != "at" || !point(3, s.x, s.y)) return why = usage, false;
      // Tells a wheel at 0 0, a valid point, from one without a point.
      s.at = true;
    }
  } else if (verb == "menu") {
    s.kind = EScriptStep::kMenu;
    if (n != 2 || !Integer(w[1], s.value) || s.value <= 0 || s.value > 0xFFFF)
      return why = "menu takes a command id", false;
  } else if (verb == "answer") {
    s.kind = EScriptStep::kAnswer;
    if (n != 2) return why = "answer takes yes, no, cancel or ok", false;
    if (w[1] == "yes") s.answer = EBoxAnswer::kYes;
    else if (w[1] == "no") s.answer = EBoxAnswer::kNo;
    else if (w[1] == "cancel") s.answer = EBoxAnswer::kCancel;
    else if (w[1] == "ok") s.answer = EBoxAnswer::kOk;
    else return why = "answer takes yes, no, cancel or ok", false;
  } else if (verb == "expect" && n >= 2 && w[1] == "field") {
    s.kind = EScriptStep::kExpectField;
    const char* usage = "expect field takes a control id, a quoted text and maybe \"selected\"";
    if (n < 4 || n > 5 || !Integer(w[2], s.value) || s.value <= 0) return why = usage, false;
    // May be empty, to expect a field with no text.
    s.text = w[3];
    if (n == 5 && w[4] != "selected") return why = usage, false;
    s.selected = n == 5;
  } else if (verb == "expect") {
    s.kind = EScriptStep::kExpectBox;
    if (n != 3 || w[1] != "box") return why = "expect box takes a string id or a quoted text", false;
    // The quotes are gone by now, so a quoted whole number is taken as a string id too. A value of
    // 0 marks a step that goes by its text.
    if (!Integer(w[2], s.value)) {
      s.value = 0;
      s.text = w[2];
    }
    // Turns away an id of 0 or less and an empty text.
    if (s.value <= 0 && s.text.empty()) return why = "expect box takes a string id or a quoted text", false;
  } else if (verb == "screenshot") {
    s.kind = EScriptStep::kScreenshot;
    if (n != 2) return why = "screenshot takes a file name", false;
    s.text = w[1];
  } else if (verb == "ports") {
    s.kind = EScriptStep::kPorts;
    if (n != 2) return why = "ports takes a label", false;
    s.text = w[1];
  } else if (verb == "tablet") {
    s.kind = EScriptStep::kTablet;
    if (n != 2 || !Integer(w[1], s.value) || s.value < 0) return why = "tablet takes a pressure", false;
  } else if (verb == "send-host") {
    s.kind = EScriptStep::kSendHost;
    if (n != 2 || !Integer(w[1], s.value) || s.value < 0) return why = "send-host takes a message number", false;
  } else {
    return why = "unknown step \"" + verb + "\"", false;
  }
  return true;
}

}  // namespace

bool ParseRunScript(const std::string& text, std::vector<TScriptStep>& steps, std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int32_t line = 0;
  std::vector<TScriptStep> out;
  while (std::getline(in, raw)) {
    ++line;
    std::string body = raw;
    // A comment starts at a "#" outside quotes.
    bool quoted = false;
    // Every quote flips the state, even one inside a bare word, which Words does not treat as an
    // opening quote.
    for (size_t i = 0; i < body.size(); ++i) {
      if (body[i] == '"') quoted = !quoted;
      if (body[i] == '#' && !quoted) {
        body.resize(i);
        break;
      }
    }
    body = Trim(body);
    if (body.empty()) continue;
    std::vector<std::string> words;
    std::string why;
    TScriptStep step;
    step.line = line;
    // The line as written, less its comment and outer blanks.
    step.source = body;
    if (!Words(body, words, why) || !ParseLine(words, step, why)) {
      error = "line " + std::to_string(line) + ": " + why;
      return false;
    }
    out.push_back(std::move(step));
  }
  steps = std::move(out);
  return true;
}

bool ReadRunScript(const std::string& path, std::vector<TScriptStep>& steps, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the run script " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseRunScript(text.str(), steps, error)) {
    error = path + ", " + error;
    return false;
  }
  return true;
}

}  // namespace minihost
