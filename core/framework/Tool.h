// The tool framework: every interactive tool is an FTool. Tools link
// themselves into one registry; the active tools form a stack whose top is
// the current tool; views deliver mouse events through the dispatchers,
// which hide the current tool's XOR cue before the event state changes and
// show it again afterwards (drawing twice erases).
#pragma once

#include "core/framework/ModifierKeys.h"
#include "core/framework/Tablet.h"
#include "core/image/Geometry.h"

#include <cstdint>

class FView;

class FTool {
 public:
  // Links the tool at the front of the registry.
  explicit FTool(int32_t toolId);
  // Unlinks it; a tool still on the stack drops the whole stack (no calls).
  virtual ~FTool();
  FTool(const FTool&) = delete;
  FTool& operator=(const FTool&) = delete;

  // The operations in slot order, with the framework's defaults.
  // While a press is in progress: the rubber band from the anchor to the
  // point in XOR on the event view (nothing without one).
  virtual void DrawCue(bool on);
  virtual void ShowCue();
  virtual void HideCue();
  virtual void MouseDown();
  virtual void MouseDrag() {}
  virtual void MouseUp(bool cancelled) {}
  // UpdateCursor with the current CursorId.
  virtual void SetCursor();
  virtual void TabletPacket(TTabletPacket packet) {}
  virtual void Activate() {}
  // While a press is in progress: MouseUp(true); the press stays recorded.
  virtual void Cancel();
  virtual bool WasUsed() { return used; }
  virtual void ResetUsed() { SetUsed(false); }
  // Hand and zoom are not sticky: chosen by a key and not used, they stay on top.
  virtual bool IsSticky() { return true; }
  virtual void Reselect(bool doubleClick) {}
  virtual void Deactivate() {}
  virtual int32_t GetId() { return id; }
  virtual void SetUsed(bool value) { used = value; }

  // The stack of active tools.
  // On top of the stack; ResetUsed, Activate and ShowCue.
  static void Push(FTool* tool);
  // HideCue and Cancel on the current tool, then Deactivate and pop until
  // the target is current; none (or a tool not on the stack) empties it.
  static void PopToTool(FTool* target);
  // A toolbox choice: the only active tool, or Reselect when already current.
  static void Select(FTool* tool);
  // A key's choice: over the current tool, which is cancelled but stays.
  static void PushTemporary(FTool* tool);
  // The key was released: back to the tool below when used, the only tool
  // when sticky, else it stays.
  static void EndTemporary(FTool* tool);
  static bool OnStack(const FTool* tool);
  // The choice just made was not the user's (the run's own start-up tool,
  // the saved tool brought back): the next choice is not the second half of
  // a double click, however soon it comes.
  static void ForgetLastChoice();

  // The dispatchers; each does nothing without a current tool.
  static void DispatchHover(FView* view, VShortPoint point, ModifierWord modifiers);
  static void DispatchMouseDown(FView* view, VShortPoint point, ModifierWord modifiers);
  static void DispatchMouseDrag(FView* view, VShortPoint point, ModifierWord modifiers);
  static void DispatchMouseUp(FView* view, VShortPoint point, ModifierWord modifiers);
  // Ends a press in progress as cancelled, releasing the event view's capture.
  static void CancelMouse();

  FTool* next = nullptr;   // registry
  FTool* below = nullptr;  // stack; none for the bottom tool and off the stack
  int32_t id;
  bool used = false;

  static FTool* sFirst;
  static FTool* sCurrent;
  static FView* sView;
  static FView* sLastView;
  static VShortPoint sPoint;
  static ModifierWord sModifiers;
  static VShortPoint sAnchor;
  static bool sMouseDown;
  static bool sCueShown;
  static uint32_t sLastSelectTick;
  static bool sLastChoiceCounts;

 private:
  static void Store(FView* view, VShortPoint point, ModifierWord modifiers);
  static void ShowCurrentCue();
  static bool IsReselect(FTool* tool);
};

// The first registered tool with the id, or none.
FTool* FindTool(int32_t id);

// The default cue: both corner pixels inside, {min v, min h, max v + 1, max h + 1}.
VShortRect RubberBandRect(VShortPoint anchor, VShortPoint point);

// The clock of the double-click rule: the system's tick count and
// double-click time, or a test's.
class IToolClock {
 public:
  virtual uint32_t TickCount() = 0;
  virtual uint32_t DoubleClickTime() = 0;

 protected:
  ~IToolClock() = default;
};
IToolClock& PlatformToolClock();

class TToolClockOverride {
 public:
  explicit TToolClockOverride(IToolClock& clock);
  ~TToolClockOverride();
  TToolClockOverride(const TToolClockOverride&) = delete;
  TToolClockOverride& operator=(const TToolClockOverride&) = delete;

 private:
  IToolClock* fPrevious;
};
