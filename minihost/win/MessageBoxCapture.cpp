#include "minihost/win/MessageBoxCapture.h"

#include <windows.h>

namespace minihost {

namespace {
TMessageBoxCapture* gCurrent = nullptr;

std::string ClassOf(HWND w) {
  char name[64] = {};
  GetClassNameA(w, name, sizeof name);
  return name;
}

std::string TextOf(HWND w) {
  int n = GetWindowTextLengthA(w);
  std::string s(size_t(n) + 1, '\0');
  GetWindowTextA(w, s.data(), n + 1);
  s.resize(size_t(n));
  return s;
}

struct BoxParts {
  std::string text;
  HICON icon = nullptr;
  bool hasIcon = false;
  bool hasInput = false;
};

BOOL CALLBACK OnChild(HWND child, LPARAM param) {
  auto* parts = reinterpret_cast<BoxParts*>(param);
  std::string cls = ClassOf(child);
  if (lstrcmpiA(cls.c_str(), "Static") == 0) {
    LONG style = GetWindowLongA(child, GWL_STYLE);
    if ((style & SS_TYPEMASK) == SS_ICON) {
      parts->hasIcon = true;
      parts->icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    } else {
      std::string t = TextOf(child);
      if (t.size() > parts->text.size()) parts->text = t;
    }
  } else if (lstrcmpiA(cls.c_str(), "Edit") == 0 || lstrcmpiA(cls.c_str(), "ComboBox") == 0 ||
             lstrcmpiA(cls.c_str(), "ComboBoxEx32") == 0 ||
             lstrcmpiA(cls.c_str(), "SysListView32") == 0) {
    parts->hasInput = true;
  }
  return TRUE;
}

int32_t KindOfIcon(HICON icon) {
  if (!icon) return -1;
  if (icon == LoadIcon(nullptr, IDI_HAND)) return 0;
  if (icon == LoadIcon(nullptr, IDI_EXCLAMATION)) return 1;
  if (icon == LoadIcon(nullptr, IDI_ASTERISK)) return 2;
  return -1;
}

// Every dialog is seen right after its WM_INITDIALOG, when its controls and
// texts are in place; activation is not reliable without a window manager.
LRESULT CALLBACK CallWndRetProc(int code, WPARAM wParam, LPARAM lParam) {
  try {
    const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && m && m->message == WM_INITDIALOG && gCurrent)
      gCurrent->OnActivate(m->hwnd);
  } catch (...) {
    // Nothing may leave a hook procedure.
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

TMessageBoxCapture::TMessageBoxCapture() : fPrevious(gCurrent) {
  gCurrent = this;
  fHook = SetWindowsHookExA(WH_CALLWNDPROCRET, &CallWndRetProc, nullptr, GetCurrentThreadId());
}

TMessageBoxCapture::~TMessageBoxCapture() {
  if (fHook) UnhookWindowsHookEx(static_cast<HHOOK>(fHook));
  gCurrent = fPrevious;
}

TMessageBoxCapture* TMessageBoxCapture::Current() { return gCurrent; }

void TMessageBoxCapture::OnActivate(void* window) {
  HWND w = static_cast<HWND>(window);
  if (ClassOf(w) != "#32770") return;
  // A dialog inside a window (a pane, a palette's grid) is no box.
  if (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) return;
  // A window is activated more than once; handle each dialog once.
  if (GetPropA(w, "TessaryCaptured")) return;
  SetPropA(w, "TessaryCaptured", reinterpret_cast<HANDLE>(1));
  BoxParts parts;
  EnumChildWindows(w, &OnChild, reinterpret_cast<LPARAM>(&parts));
  if (parts.hasInput) {
    if (otherDialog) otherDialog(w);
    else PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  fBoxes.push_back({parts.text, TextOf(w), parts.hasIcon ? KindOfIcon(parts.icon) : -1});
  if (!fAnswers.empty()) {
    const int32_t chosen = fAnswers.front();
    fAnswers.pop_front();
    if (GetDlgItem(w, chosen)) {
      PostMessageA(w, WM_COMMAND, WPARAM(chosen), 0);
      return;
    }
  }
  // The answer that changes least: OK, else Cancel, else No, else Yes.
  for (int answer : {IDOK, IDCANCEL, IDNO, IDYES}) {
    if (GetDlgItem(w, answer)) {
      PostMessageA(w, WM_COMMAND, WPARAM(answer), 0);
      return;
    }
  }
}

}  // namespace minihost
