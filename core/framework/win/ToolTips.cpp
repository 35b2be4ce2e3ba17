/*
 * Keeps a single tooltip control for the module and registers controls and rectangles with it. The
 * calls build a fresh TToolRecord and send it synchronously; the adding calls create the control
 * on demand, while the others do nothing as long as there is none. A tool is identified by its
 * window and id together, so later changes must give the same pair as the adding call.
 */
#include "core/framework/win/ToolTips.h"

#include "core/framework/Messages.h"
#include "base/RunTime.h"
#include "core/framework/ToolTipShutdown.h"

namespace {

HWND sToolTipWindow = nullptr;
// The instance of the first window that needed a tip: tip texts are its rows.
HINSTANCE sToolTipInstance = nullptr;

RECT ClientRect(const VShortRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

void SetText(TToolRecord& record, int32_t textId) {
  record.text.clear();
  record.info.hinst = nullptr;
  record.info.lpszText = nullptr;
  if (textId == 0) return;
  record.text = LoadToolTipText(textId);
  record.info.hinst = sToolTipInstance;
  // The pointer leads into the record's own string, so the record must stay alive and in place
  // until the send is over.
  record.info.lpszText = record.text.data();
}

bool Send(UINT message, TToolRecord& record) {
  return SendMessageA(sToolTipWindow, message, 0, reinterpret_cast<LPARAM>(&record.info)) == TRUE;
}

}  // namespace

HWND ToolTipWindow() { return sToolTipWindow; }

bool EnsureToolTipWindow(HWND owner) {
  if (!owner) return false;
  if (sToolTipWindow && IsWindow(sToolTipWindow)) return true;
  // A handle whose window is gone is dropped here, and a new control is made in its place.
  sToolTipWindow = nullptr;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  // The common controls must be initialised before their window class can be used.
  InitCommonControlsEx(&controls);
  sToolTipInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
  // Always-tip: the palettes show tips while the work window is the active one.
  sToolTipWindow = CreateWindowExA(WS_EX_TOPMOST, "tooltips_class32", nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0,
                                   GetDesktopWindow(), nullptr, sToolTipInstance, nullptr);
  return sToolTipWindow != nullptr;
}

void DestroyToolTipWindow() {
  if (sToolTipWindow && IsWindow(sToolTipWindow)) DestroyWindow(sToolTipWindow);
  sToolTipWindow = nullptr;
  sToolTipInstance = nullptr;
}

void ConstructToolTipShutdown() { TRunTime::AtStop(&DestroyToolTipWindow); }

bool AddToolTip(HWND control, int32_t textId) {
  if (!control) return false;
  HWND owner = GetParent(control);
  if (!EnsureToolTipWindow(owner ? owner : control)) return false;
  // Text id 0 stands for the control's own id, so a control and its tip string can share one
  // number.
  if (textId == 0) textId = GetDlgCtrlID(control);
  TToolRecord record;
  MakeControlToolInfo(record, control, textId);
  return Send(TTM_ADDTOOLA, record);
}

bool RemoveToolTip(HWND control) {
  if (!control || !sToolTipWindow) return false;
  TToolRecord record;
  // No text is loaded, since deleting needs only the window and id.
  MakeControlToolInfo(record, control, 0);
  Send(TTM_DELTOOLA, record);  // answers nothing
  return true;
}

bool AddRectToolTip(HWND window, const VShortRect& rect, UINT_PTR toolId, int32_t textId) {
  if (!EnsureToolTipWindow(window)) return false;
  TToolRecord record;
  MakeRectToolInfo(record, window, &rect, toolId, textId);
  return Send(TTM_ADDTOOLA, record);
}

void UpdateRectToolTipText(HWND window, int32_t textId) {
  if (!window || !sToolTipWindow) return;
  TToolRecord record;
  // No rectangle is given: the text update finds the tool by window and id alone.
  MakeRectToolInfo(record, window, nullptr, kEraseRestoreToolId, textId);
  Send(TTM_UPDATETIPTEXTA, record);
}

void SetToolTipRect(HWND window, const VShortRect& rect, UINT_PTR toolId) {
  if (!window || !sToolTipWindow) return;
  TToolRecord record;
  MakeRectToolInfo(record, window, &rect, toolId, 0);
  Send(TTM_NEWTOOLRECTA, record);
}

void MakeControlToolInfo(TToolRecord& record, HWND control, int32_t textId) {
  record.info = TTTOOLINFOA{};
  record.info.cbSize = sizeof record.info;
  // TTF_IDISHWND makes uId a window handle, so the tip covers the whole control. TTF_SUBCLASS lets
  // the tooltip control catch the mouse messages itself, without anyone relaying them.
  record.info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  record.info.hwnd = GetParent(control);
  record.info.uId = reinterpret_cast<UINT_PTR>(control);
  SetText(record, textId);
}

void MakeRectToolInfo(TToolRecord& record, HWND window, const VShortRect* rect, UINT_PTR toolId,
                      int32_t textId) {
  record.info = TTTOOLINFOA{};
  record.info.cbSize = sizeof record.info;
  record.info.uFlags = TTF_SUBCLASS;
  record.info.hwnd = window;
  record.info.uId = toolId;
  if (rect) record.info.rect = ClientRect(*rect);
  SetText(record, textId);
}

std::string LoadToolTipText(int32_t textId) { return ReplaceTilde(LoadResString(textId, 0)); }
