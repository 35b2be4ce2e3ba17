/*
 * Routes mouse events to the tool on top of a stack and keeps an XOR cue in step with them. A
 * dispatcher erases the cue while the old point, anchor and press flag still stand, stores the new
 * event, calls the tool, then shows the cue of whichever tool is current afterwards. The stack
 * runs from sCurrent through below and the registry from sFirst through next, both links living in
 * the tools themselves. Tool choices pass through IsReselect first, which turns a repeated choice
 * into a Reselect and times it for the double click.
 */
#include "core/framework/Tool.h"

#include "core/framework/Cursor.h"
#include "core/framework/View.h"

FTool* FTool::sFirst = nullptr;
FTool* FTool::sCurrent = nullptr;
FView* FTool::sView = nullptr;
FView* FTool::sLastView = nullptr;
VShortPoint FTool::sPoint{0, 0};
ModifierWord FTool::sModifiers = 0;
VShortPoint FTool::sAnchor{0, 0};
bool FTool::sMouseDown = false;
bool FTool::sCueShown = false;
uint32_t FTool::sLastSelectTick = 0;
bool FTool::sLastChoiceCounts = false;

namespace {
// Null means the platform's clock. Overrides save and restore this pointer, so nested ones must
// end in reverse order.
IToolClock* gClock = nullptr;
IToolClock& Clock() { return gClock ? *gClock : PlatformToolClock(); }
}  // namespace

TToolClockOverride::TToolClockOverride(IToolClock& clock) : fPrevious(gClock) { gClock = &clock; }
TToolClockOverride::~TToolClockOverride() { gClock = fPrevious; }

VShortRect RubberBandRect(VShortPoint a, VShortPoint p) {
  auto lo = [](int16_t x, int16_t y) { return x < y ? x : y; };
  // The added 1 makes bottom and right exclusive: corners v 5, h 9 and v 2, h 12 give {2, 9, 6,
  // 13}.
  auto hi = [](int16_t x, int16_t y) { return int16_t((x > y ? x : y) + 1); };
  return VShortRect{lo(a.v, p.v), lo(a.h, p.h), hi(a.v, p.v), hi(a.h, p.h)};
}

FTool::FTool(int32_t toolId) : id(toolId) {
  next = sFirst;
  sFirst = this;
}

FTool::~FTool() {
  // Walking the address of each link lets the first tool be unlinked like any other.
  for (FTool** at = &sFirst; *at; at = &(*at)->next) {
    if (*at == this) {
      *at = next;
      break;
    }
  }
  // A run that ended without emptying the stack must not leave the next run
  // a stack of destroyed tools.
  if (OnStack(this)) {
    // Each link is cleared, not just the top, because EndTemporary reads a tool's below before it
    // checks the stack.
    for (FTool* t = sCurrent; t;) {
      FTool* b = t->below;
      t->below = nullptr;
      t = b;
    }
    sCurrent = nullptr;
    sCueShown = false;
  }
}

// The flag is ignored because the same XOR call draws and erases. That works only while anchor and
// point are the same for both calls.
void FTool::DrawCue(bool) {
  // A leave that arrives during a press dispatches no view: nothing to draw on.
  if (!sMouseDown || !sView || !sView->window) return;
  sView->window->XorHollowRect(RubberBandRect(sAnchor, sPoint));
}

void FTool::ShowCue() {
  // A second draw would erase the cue, so the flag lets through one draw per hide. It is set even
  // when DrawCue found nothing to draw on.
  if (sCueShown) return;
  DrawCue(true);
  sCueShown = true;
}

void FTool::HideCue() {
  if (!sCueShown) return;
  DrawCue(false);
  sCueShown = false;
}

void FTool::MouseDown() { SetUsed(true); }

void FTool::SetCursor() { UpdateCursor(); }

void FTool::Cancel() {
  if (sMouseDown) MouseUp(true);
}

bool FTool::OnStack(const FTool* tool) {
  for (const FTool* t = sCurrent; t; t = t->below)
    if (t == tool) return true;
  return false;
}

// The tool must not be on the stack already, or its below link would close a loop; callers check
// or empty the stack first.
void FTool::Push(FTool* tool) {
  tool->below = sCurrent;
  sCurrent = tool;
  tool->ResetUsed();
  tool->Activate();
  tool->ShowCue();
}

void FTool::PopToTool(FTool* target) {
  if (!sCurrent) return;
  // The cue goes first, while the press it was drawn for is still recorded. Both calls happen even
  // when the target is already current and nothing is popped.
  sCurrent->HideCue();
  sCurrent->Cancel();
  while (sCurrent && sCurrent != target) {
    FTool* leaving = sCurrent;
    leaving->Deactivate();
    sCurrent = leaving->below;
    // Off the stack a tool has nothing below it, so a late key release
    // cannot bring back a tool that has gone from the stack.
    leaving->below = nullptr;
  }
}

bool FTool::IsReselect(FTool* tool) {
  uint32_t now = Clock().TickCount();
  uint32_t limit = Clock().DoubleClickTime();
  uint32_t since = now - sLastSelectTick;  // unsigned: the tick count wraps
  sLastSelectTick = now;
  const bool counts = sLastChoiceCounts;
  // Set after the old value was read, so ForgetLastChoice spoils the double click of one choice
  // only.
  sLastChoiceCounts = true;
  if (tool != sCurrent) return false;
  // The first choice of a tool has also stored its tick, so choosing it again within the limit
  // already counts as a double click.
  tool->Reselect(counts && since < limit);
  return true;
}

void FTool::ForgetLastChoice() { sLastChoiceCounts = false; }

void FTool::Select(FTool* tool) {
  if (!tool || IsReselect(tool)) return;
  if (sCurrent) PopToTool(nullptr);
  Push(tool);
}

void FTool::PushTemporary(FTool* tool) {
  if (!tool || IsReselect(tool)) return;
  // A tool lower in the stack is uncovered by popping those above it. It is not pushed again, so
  // its used flag keeps its value.
  if (OnStack(tool)) {
    PopToTool(tool);
    tool->Activate();
    tool->ShowCue();
    return;
  }
  if (sCurrent) {
    sCurrent->HideCue();
    sCurrent->Cancel();
  }
  Push(tool);
}

void FTool::EndTemporary(FTool* tool) {
  // Without a tool below there is nothing to return to, which also covers a tool already popped.
  if (!tool || !tool->below) return;
  if (tool->WasUsed()) {
    if (!OnStack(tool)) return;
    PopToTool(tool->below);
    if (sCurrent) {
      sCurrent->Activate();
      sCurrent->ShowCue();
    }
  } else if (tool->IsSticky()) {
    // Emptying the stack first makes the tool its bottom, and Push then resets its used flag.
    PopToTool(nullptr);
    Push(tool);
  }
}

void FTool::Store(FView* view, VShortPoint point, ModifierWord modifiers) {
  sView = view;
  // Keeps the last real view when an event arrives without one.
  if (view) sLastView = view;
  sModifiers = modifiers;
  sPoint = point;
}

void FTool::ShowCurrentCue() {
  // A tool may have changed the current tool: the cue is the new one's.
  if (sCurrent) sCurrent->ShowCue();
}

void FTool::DispatchHover(FView* view, VShortPoint point, ModifierWord modifiers) {
  if (!sCurrent) return;
  sCurrent->HideCue();
  Store(view, point, modifiers);
  sCurrent->SetCursor();
  ShowCurrentCue();
}

void FTool::DispatchMouseDown(FView* view, VShortPoint point, ModifierWord modifiers) {
  if (!sCurrent) return;
  sCurrent->HideCue();
  Store(view, point, modifiers);
  sAnchor = point;
  sMouseDown = true;
  sCurrent->MouseDown();
  ShowCurrentCue();
}

void FTool::DispatchMouseDrag(FView* view, VShortPoint point, ModifierWord modifiers) {
  if (!sCurrent) return;
  sCurrent->HideCue();
  Store(view, point, modifiers);
  sCurrent->MouseDrag();
  ShowCurrentCue();
}

void FTool::DispatchMouseUp(FView* view, VShortPoint point, ModifierWord modifiers) {
  // A release with no press recorded is dropped, such as the one that follows a cancelled press.
  if (!sCurrent || !sMouseDown) return;
  sCurrent->HideCue();
  Store(view, point, modifiers);
  // Cleared before the call so that a tool switch made inside MouseUp does not cancel the same
  // press again.
  sMouseDown = false;
  sCurrent->MouseUp(false);
  ShowCurrentCue();
}

void FTool::CancelMouse() {
  if (!sCurrent || !sMouseDown) return;
  sCurrent->HideCue();
  if (sView && sView->window && sView->window->HoldsCapture()) {
    CancelMouseCapture();
    // The view's cancelled MouseUp may have ended the press through this
    // same call already; the tool is told once.
    if (!sMouseDown) return;
  }
  sMouseDown = false;
  // Tested again because releasing the capture can run other code that changes the current tool.
  if (sCurrent) sCurrent->MouseUp(true);
  ShowCurrentCue();
}

FTool* FindTool(int32_t id) {
  // Constructors link at the front, so of two tools with one id the newer is found.
  for (FTool* t = FTool::sFirst; t; t = t->next)
    if (t->GetId() == id) return t;
  return nullptr;
}
