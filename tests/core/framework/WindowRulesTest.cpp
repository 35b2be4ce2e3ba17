// The portable rules under the framework's windows and loop: placement
// records, screen arithmetic, menu texts, the routing of keys and the wheel,
// the idle-count rule and the idle step's reports.
#include "core/framework/Application.h"
#include "core/framework/DragImageHide.h"
#include "base/Exceptions.h"
#include "core/framework/MenuItemState.h"
#include "core/framework/MessageRouting.h"
#include "core/framework/WindowPlacement.h"
#include "tests/support/Boxes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The encoding is compared with bytes written out by hand, because a round trip alone would still
// pass if both directions shared the same wrong byte order. The record is a 32-bit visible word
// and four 16-bit coordinates, 4 + 4 * 2 = 12 bytes.
TEST(PalettePlacement, RecordIsTwelveLittleEndianBytesAndOtherLengthsAreNotOurs) {
  // The coordinates run top, left, bottom, right. Negative ones are stored as two's complement:
  // -20 is 0xFFEC, written EC FF, and -32768, the lowest 16-bit value, is 0x8000, written 00 80.
  const TPalettePlacement p{true, VShortRect{-20, 300, 1000, -32768}};
  const auto bytes = EncodePalettePlacement(p);
  const std::vector<uint8_t> expected = {1, 0, 0, 0, 0xEC, 0xFF, 0x2C, 0x01,
                                         0xE8, 0x03, 0x00, 0x80};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
  EXPECT_EQ(DecodePalettePlacement(12, bytes.data()), p);

  // Any non-zero visible word counts as shown; zero as hidden.
  uint8_t other[12] = {0, 0, 0, 2, 10, 0, 20, 0, 30, 0, 40, 0};
  // The 2 is in the highest byte of the word, which makes it 0x02000000. A decoder that looked at
  // the first byte alone would take this record for a hidden palette.
  EXPECT_EQ(DecodePalettePlacement(12, other), (TPalettePlacement{true, {10, 20, 30, 40}}));
  other[3] = 0;
  EXPECT_EQ(DecodePalettePlacement(12, other), (TPalettePlacement{false, {10, 20, 30, 40}}));
  // The buffer holds just twelve bytes, so lengths 13 and 16 have to be refused before anything
  // past its end is read.
  for (uint32_t length : {0u, 11u, 13u, 16u})
    EXPECT_FALSE(DecodePalettePlacement(length, bytes.data())) << "length " << length;
  EXPECT_FALSE(DecodePalettePlacement(12, nullptr));
}

// The shift applies to both edges of an axis, so the size cannot change: a right edge at 1700 in
// an area ending at 1600 gives -100. If the window is larger than the area, the left or top edge
// decides. With left -10 and right 1690 the shift is 10, which leaves the right edge at 1700,
// still 100 outside.
TEST(KeepWindowOnScreen, ShiftMovesIntoTheWorkAreaWithoutResizing) {
  const VShortRect work{0, 0, 1000, 1600};
  struct Case {
    const char* name;
    VShortRect window;
    VShortPoint shift;  // {v, h}
  } cases[] = {
      {"inside", {100, 100, 300, 400}, {0, 0}},
      {"left of the area", {100, -50, 300, 150}, {0, 50}},
      {"right of the area", {100, 1500, 300, 1700}, {0, -100}},
      {"right edge on the area's right", {100, 1400, 300, 1600}, {0, 0}},
      {"100 wider, 10 to the left", {100, -10, 300, 1690}, {0, 10}},
      {"top on the area's top", {0, 100, 200, 300}, {0, 0}},
      {"above the area", {-30, 100, 170, 300}, {30, 0}},
      {"bottom on the area's bottom", {800, 100, 1000, 300}, {0, 0}},
      {"below the area", {900, 100, 1100, 300}, {-100, 0}},
      {"taller: top wins", {-10, 100, 1200, 300}, {10, 0}},
      {"a monitor far right", {100, 5000, 300, 5200}, {0, -3600}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeepOnScreenShift(c.window, work), c.shift) << c.name;
  }
  // The area need not start at 0: a monitor to the left of the primary.
  EXPECT_EQ(KeepOnScreenShift({100, -2000, 300, -1800}, {40, -1280, 1064, 0}),
            (VShortPoint{0, 720}));
}

// A bar counts only if it covers the full length of one side, and then that side moves to the
// bar's inner edge: a bar from 994 to 1024 across all 1280 columns lowers the bottom to 994. One
// that ends at column 600 changes nothing, nor does one that merely touches the area from outside,
// so an area already reduced is not cut twice.
TEST(GetMonitorWorkArea, TaskbarAlongAWholeSideIsTakenOff) {
  const VRect work{0, 0, 1024, 1280};
  struct Case {
    const char* name;
    VRect bar;
    VShortRect expected;
  } cases[] = {
      {"bottom", {994, 0, 1024, 1280}, {0, 0, 994, 1280}},
      {"top, wider than the monitor", {-2, -2, 30, 1282}, {30, 0, 1024, 1280}},
      {"left", {0, 0, 1024, 60}, {0, 60, 1024, 1280}},
      {"right", {0, 1220, 1024, 1280}, {0, 0, 1024, 1220}},
      {"already outside the work area", {1024, 0, 1054, 1280}, {0, 0, 1024, 1280}},
      {"on another monitor", {994, 1280, 1024, 2560}, {0, 0, 1024, 1280}},
      {"not a whole side", {994, 0, 1024, 600}, {0, 0, 1024, 1280}},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimWorkAreaByTaskbar(work, c.bar), c.expected) << c.name;
  // Cut to 16 bits, side by side.
  EXPECT_EQ(TrimWorkAreaByTaskbar({0, 0, 70000, 1280}, {0, 0, 0, 0}),
            (VShortRect{0, 0, int16_t(70000 - 65536), 1280}));
}

// The replacement looks only behind the first tab and changes the first tilde it finds there, even
// if a second tab comes between. Tildes in the label are part of the item's name and stay. A key
// of 0 means there is no character to put in, and the text is returned unchanged.
TEST(MenuItemText, TildeOfTheShortcutBecomesTheLayoutsKey) {
  struct Case {
    const char* text;
    char key;
    const char* expected;
  } cases[] = {
      {"Original\t~", '`', "Original\t`"},
      {"All Channels\tCtrl+~", '^', "All Channels\tCtrl+^"},
      {"Hide ~ item\tShift+~", '`', "Hide ~ item\tShift+`"},
      {"Only ~ before the tab", '`', "Only ~ before the tab"},
      {"Two\t~ and ~", '`', "Two\t` and ~"},
      {"A tab\tand then\t~", '`', "A tab\tand then\t`"},
      {"No key\t~", 0, "No key\t~"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceShortcutTilde(c.text, c.key), c.expected) << c.text;
}

TEST(LoopRouting, KeysAndTheWheelAsATable) {
  using C = TApplicationCall;
  // Bit 30 of a key message's lParam tells that the key was already down. Windows sets it in every
  // key-up message too, so the key-up rows carry it and still expect no repeat.
  constexpr uint32_t kRepeat = 1u << 30;
  const ModifierWord alt = kAltBit, ctrl = kControlBit;
  struct Case {
    const char* name;
    TLoopMessageFacts facts;
    C call;
    bool taken;        // not dispatched, before the accelerators
    // Compared only in rows that end in a key call, like the key and the modifiers; for C::kNone
    // those results carry no promise.
    bool repeat;
    // True only for the Alt key by itself, pressed or released; Alt together with another key
    // leaves the focus alone.
    bool focus;
  } cases[] = {
      {"Alt+] down", {kSysKeyDownMessage, kKeyCloseBracket, 0, false, alt}, C::kKeyDown, true, false, false},
      {"Alt+] repeated", {kSysKeyDownMessage, kKeyCloseBracket, kRepeat, false, alt}, C::kKeyDown, true, true, false},
      {"Alt+[ up", {kSysKeyUpMessage, kKeyOpenBracket, kRepeat, false, alt}, C::kKeyUp, true, false, false},
      {"Alt+Shift", {kSysKeyDownMessage, kKeyShift, 0, false, alt}, C::kKeyDown, true, false, false},
      {"Alt+Left", {kSysKeyDownMessage, kKeyLeft, 0, false, alt}, C::kKeyDown, true, false, false},
      {"Alt+Down", {kSysKeyDownMessage, kKeyDown, 0, false, alt}, C::kKeyDown, true, false, false},
      {"Alt+0", {kSysKeyDownMessage, kKeyDigit0, 0, false, alt}, C::kKeyDown, true, false, false},
      {"Alt+=", {kSysKeyDownMessage, kKeyEquals, 0, false, alt}, C::kKeyDown, true, false, false},
      {"Alt alone down", {kSysKeyDownMessage, kKeyAlt, 0, false, alt}, C::kKeyDown, true, false, true},
      {"Alt alone up", {kSysKeyUpMessage, kKeyAlt, 0, false, 0}, C::kKeyUp, true, false, true},
      {"Alt+space over a view", {kSysKeyDownMessage, kKeySpace, 0, true, alt}, C::kKeyDown, true, false, false},
      {"Alt+space elsewhere", {kSysKeyDownMessage, kKeySpace, 0, false, alt}, C::kNone, false, false, false},
      {"space up elsewhere", {kSysKeyUpMessage, kKeySpace, 0, false, alt}, C::kKeyUp, true, false, false},
      {"Alt+F is the menu's", {kSysKeyDownMessage, 'F', 0, true, alt}, C::kNone, false, false, false},
      {"Alt+1 is not taken", {kSysKeyDownMessage, '1', 0, true, alt}, C::kNone, false, false, false},
      {"plain key down", {kKeyDownMessage, 'Z', kRepeat, false, ctrl}, C::kKeyDown, false, true, false},
      {"plain key up", {kKeyUpMessage, 'Z', kRepeat, false, ctrl}, C::kKeyUp, false, false, false},
      {"a paint", {kPaintMessage, 0, 0, true, 0}, C::kNone, false, false, false},
  };
  for (const Case& c : cases) {
    const TRouting r = RouteLoopMessage(c.facts);
    EXPECT_EQ(r.call, c.call) << c.name;
    EXPECT_EQ(r.taken, c.taken) << c.name;
    EXPECT_EQ(r.focusWorkView, c.focus) << c.name;
    if (c.call == C::kKeyDown || c.call == C::kKeyUp) {
      EXPECT_EQ(r.key, c.facts.wParam) << c.name;
      EXPECT_EQ(r.modifiers, c.facts.keyboard) << c.name;
      EXPECT_EQ(r.repeat, c.repeat) << c.name;
      EXPECT_TRUE(r.sendPointer) << c.name << ": the pointer goes again to the view";
    }
  }
}

// One notch is a delta of 120, so -60 gives -0.5. The modifiers start from the flags in the
// message, and from the keyboard state only Alt (32) and Caps Lock (128) are added. In the fourth
// row the keyboard also reports Shift, yet the result is 16 + 1 + 32 + 128 without it.
TEST(LoopRouting, WheelGivesNotchesAndItsOwnFlagsWithAltAndCapsLock) {
  struct Case {
    int16_t delta;
    uint16_t flags;
    ModifierWord keyboard;
    double notches;
    ModifierWord modifiers;
  } cases[] = {
      {120, 0, 0, 1.0, 0},
      {-60, 0, 0, -0.5, 0},
      {240, 4 | 8, 0, 2.0, 4 | 8},
      {-120, 16 | 1, kAltBit | kCapsLockBit | kShiftBit, -1.0, 16 | 1 | 32 | 128},
      // The key flags' bit 32 is the first extra button, not Alt: it goes.
      {120, 32, 0, 1.0, 0},
  };
  for (const Case& c : cases) {
    // The delta travels in the high word and the flags in the low one. -60 becomes 0xFFC4 there
    // and has to be read back as a signed value; unsigned it would be 65476, or more than 545
    // notches.
    const uint32_t wParam = uint32_t(uint16_t(c.delta)) << 16 | c.flags;
    const TRouting r = RouteLoopMessage({kMouseWheelMessage, wParam, 0x00640064, false, c.keyboard});
    EXPECT_EQ(r.call, TApplicationCall::kMouseWheel) << c.delta;
    EXPECT_DOUBLE_EQ(r.notches, c.notches) << c.delta;
    EXPECT_EQ(r.modifiers, c.modifiers) << c.delta;
    EXPECT_FALSE(r.taken) << "the wheel is still dispatched";
  }
}

TEST(IdleCount, ReArmedByInputButNotByPaintTimersOrAMoveAtThePreviousPoint) {
  // One object serves all steps, because it remembers the pointer's last position. The steps
  // therefore depend on their order: the second move to (5, 5) is refused only because the first
  // was seen, and a move over the non-client area is compared with the same point.
  TIdleArming arming;
  struct Step {
    uint32_t message;
    int32_t x, y;
    bool arms;
  } steps[] = {
      {kKeyDownMessage, 0, 0, true},    {kPaintMessage, 0, 0, false},
      {kTimerMessage, 0, 0, false},     {kSysTimerMessage, 0, 0, false},
      {kMouseMoveMessage, 5, 5, true},  {kMouseMoveMessage, 5, 5, false},
      {kNcMouseMoveMessage, 5, 5, false}, {kMouseMoveMessage, 6, 5, true},
      {kCommandMessage, 6, 5, true},    {kMouseMoveMessage, 6, 5, false},
  };
  int i = 0;
  for (const Step& s : steps) EXPECT_EQ(arming.Arms(s.message, s.x, s.y), s.arms) << "step " << i++;
}

// An application whose idle step throws what it is told to.
class TThrowingIdle : public FApplication {
 public:
  // The call is counted before anything is thrown. Without an exception the first two calls ask
  // for more idle time and the third declines.
  bool Idle() override {
    ++calls;
    if (what == 1) throw std::runtime_error("idle broke");
    if (what == 2) throw 7;
    return calls < 3;
  }
  // Chooses the outcome: 0 returns normally, 1 throws a std::exception with a text, and 2 throws
  // an int, which only a catch-all handler can stop.
  int what = 0;
  int calls = 0;
};

// OnIdle passes on Idle's answer, but turns an exception into one warning box and the answer
// false. Returning false matters as much as the box: a loop told that more work is waiting would
// call the failing step again and again.
TEST(IdleStep, ExceptionIsReportedOnceAsWarningAndEndsIdleWork) {
  TBoxWatch boxes;
  TThrowingIdle app;
  EXPECT_TRUE(app.OnIdle(0));
  EXPECT_TRUE(app.OnIdle(1));
  EXPECT_FALSE(app.OnIdle(2)) << "Idle's own answer";
  EXPECT_TRUE(boxes.Take().empty());

  app.what = 1;
  EXPECT_FALSE(app.OnIdle(0));
  // Taking the boxes after each failure keeps the counts apart, so the second exception is also
  // expected to show exactly one.
  auto shown = boxes.Take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "idle broke");
  EXPECT_EQ(shown[0].kind, 1);

  app.what = 2;
  EXPECT_FALSE(app.OnIdle(0));
  shown = boxes.Take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Unknown exception caught in FApplication::OnIdle()!");
  EXPECT_EQ(shown[0].kind, 1);
}

TEST(TessaryApplication, HelpCommandIsSwallowedAndRememberedValuesOutliveTheObject) {
  {
    // The inner block ends this object's life before the next one is made. The values can be found
    // again only because they are static members.
    TTessaryApplication app;
    EXPECT_TRUE(app.HandleApplicationCommand(kHelpCommand));
    EXPECT_FALSE(app.HandleApplicationCommand(32768));
    FApplication plain;
    EXPECT_FALSE(plain.HandleApplicationCommand(kHelpCommand));
    TTessaryApplication::sRememberedOpacity = 77;
    TTessaryApplication::sRememberedViewMode = 3;
  }
  TTessaryApplication next;  // the next run of the run time
  EXPECT_EQ(TTessaryApplication::sRememberedOpacity, 77);
  EXPECT_EQ(TTessaryApplication::sRememberedViewMode, 3);
  // The statics outlive this test as well, so they are set to zero for whatever runs later in the
  // same process.
  TTessaryApplication::sRememberedOpacity = 0;
  TTessaryApplication::sRememberedViewMode = 0;
}

TEST(DragImageHide, OnlyTheOutermostPaintingHidesAndShowsAndOnlyDuringADrag) {
  // Static storage lets the lambda below use the list without a capture, as a lambda with captures
  // does not convert to a plain function pointer. The list must then be cleared by hand, since a
  // repeated run would find the old entries.
  static std::vector<bool> calls;
  calls.clear();
  auto saved = ShowDragImage;
  ShowDragImage = [](bool show) { calls.push_back(show); };
  {
    FDragImageHide outside;  // no drag in progress
  }
  EXPECT_TRUE(calls.empty());
  // Any non-null address stands for a drag in progress; the value of the int plays no part.
  int image = 0;
  DragImageInProgress = &image;
  try {
    // This outermost object makes both calls: false when it is built and true when the exception
    // destroys it. The inner one only raises the count to 2 and lowers it again, so the image does
    // not reappear while the outer painting is still going on.
    FDragImageHide outer;
    {
      FDragImageHide inner;
      EXPECT_EQ(DragImageHideCount, 2);
    }
    throw std::runtime_error("painting failed");
  } catch (const std::runtime_error&) {
  }
  // Cleared while the local variable still exists, so the global does not keep a dangling address.
  DragImageInProgress = nullptr;
  ShowDragImage = saved;
  EXPECT_EQ(DragImageHideCount, 0);
  EXPECT_EQ(calls, (std::vector<bool>{false, true})) << "hidden once, shown again by the unwinding";
}

}  // namespace
