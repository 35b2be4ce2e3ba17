// The application object of the framework. One exists while the run time is
// started; TheApplication points at it. It owns the message loop of the
// interactive run (the Win32 side is win/ApplicationLoop.cpp; the native
// build has no loop), the idle step and the routing of keyboard and wheel
// messages to the application before they are dispatched.
#pragma once

#include "core/framework/MenuItemState.h"
#include "core/framework/MessageRouting.h"
#include "core/framework/ModifierKeys.h"

#include <cstdint>

struct tagMSG;  // the system's message record; only the Win32 side looks inside

class FApplication {
 public:
  FApplication();
  virtual ~FApplication();
  FApplication(const FApplication&) = delete;
  FApplication& operator=(const FApplication&) = delete;

  // The operations of the framework, in slot order.
  // Posts the quit message with the code, which becomes the loop's result.
  virtual void Quit(int32_t code);
  // The loop; the interactive run replaces it.
  virtual int32_t RunInteraction() { return Run(); }
  virtual void KeyDown(uint32_t key, ModifierWord modifiers, bool repeat) {}
  virtual void KeyUp(uint32_t key, ModifierWord modifiers) {}
  // True while there is more idle work.
  virtual bool Idle() { return false; }
  virtual void MouseWheel(double notches, ModifierWord modifiers) {}
  // True when the id is the application's; the state is then filled.
  virtual bool UpdateCommand(uint32_t id, FMenuItemState& state) { return false; }
  virtual bool DoCommand(uint32_t id) { return false; }

  // Called once the run time has constructed the static objects.
  virtual bool InitInstance();
  // The message loop: idle work with a rising count while the queue is
  // empty, then messages until the quit message, whose code it returns. It
  // does not call ExitInstance.
  virtual int32_t Run();
  // Window pre-translation (the walk from the message's window up to the main
  // window: accelerators), then the keyboard and wheel routing. True when the
  // message is not to be translated and dispatched.
  virtual bool PreTranslateMessage(tagMSG& message);
  // Idle(); an exception that leaves it is reported and ends idle work until
  // the next message.
  virtual bool OnIdle(int32_t count);
  virtual int32_t ExitInstance() { return 0; }
  // The application's own command handlers, after DoCommand: true when the
  // id is handled here. The framework's has none.
  virtual bool HandleApplicationCommand(uint32_t id) { return false; }

  // Takes one message from the queue, waiting for it, and handles it; false
  // for the quit message, whose code is then in QuitCode().
  bool PumpMessage();
  int32_t QuitCode() const { return fQuitCode; }

  // The thread's main window (owner of boxes and palettes), or none. It is
  // cleared when that window is destroyed; nothing is posted then.
  void* MainWindow() const { return fMainWindow; }
  void SetMainWindow(void* window) { fMainWindow = window; }

 protected:
  // The loop's own keyboard and wheel routing (after the pre-translation).
  bool RouteAfterWindows(tagMSG& message);
  // Carries out a routing decision for a message at the screen point; what
  // a handler throws is reported and swallowed.
  void CarryOut(const TRouting& routing, int32_t x, int32_t y);

 private:
  void* fMainWindow = nullptr;
  int32_t fQuitCode = 0;
  TIdleArming fArming;
  bool fLastArms = false;  // whether the last pumped message re-armed idle work
};

extern FApplication* TheApplication;

class TPlugInApplication : public FApplication {};

// What the Alt key asks of the work window: the work view gets the focus
// when it does not have it. Set by the work window while it exists.
class IWorkViewFocus {
 public:
  virtual void FocusWorkView() = 0;

 protected:
  ~IWorkViewFocus() = default;
};

class TTessaryApplication : public TPlugInApplication {
 public:
  // The interactive run of the filter's start and the selection's execute:
  // its result is 0 applied or 1110 left without applying.
  int32_t RunInteraction() override;
  // The system-key rules in front of the framework's routing.
  bool PreTranslateMessage(tagMSG& message) override;
  int32_t ExitInstance() override { return 0; }
  // The help command starts no help.
  bool HandleApplicationCommand(uint32_t id) override;
  // The command table of the work window, its menus and palettes, and the
  // keys and the wheel (ApplicationCommands.h).
  bool DoCommand(uint32_t id) override;
  bool UpdateCommand(uint32_t id, FMenuItemState& state) override;
  void KeyDown(uint32_t key, ModifierWord modifiers, bool repeat) override;
  void KeyUp(uint32_t key, ModifierWord modifiers) override;
  void MouseWheel(double notches, ModifierWord modifiers) override;

  // How many application objects were made in this process (one per run).
  static int32_t sConstructions;

  TTessaryApplication();

  // Kept for the whole process, not reset when the run time restarts: the
  // application object is built anew in each run, these are not. The tablet
  // flag is then set from the preferences file.
  static int32_t sRememberedOpacity;   // before the highlighters were hidden; 0 none
  static int32_t sRememberedViewMode;  // before the last switch to mode 0; 0 none
  static uint8_t sTabletPressureEnabled;

  IWorkViewFocus* workViewFocus = nullptr;
};
