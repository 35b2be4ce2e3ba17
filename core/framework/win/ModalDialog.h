// Our modal dialog over a template of the module's resources: one object per
// run, bound to its window from WM_INITDIALOG on, with the messages our
// dialogs need routed to overridable handlers. Nothing a handler throws leaves
// the dialog procedure: it is reported and the message counts as handled.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class CModalDialog {
 public:
  explicit CModalDialog(int32_t templateId) : fTemplateId(templateId) {}
  virtual ~CModalDialog() = default;
  CModalDialog(const CModalDialog&) = delete;
  CModalDialog& operator=(const CModalDialog&) = delete;

  // Runs the dialog modally over the owner; the id it ended with (Cancel when
  // its loop ended without an answer, by a quit message), or -1 when the
  // system could not make it.
  INT_PTR DoModal(HWND owner);

  HWND Handle() const { return fHandle; }
  HWND Item(int32_t id) const { return GetDlgItem(fHandle, id); }
  // The window text of a control, and setting it.
  std::string ItemText(int32_t id) const;
  void SetItemText(int32_t id, const std::string& text) const;
  void EndDialog(INT_PTR result);

 protected:
  // True lets the system set the focus.
  virtual bool OnInitDialog() { return true; }
  // Commands of controls and buttons; the default ends the dialog with
  // OK and Cancel. True when handled.
  virtual bool OnCommand(int32_t id, int32_t code, HWND control);
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  virtual void OnHScroll(int32_t code, int32_t position, HWND scrollBar) {}
  // True when the dialog painted itself.
  virtual bool OnPaint() { return false; }
  virtual void OnDestroy() {}

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  int32_t fTemplateId;
  HWND fHandle = nullptr;
  bool fEnded = false;
  INT_PTR fResult = IDCANCEL;
};
