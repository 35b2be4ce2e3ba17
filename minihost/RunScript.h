// Run scripts: short text files of what a user does in the work window, one
// step a line, for the end-to-end tests and the demo. Points are document
// pixels, x (column) before y (row); the host turns them into screen points
// through the view that shows the document. "#" starts a comment.
//
//   wait 300                         let the window settle (milliseconds)
//   move 40 30                       the pointer to a document point
//   press / release [right]          a mouse button at the pointer
//   click 40 30 [right]
//   drag 10 20 to 300 20 [in 12 steps]   press, move in steps, release
//   key Ctrl+S                       a chord, keys joined by "+": Ctrl, Shift,
//                                    Alt, letters, digits, F1..F12, Tab, Esc,
//                                    Space, Enter, ~ (the key left of 1),
//                                    [ ] = + - , . / (the keys of a US
//                                    keyboard's places, on any layout), Left,
//                                    Right, Up, Down, PageUp, PageDown, Home,
//                                    End, Backspace, Delete, Insert, NumPlus,
//                                    NumMinus (the keypad's + and -)
//   wheel -2 [at 40 30]              the wheel turned by notches (negative:
//                                    towards the user), over the pointer or
//                                    a document point; held keys apply
//   menu 32852                       a menu command to the work window
//   answer yes|no|cancel|ok          the button for the next message box
//   expect box 25                    waits for a box with string 25's text,
//   expect box "part of the text"    or with this text in it
//   expect field 1919 "200" [selected]   waits for the control of the open
//                                    dialog to show the text (all of it
//                                    selected)
//   screenshot after.png             the work window as a PNG file
//   send-host 17                     a message to the host's main window
//   tablet 1023                      a pen packet of this raw pressure (0 is
//                                    the pen lifted) through the tablet
//                                    stand-in, when it is the tablet library;
//                                    noted whether the open context took it
//   hold Ctrl+Alt / let-go Ctrl+Alt  keys held down over the steps between
//                                    (the run lets go of any still held)
//   ... on 1963                      move, click, drag, wheel (at) and
//                                    screenshot aimed at another window of
//                                    the run by its id (a palette, say):
//                                    points in its client pixels, the
//                                    picture of its client area
//   ports outline                    the plug-in's one-bit ports as they are
//                                    now, kept in the run's record under the
//                                    label, each marked whether the work
//                                    view reads it while it redraws (with
//                                    a shots folder each is also left there
//                                    as outline-N.png, N its number)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace minihost {

enum class EScriptStep {
  kWait, kMove, kPress, kRelease, kClick, kDrag, kKey, kMenu, kAnswer, kExpectBox, kScreenshot,
  kSendHost, kHold, kLetGo, kPorts, kWheel, kTablet, kExpectField,
};

// A key a script can name: one with a virtual key of its own, or the key at
// a scan code, which the running layout gives its virtual key (so "[" is the
// key right of P whatever it prints).
struct TScriptKey {
  uint16_t virtualKey = 0;  // 0: by the scan code
  uint16_t scanCode = 0;
  friend bool operator==(const TScriptKey&, const TScriptKey&) = default;
};

// The key of a name (letters in either case), or none.
std::optional<TScriptKey> FindScriptKey(const std::string& name);
// The accepted names, for errors: "Ctrl Shift Alt A-Z 0-9 F1-F12 ...".
std::string ScriptKeyNames();

enum class EBoxAnswer { kOk, kYes, kNo, kCancel };

struct TScriptStep {
  EScriptStep kind = EScriptStep::kWait;
  int32_t line = 0;
  double x = 0, y = 0, toX = 0, toY = 0;  // move, click, drag, wheel (at)
  int32_t steps = 10;                      // drag
  bool right = false;                      // press, release, click
  bool at = false;                         // wheel: over x, y rather than the pointer
  // move, click, drag, wheel, screenshot: the run's window with this id
  // (points in its client pixels), 0 the work view (document pixels)
  int32_t window = 0;
  std::vector<std::string> keys;           // key, hold, let-go: the chord's names, in order
  // wait: ms; menu: command; expect box: string id (0: by text); send-host;
  // wheel: notches; tablet: pressure; expect field: the control id
  int32_t value = 0;
  std::string text;   // expect box, field: the text; screenshot: the file; ports: the label
  bool selected = false;  // expect field: the whole text selected
  EBoxAnswer answer = EBoxAnswer::kOk;
  std::string source;  // the line as written, for reports
};

// False with "line N: why" for the first line it cannot read.
bool ParseRunScript(const std::string& text, std::vector<TScriptStep>& steps, std::string& error);
bool ReadRunScript(const std::string& path, std::vector<TScriptStep>& steps, std::string& error);

}  // namespace minihost
