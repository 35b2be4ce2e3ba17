/*
 * Binds a dialog window to its object: CreateDialogParamW hands the object to WM_INITDIALOG, where
 * DialogProc stores it in DWLP_USER and in a window property. Later messages find it through
 * DWLP_USER and FromHandle through the property, so the two are set and cleared together.
 * WM_NCDESTROY ends the binding, clears fHandle, lowers the live-window count and then calls
 * WindowGone. Destroy unbinds by itself only when that message did not do so.
 */
#include "core/framework/win/ChildDialog.h"

#include "core/framework/win/LiveResources.h"
#include "core/framework/win/WindowObject.h"
#include "core/host/PlugIn.h"

#include <vector>

namespace {
constexpr wchar_t kDialogProperty[] = L"TessaryChildDialog";

// Messages whose answer is the dialog procedure's own result rather than
// the one stored with the window.
bool AnswersDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
      return true;
    default:
      return false;
  }
}
}  // namespace

CChildDialog::~CChildDialog() { Destroy(); }

bool CChildDialog::Create(int32_t templateId, HWND parent) {
  if (fHandle) return false;
  HWND made = CreateDialogParamW(static_cast<HINSTANCE>(ModuleHandle), MAKEINTRESOURCEW(templateId),
                                 parent, &CChildDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  // A handler may have destroyed it already.
  return made && fHandle == made;
}

void CChildDialog::Destroy() {
  if (!fHandle) return;
  // Kept in a local because WM_NCDESTROY clears fHandle while DestroyWindow is still running.
  HWND window = fHandle;
  DestroyWindow(window);
  // Should the system have refused, no message reaches this object again.
  if (fHandle == window) {
    SetWindowLongPtrW(window, DWLP_USER, 0);
    RemovePropW(window, kDialogProperty);
    fHandle = nullptr;
    TLiveResources::Given(ELiveResource::kWindows);
  }
}

RECT CChildDialog::ItemRect(int32_t id) const {
  RECT r{};
  HWND item = Item(id);
  if (!item || !GetWindowRect(item, &r)) return RECT{};
  // A RECT is mapped as its two corner points, and the null source window stands for the screen.
  // With the client origin at (100, 200), a corner at (110, 220) becomes (10, 20).
  MapWindowPoints(nullptr, fHandle, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string CChildDialog::ItemText(int32_t id) const { return GetWindowTextString(Item(id)); }

void CChildDialog::SetItemText(int32_t id, const std::string& text) const {
  if (fHandle) SetDlgItemTextA(fHandle, id, text.c_str());
}

CChildDialog* CChildDialog::FromHandle(HWND window) {
  // The property is looked up by its name, so a dialog of another class gives null; its DWLP_USER
  // could hold an unrelated value.
  return window ? static_cast<CChildDialog*>(GetPropW(window, kDialogProperty)) : nullptr;
}

INT_PTR CALLBACK CChildDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CChildDialog* dialog = nullptr;
  if (message == WM_INITDIALOG) {
    dialog = reinterpret_cast<CChildDialog*>(lParam);
    if (!dialog) return FALSE;
    dialog->fHandle = window;
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    SetPropW(window, kDialogProperty, dialog);
    TLiveResources::Taken(ELiveResource::kWindows);
  } else {
    dialog = reinterpret_cast<CChildDialog*>(GetWindowLongPtrW(window, DWLP_USER));
  }
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no object is stored yet; FALSE
  // leaves them to the dialog manager.
  if (!dialog) return FALSE;
  INT_PTR answer = FALSE;
  try {
    if (message == WM_INITDIALOG) {
      answer = dialog->OnInitDialog() ? TRUE : FALSE;
    } else {
      LRESULT result = 0;
      if (dialog->OnMessage(message, wParam, lParam, result)) {
        if (AnswersDirectly(message)) {
          answer = INT_PTR(result);
        } else {
          // For an ordinary message the procedure's own result says only whether it was handled;
          // the dialog manager takes the answer for the sender from DWLP_MSGRESULT.
          SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
          answer = TRUE;
        }
      }
    }
  } catch (...) {
    ReportHandlerException();
    answer = TRUE;
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, DWLP_USER, 0);
    RemovePropW(window, kDialogProperty);
    dialog->fHandle = nullptr;
    TLiveResources::Given(ELiveResource::kWindows);
    try {
      dialog->WindowGone();
    } catch (...) {
      ReportHandlerException();
    }
  }
  return answer;
}
