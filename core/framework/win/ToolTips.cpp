#include "core/framework/win/ToolTips.h"

#include "core/framework/Messages.h"
#include "core/framework/RunTime.h"
#include "core/host/PlugIn.h"

#include <commctrl.h>

#include <string>

namespace {

HWND gToolTips = nullptr;

HINSTANCE Instance() { return static_cast<HINSTANCE>(ModuleHandle); }

// The tool-tip window keeps its own copy of the text.
std::string ToolText(int32_t id) {
  if (id == 0) return std::string();
  return ReplaceTilde(LoadResString(id, 0));
}

TTTOOLINFOA RectTool(HWND window, uint32_t toolId) {
  TTTOOLINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = window;
  info.uId = toolId;
  return info;
}

}  // namespace

bool EnsureToolTipWindow() {
  if (gToolTips && IsWindow(gToolTips)) return true;
  gToolTips = nullptr;
  try {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&init);
    HWND made = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                                WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                Instance(), nullptr);
    if (!made) return false;
    if (TRunTime::Started()) {
      TRunTime::AtStop([made] {
        if (IsWindow(made)) DestroyWindow(made);
        if (gToolTips == made) gToolTips = nullptr;
      });
    }
    SendMessageA(made, TTM_SETMAXTIPWIDTH, 0, 400);
    gToolTips = made;
    return true;
  } catch (...) {
    return false;
  }
}

HWND ToolTipWindow() { return gToolTips; }

void AddToolTip(HWND control) {
  try {
    if (!control || !EnsureToolTipWindow()) return;
    std::string text = ToolText(GetDlgCtrlID(control));
    TTTOOLINFOA info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = GetParent(control);
    info.uId = reinterpret_cast<UINT_PTR>(control);
    info.hinst = nullptr;
    info.lpszText = text.data();
    SendMessageA(gToolTips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  } catch (...) {
  }
}

void RemoveToolTip(HWND control) {
  if (!gToolTips || !control) return;
  TTTOOLINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = GetParent(control);
  info.uId = reinterpret_cast<UINT_PTR>(control);
  SendMessageA(gToolTips, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

bool AddRectToolTip(HWND window, const VShortRect& rect, uint32_t toolId, int32_t textId) {
  try {
    if (!window || !EnsureToolTipWindow()) return false;
    std::string text = ToolText(textId);
    TTTOOLINFOA info = RectTool(window, toolId);
    info.uFlags = TTF_SUBCLASS;
    info.rect = {rect.left, rect.top, rect.right, rect.bottom};
    info.lpszText = text.data();
    return SendMessageA(gToolTips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) != 0;
  } catch (...) {
    return false;
  }
}

void SetToolTipRect(HWND window, const RECT& rect, uint32_t toolId) {
  if (!gToolTips || !window) return;
  TTTOOLINFOA info = RectTool(window, toolId);
  info.rect = rect;
  SendMessageA(gToolTips, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&info));
}

void UpdateRectToolTipText(HWND window, int32_t textId) {
  try {
    if (!gToolTips || !window) return;
    std::string text = ToolText(textId);
    TTTOOLINFOA info = RectTool(window, 3532);
    info.lpszText = text.data();
    SendMessageA(gToolTips, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
  } catch (...) {
  }
}

void RemoveRectToolTip(HWND window, uint32_t toolId) {
  if (!gToolTips || !window) return;
  TTTOOLINFOA info = RectTool(window, toolId);
  SendMessageA(gToolTips, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}
