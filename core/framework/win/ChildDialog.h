// A modeless child dialog over a template of the module's resources
// (resources/Dialogs.rc): panes, layout templates and small views inside a
// palette. One object owns one dialog window; the window goes with the
// object, or earlier with its parent, and the object then simply has none.
//
// Use: derive, override OnInitDialog and OnMessage as needed, call Create
// with the template id and the parent, place the window with Handle(). A
// derived class whose handlers must see the window's end calls Destroy in
// its own destructor (the base's comes too late for its overrides).
// Nothing a handler throws leaves the dialog procedure: it is reported and
// the message counts as handled. Windows made here count among the live
// windows that the leak checks read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class CChildDialog {
 public:
  CChildDialog() = default;
  // Destroys the window when it is still there.
  virtual ~CChildDialog();
  CChildDialog(const CChildDialog&) = delete;
  CChildDialog& operator=(const CChildDialog&) = delete;

  // Makes the dialog of the template as a child of the parent; visible only
  // when the template says so. False when the system cannot make it, or this
  // object already has its window.
  bool Create(int32_t templateId, HWND parent);
  void Destroy();

  HWND Handle() const { return fHandle; }
  HWND Item(int32_t id) const { return fHandle ? GetDlgItem(fHandle, id) : nullptr; }
  // A control's window rectangle in the dialog's client coordinates; empty
  // when the dialog has no such control.
  RECT ItemRect(int32_t id) const;
  std::string ItemText(int32_t id) const;
  void SetItemText(int32_t id, const std::string& text) const;

  // The dialog object of a window made by this class, or none.
  static CChildDialog* FromHandle(HWND window);

 protected:
  // WM_INITDIALOG, the handle already set; true lets the system set the focus.
  virtual bool OnInitDialog() { return true; }
  // Every later message. True when handled, with `result` the message's
  // answer (what a window procedure would return); false leaves it to the
  // dialog manager.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return false;
  }
  // After the last message: the handle is already forgotten.
  virtual void WindowGone() {}

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND fHandle = nullptr;
};
