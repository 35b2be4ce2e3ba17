/*
 * Keeps native check boxes and settings parameters in step in both directions, and gives static
 * labels and a size grip their own look. A parameter change reaches the box as BM_SETCHECK; a
 * click or key first lets the button change itself, then its state is copied to the parameter.
 * Both directions compare before they write, which ends the echo between them. The decontamination
 * box also listens to areas and colour lists, since these can decide whether it is enabled.
 */
#include "ui/ParameterControls.h"

#include "keepdrop/KeepDropOp.h"

#include "core/framework/SettingsParameters.h"
#include "core/host/DocumentChannels.h"
#include "keepdrop/KeepDropColourLists.h"

#include "base/RunTime.h"

#include <iterator>

// ---- TParameterCheckBox ----

bool TParameterCheckBox::Create(HWND parent, int32_t id, const RECT& rect, const wchar_t* title) {
  // BS_AUTOCHECKBOX makes the button toggle itself, so the code here only reads the state
  // afterwards.
  if (!CreateControl(L"BUTTON", title, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, rect,
                     parent, id))
    return false;
  // Shows the parameter's present value at once, without waiting for its next change; the key is
  // not used.
  ParameterChanged(0);
  return true;
}

bool TParameterCheckBox::AttachItem(HWND dialog, int32_t id) {
  if (!TControlWindow::AttachItem(dialog, id)) return false;
  ParameterChanged(0);
  return true;
}

int32_t TParameterCheckBox::CheckState() const {
  return Handle() ? int32_t(SendMessageW(Handle(), BM_GETCHECK, 0, 0)) : 0;
}

// With no parameter observed the value is 0, so the box shows unchecked.
int32_t TParameterCheckBox::ParameterValue() const {
  TParameter* p = FirstObserved();
  return p ? p->value : 0;
}

// The message sent here comes back through HandleMessage to OnSetCheck. When the value goes from 0
// to 1, the box is at 0 and gets BM_SETCHECK with 1; OnSetCheck then finds the value already 1 and
// stops.
void TParameterCheckBox::ParameterChanged(uint32_t) {
  if (!Handle()) return;
  const int32_t value = ParameterValue();
  if (CheckState() != value) SendMessageW(Handle(), BM_SETCHECK, WPARAM(value), 0);
}

void TParameterCheckBox::OnSetCheck(int32_t state) {
  TParameter* p = FirstObserved();
  if (p && p->value != state) SetParameterValue(state);
}

// Catches a toggle that has not reached the parameter yet. The comparison uses the clamped state:
// if Clamp turns 2 into 1 and the value is 1, nothing is written.
void TParameterCheckBox::KeepInStep() {
  TParameter* p = FirstObserved();
  if (!p) return;
  const int32_t state = CheckState();
  if (p->value != p->Clamp(state)) OnSetCheck(state);
}

LRESULT TParameterCheckBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BM_SETCHECK: {
      // The box shows the state first, then the setting follows.
      const LRESULT result = ControlHandling(message, wParam, lParam);
      OnSetCheck(int32_t(wParam));
      return result;
    }
    case WM_LBUTTONUP:
    case WM_KEYUP:
    case WM_CHAR:
    case BM_CLICK: {
      // The button toggles inside this call, so reading the state earlier would give the old one.
      const LRESULT result = ControlHandling(message, wParam, lParam);
      KeepInStep();
      return result;
    }
    default:
      return ControlHandling(message, wParam, lParam);
  }
}

// ---- decontamination ----

namespace {

// While this is null the real test decides.
bool (*gDecontaminationTest)() = nullptr;

}  // namespace

bool DecontaminationPossible() {
  if (gDecontaminationTest) return gDecontaminationTest();
  return CanDecontaminate();
}

void SetDecontaminationTestForTests(bool (*test)()) { gDecontaminationTest = test; }

TDecontaminateCheckBox::TDecontaminateCheckBox() {
  fKeepArea = &GetKeepArea();
  fDropArea = &GetDropArea();
  try {
    fKeepArea->AddListener(this);
    fDropArea->AddListener(this);
    KeepColours->AddListener(this);
    DropColours->AddListener(this);
    KeepHighlightColours->AddListener(this);
    DropHighlightColours->AddListener(this);
    Decontaminate->AddObserver(this);
  } catch (...) {
    fKeepArea->RemoveListener(this);
    fDropArea->RemoveListener(this);
    throw;
  }
}

TDecontaminateCheckBox::~TDecontaminateCheckBox() {
  // The areas and lists outlive the pane that holds the box; the lists
  // forget a listener by themselves when it goes.
  if (TRunTime::Started()) {
    fKeepArea->RemoveListener(this);
    fDropArea->RemoveListener(this);
  }
}

// Shows the stored setting only while decontamination is possible. With the setting at 1 and
// decontamination impossible, the box turns unchecked and disabled but the setting stays 1; the
// next change that makes it possible checks the box again.
void TDecontaminateCheckBox::Update() {
  if (!Handle()) return;
  const bool possible = DecontaminationPossible();
  const bool wanted = possible && Decontaminate->value != 0;
  if (CheckState() != int32_t(wanted))
    SendMessageW(Handle(), BM_SETCHECK, wanted ? BST_CHECKED : BST_UNCHECKED, 0);
  EnableWindow(Handle(), possible);
}

// All three notifications lead to the same full recomputation, so their order and arguments do not
// matter.
void TDecontaminateCheckBox::ParameterChanged(uint32_t) { Update(); }
void TDecontaminateCheckBox::AreaChanged(TKeepDropArea&, const VRect&) { Update(); }
void TDecontaminateCheckBox::ListChanged(TKeepDropList&) { Update(); }

void TDecontaminateCheckBox::OnSetCheck(int32_t state) {
  // While decontamination is impossible the box shows unchecked, and that
  // must not clear the stored setting.
  if (!DecontaminationPossible()) return;
  // Compares with the clamped state, so a state that would end at the stored value causes no
  // write.
  if (Decontaminate->value != Decontaminate->Clamp(state)) SetParameterValue(state);
}

// ---- CStaticWithCustomFont ----

bool CStaticWithCustomFont::Create(HWND parent, int32_t id, const RECT& rect, const wchar_t* text,
                                   DWORD style) {
  // An alignment such as SS_CENTER passed in style is read back from the window when it paints.
  return CreateControl(L"STATIC", text, WS_CHILD | WS_VISIBLE | style, rect, parent, id);
}

// Starts from the stock GUI font, whose size is kept. Weight and italic are always overwritten
// from fStyle, and a face name is cut to 31 characters plus the terminator.
LOGFONTW CStaticWithCustomFont::PaintFont() const {
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  if (!fFace.empty() && _wcsicmp(fFace.c_str(), font.lfFaceName) != 0) {
    lstrcpynW(font.lfFaceName, fFace.c_str(), LF_FACESIZE);
  }
  font.lfWeight = (fStyle & kBold) ? FW_BOLD : FW_NORMAL;
  font.lfItalic = (fStyle & kItalic) ? TRUE : FALSE;
  return font;
}

LRESULT CStaticWithCustomFont::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return ControlHandling(message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Handle(), &ps);
  if (!dc) return 0;
  const LOGFONTW description = PaintFont();
  HFONT font = CreateFontIndirectW(&description);
  // RestoreDC puts the previous font back before DeleteObject runs; a font still selected into a
  // device context must not be deleted.
  const int saved = SaveDC(dc);
  if (font) SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  RECT client;
  GetClientRect(Handle(), &client);
  wchar_t text[512];
  // Text beyond 511 characters is not drawn.
  const int length = GetWindowTextW(Handle(), text, int(std::size(text)));
  // The type bits hold one number rather than separate flags, hence the comparison by equality;
  // any type other than centre or right is drawn from the left.
  const LONG style = GetWindowLongW(Handle(), GWL_STYLE) & SS_TYPEMASK;
  const UINT align = style == SS_CENTER ? DT_CENTER : style == SS_RIGHT ? DT_RIGHT : DT_LEFT;
  // As a dialog label: "&" marks the mnemonic, and the text keeps its lines.
  DrawTextW(dc, text, length, &client, align);
  RestoreDC(dc, saved);
  if (font) DeleteObject(font);
  EndPaint(Handle(), &ps);
  return 0;
}

// ---- CSizeGrip ----

bool CSizeGrip::Create(HWND parent) {
  // Takes the size of the system's scroll bars, so the grip fills the corner where two of them
  // would meet.
  const RECT rect{0, 0, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
  return CreateControl(L"SCROLLBAR", L"", WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP, rect, parent, kId);
}

LRESULT CSizeGrip::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_SETCURSOR) return ControlHandling(message, wParam, lParam);
  // The cursor depends on whether the grip is enabled. Returning TRUE ends the handling of
  // WM_SETCURSOR, so no default cursor replaces it.
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(IsWindowEnabled(Handle()) ? 32642 : 32512)));
  return TRUE;
}
