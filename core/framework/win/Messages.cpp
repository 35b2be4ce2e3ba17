#include "core/framework/Messages.h"
#include "core/framework/win/KeyboardLayout.h"
#include "core/framework/win/MessageBoxOwner.h"

#include "core/framework/Application.h"
#include "core/host/PlugIn.h"
#include "core/framework/win/HostWindow.h"

#include <windows.h>

namespace {
char gStringBuffer[256];  // shared by every caller, user-interface thread only

UINT SystemScanCodeToKey(UINT scanCode) { return MapVirtualKeyA(scanCode, 1 /* MAPVK_VSC_TO_VK */); }
TScanCodeToKey gScanCodeToKey = &SystemScanCodeToKey;
}  // namespace

HWND MessageBoxStandInOwner() {
  // Never a window of another program: the box would disable it.
  if (HWND host = KnownHostWindow()) return host;
  return GetActiveWindow();
}

void ShowMessage(const std::string& text, int32_t kind) {
  TReserveReleased reserve;
  UINT icon = kind == kMessageError     ? MB_ICONSTOP
              : kind == kMessageWarning ? MB_ICONEXCLAMATION
                                        : MB_ICONINFORMATION;
  const std::string caption = LoadResString(1031, 0);
  HWND owner = nullptr;
  bool standIn = false;
  if (TheApplication && TheApplication->MainWindow()) {
    owner = static_cast<HWND>(TheApplication->MainWindow());
  } else {
    owner = MessageBoxStandInOwner();
    standIn = TheApplication != nullptr && owner != nullptr;
    if (standIn) TheApplication->SetMainWindow(owner);
  }
  int answer = MessageBoxA(owner, text.c_str(), caption.c_str(), MB_OK | icon);
  if (standIn) TheApplication->SetMainWindow(nullptr);
  // A box with just an OK button gives another answer only when it could not be shown, so beeps
  // stand in for it.
  if (answer != IDOK)
    for (int i = 0; i < 7; ++i) MessageBeep(MB_ICONEXCLAMATION);
}

std::string LoadResString(int32_t base, int32_t offset) {
  int n = LoadStringA(static_cast<HINSTANCE>(ModuleHandle), UINT(base + offset), gStringBuffer,
                      int(sizeof gStringBuffer));
  if (n <= 0) return std::string();
  return std::string(gStringBuffer, size_t(n));
}

int32_t GetTildeKey() {
  UINT vk = gScanCodeToKey(0x29);
  return vk ? int32_t(vk) : 27;
}

TScanCodeToKey SetScanCodeToKey(TScanCodeToKey query) {
  TScanCodeToKey before = gScanCodeToKey;
  gScanCodeToKey = query ? query : &SystemScanCodeToKey;
  return before;
}

char KeyCharacter(int32_t virtualKey, uint32_t modifiers) {
  BYTE state[256] = {};
  if (modifiers & 4) state[VK_SHIFT] = 0x80;
  if (modifiers & 8) state[VK_CONTROL] = 0x80;
  if (modifiers & 32) state[VK_MENU] = 0x80;
  if (modifiers & 2) state[VK_RBUTTON] = 0x80;
  // Caps Lock is a toggle and uses the low bit; held keys use the high bit, 0x80.
  if (modifiers & 128) state[VK_CAPITAL] = 1;
  WORD out[2] = {0, 0};
  int n = ToAscii(UINT(virtualKey), 0, state, out, 0);
  // No translation (0), two characters (2) and a dead key (negative) all give 0.
  return n == 1 ? char(out[0] & 0xFF) : 0;
}
