/*
 * Runs a resource dialog and routes its messages to the object's virtual handlers. DoModal passes
 * the object as the creation parameter; DialogProc stores it on the window at WM_INITDIALOG and
 * from then on finds it there for Dispatch. EndDialog records the answer, which DoModal returns
 * once the modal loop has ended.
 */
#include "core/framework/win/ModalDialog.h"

#include "core/framework/win/WindowObject.h"
#include "core/host/PlugIn.h"

#include <vector>

INT_PTR CModalDialog::DoModal(HWND owner) {
  fEnded = false;
  const INT_PTR result =
      DialogBoxParamW(static_cast<HINSTANCE>(ModuleHandle), MAKEINTRESOURCEW(fTemplateId), owner,
                      &CModalDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  if (result == -1) return -1;
  // A loop ended by a quit message gives whatever the system defaults to,
  // which may read as OK: only an answer of the dialog's own counts.
  return fEnded ? fResult : IDCANCEL;
}

std::string CModalDialog::ItemText(int32_t id) const { return GetWindowTextString(Item(id)); }

void CModalDialog::SetItemText(int32_t id, const std::string& text) const {
  SetDlgItemTextA(fHandle, id, text.c_str());
}

void CModalDialog::EndDialog(INT_PTR result) {
  // Without a window, before WM_INITDIALOG or after WM_NCDESTROY, the call is ignored and no
  // answer is recorded.
  if (!fHandle) return;
  fEnded = true;
  fResult = result;
  ::EndDialog(fHandle, result);
}

bool CModalDialog::OnCommand(int32_t id, int32_t code, HWND) {
  if (id == IDOK && code == BN_CLICKED) {
    OnOK();
    return true;
  }
  // Cancel is taken with any notification code, not just a click.
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

INT_PTR CModalDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    case WM_HSCROLL:
      OnHScroll(LOWORD(wParam), int16_t(HIWORD(wParam)), reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_PAINT:
      return OnPaint() ? TRUE : FALSE;
    case WM_DESTROY:
      OnDestroy();
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK CModalDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CModalDialog* dialog = nullptr;
  if (message == WM_INITDIALOG) {
    dialog = reinterpret_cast<CModalDialog*>(lParam);
    dialog->fHandle = window;
    SetWindowLongPtrW(window, DWLP_USER, lParam);
  } else {
    dialog = reinterpret_cast<CModalDialog*>(GetWindowLongPtrW(window, DWLP_USER));
  }
  // Messages that come before WM_INITDIALOG, such as WM_SETFONT, find no object yet and are left
  // to the system.
  if (!dialog) return FALSE;
  INT_PTR result = FALSE;
  try {
    result = dialog->Dispatch(message, wParam, lParam);
  } catch (...) {
    ReportHandlerException();
    result = TRUE;
  }
  // Unbinding waits for the window's last message, so OnDestroy, run earlier at WM_DESTROY, still
  // has a valid handle.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, DWLP_USER, 0);
    dialog->fHandle = nullptr;
  }
  return result;
}
