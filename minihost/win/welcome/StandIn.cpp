// A welcome-dialog library of ours for tests and the demo, exporting the one
// entry the plug-in calls: doWelcomeDialog (title, show at start, page path),
// C calling convention, non-zero to show the screen at the next start.
//
// The test build shows nothing: it appends one line per call to the file
// named by TESSARY_WELCOME_LOG,
//   title|show at start|page path|work window shown (0 or 1)
// and answers TESSARY_WELCOME_ANSWER ("0" or "1"; unset: the flag it was
// given). The demo build shows a small modal dialog with the page path and
// one check box; it needs no parent (it may run before any window of the
// plug-in is shown) and closes itself after a few seconds, so an unattended
// demo goes on.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

#if defined(WELCOME_RECORDER)

constexpr int kWorkViewId = 0xE900;

// The work window as the run-script player finds it: a shown window of the
// thread with a menu and the work view.
BOOL CALLBACK FindShownWorkWindow(HWND w, LPARAM found) {
  if (IsWindowVisible(w) && GetMenu(w) && GetDlgItem(w, kWorkViewId)) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
  }
  return TRUE;
}

std::string Environment(const char* name) {
  char value[1024];
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

uint32_t Answer(const char* title, uint32_t showAtStart, const char* page) {
  bool shown = false;
  EnumThreadWindows(GetCurrentThreadId(), &FindShownWorkWindow, reinterpret_cast<LPARAM>(&shown));
  const std::string log = Environment("TESSARY_WELCOME_LOG");
  if (!log.empty()) {
    if (FILE* f = std::fopen(log.c_str(), "ab")) {
      std::fprintf(f, "%s|%u|%s|%d\n", title ? title : "(null)", unsigned(showAtStart),
                   page ? page : "(null)", shown ? 1 : 0);
      std::fclose(f);
    }
  }
  const std::string answer = Environment("TESSARY_WELCOME_ANSWER");
  if (answer == "0") return 0;
  if (answer == "1") return 1;
  return showAtStart;
}

#else

enum : WORD { kCheckId = 100, kPageId = 101 };
constexpr UINT_PTR kCloseTimer = 1;
constexpr UINT kCloseAfterMs = 3000;

struct TDialogArgs {
  const char* page;
  bool show;
};

// An in-memory dialog template: the DLGTEMPLATE, then DLGITEMTEMPLATEs, each
// on a 4-byte boundary, texts as UTF-16.
class TTemplate {
 public:
  void Word(WORD w) { fWords.push_back(w); }
  void Text(const std::wstring& s) {
    for (wchar_t c : s) Word(WORD(c));
    Word(0);
  }
  void Align() {
    if (fWords.size() % 2) Word(0);
  }
  void Dword(DWORD d) {
    Word(LOWORD(d));
    Word(HIWORD(d));
  }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls,
            const std::wstring& text) {
    Align();
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    Word(WORD(x));
    Word(WORD(y));
    Word(WORD(cx));
    Word(WORD(cy));
    Word(id);
    Word(0xFFFF);
    Word(cls);
    Text(text);
    Word(0);
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(fWords.data()); }
  std::vector<WORD> fWords;
};

std::wstring Wide(const char* s) {
  std::wstring w;
  if (!s) return w;
  int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
  if (n <= 1) return w;
  w.resize(size_t(n - 1));
  MultiByteToWideChar(CP_ACP, 0, s, -1, w.data(), n);
  return w;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* args = reinterpret_cast<TDialogArgs*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      args = reinterpret_cast<TDialogArgs*>(lparam);
      SetDlgItemTextA(dialog, kPageId, args->page ? args->page : "");
      CheckDlgButton(dialog, kCheckId, args->show ? BST_CHECKED : BST_UNCHECKED);
      SetTimer(dialog, kCloseTimer, kCloseAfterMs, nullptr);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == kCheckId) KillTimer(dialog, kCloseTimer);  // the user is here
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        args->show = IsDlgButtonChecked(dialog, kCheckId) == BST_CHECKED;
        EndDialog(dialog, 0);
      }
      return TRUE;
    case WM_TIMER:
      if (wparam == kCloseTimer) {
        args->show = IsDlgButtonChecked(dialog, kCheckId) == BST_CHECKED;
        EndDialog(dialog, 0);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

uint32_t Answer(const char* title, uint32_t showAtStart, const char* page) {
  TTemplate t;
  t.Dword(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
  t.Dword(0);
  t.Word(4);  // items
  t.Word(0);
  t.Word(0);
  t.Word(260);
  t.Word(92);
  t.Word(0);  // no menu
  t.Word(0);  // the dialog class
  t.Text(Wide(title));
  t.Word(8);
  t.Text(L"MS Shell Dlg");
  t.Item(SS_LEFT, 10, 8, 240, 10, 0xFFFF, 0x0082, L"Welcome! The welcome page of this installation:");
  t.Item(SS_LEFT | SS_PATHELLIPSIS, 10, 22, 240, 20, kPageId, 0x0082, L"");
  t.Item(BS_AUTOCHECKBOX | WS_TABSTOP, 10, 50, 240, 12, kCheckId, 0x0080,
         L"Show this screen when Tessary starts");
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 200, 70, 50, 14, IDOK, 0x0080, L"OK");
  TDialogArgs args{page, showAtStart != 0};
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&DialogProc), &self);
  DialogBoxIndirectParamA(self, t.Get(), nullptr, &DialogProc, reinterpret_cast<LPARAM>(&args));
  return args.show ? 1 : 0;
}

#endif

}  // namespace

extern "C" __declspec(dllexport) uint32_t __cdecl doWelcomeDialog(const char* title,
                                                                   uint32_t showAtStart,
                                                                   const char* page) {
  // Called from the plug-in's frames: nothing may leave.
  try {
    return Answer(title, showAtStart, page);
  } catch (...) {
    return showAtStart;
  }
}
