/*
 * Builds the option panes as children of one fixed-size palette window and swaps the visible one
 * when the tool changes. The pane set hangs on a pointer local to this code: OnCreate fills it
 * once every pane exists and the destructor empties it, so a lookup by tool gives null outside
 * that span. OnCreate sizes the window around the controls of all panes together, and a later
 * switch only hides and shows. Place, visibility and the tablet switch travel through the
 * preference record.
 */
#include "ui/OptionsPalette.h"

#include "core/framework/Application.h"
#include "core/framework/OptionsPaletteRules.h"
#include "core/framework/WindowPlacement.h"
#include "ui/PaletteRegistry.h"
#include "ui/WorkWindow.h"

#include <vector>

namespace {
// The pane set of the palette that exists, or none.
TOptionsPaneSet* gPaneSet = nullptr;

template <class P>
std::unique_ptr<TOptionsPane> Make() {
  return std::make_unique<P>();
}
}  // namespace

TOptionsPaneSet::TOptionsPaneSet()
    : fPanes{Make<AirbrushOptionsPane>(),    Make<BlurOptionsPane>(),       Make<BrushOptionsPane>(),
             Make<ChiselOptionsPane>(),      Make<EyedropperOptionsPane>(), Make<HighlighterOptionsPane>(),
             Make<MagicBrushOptionsPane>(),  Make<MagicFillOptionsPane>(),  Make<MagicPenOptionsPane>(),
             Make<MagicWandOptionsPane>(),   Make<NoOptionsPane>(),         Make<PenOptionsPane>()} {}

// Stops at the first failure. Panes made before it keep their windows until the set is destroyed,
// so the caller must drop the set when this returns false.
bool TOptionsPaneSet::Create(HWND palette) {
  fParent = palette;
  for (auto& pane : fPanes)
    if (!pane->Create(palette)) return false;
  return true;
}

TOptionsPane* TOptionsPaneSet::Pane(int32_t templateId) const {
  for (const auto& pane : fPanes)
    if (pane->TemplateId() == templateId) return pane.get();
  return nullptr;
}

// Goes from tool to template to pane. Tools that share a template get the same pointer, which is
// what ShowPaneFor compares.
TOptionsPane* OptionsPaneForTool(int32_t toolId) {
  if (!gPaneSet) return nullptr;
  const auto pane = OptionsPaneTemplateForTool(toolId);
  return pane ? gPaneSet->Pane(*pane) : nullptr;
}

TOptionsPalette::~TOptionsPalette() {
  // The panes' controls and dialogs go while the palette's window stands.
  delete gPaneSet;
  // Cleared so that a later OptionsPaneForTool finds none instead of a deleted set.
  gPaneSet = nullptr;
}

LRESULT TOptionsPalette::OnCreate(LPARAM lParam) {
  // Returning -1 from WM_CREATE makes the window creation fail, here and for the panes below.
  if (FPaletteWindow::HandleMessage(WM_CREATE, 0, lParam) == -1) return -1;
  // A palette of fixed size: its panes do not grow.
  SetWindowLongPtrW(Handle(), GWL_STYLE,
                    (GetWindowLongPtrW(Handle(), GWL_STYLE) & ~LONG_PTR(WS_THICKFRAME)) | WS_CLIPCHILDREN);
  // Windows caches the frame; a changed style takes effect on it only after SWP_FRAMECHANGED.
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  delete gPaneSet;
  gPaneSet = nullptr;
  // The set stays local until all its panes exist. On failure it is destroyed on return and
  // gPaneSet remains null.
  auto panes = std::make_unique<TOptionsPaneSet>();
  if (!panes->Create(Handle())) return -1;
  gPaneSet = panes.release();
  if (TOptionsPane* none = gPaneSet->Pane(kNoOptionsPane)) ShowWindow(none->Handle(), SW_SHOW);
  fShownTool = 0;
  FitToPanes();
  return 0;
}

// Measures the child controls of every pane, hidden ones included, so the panes must have been
// created before this runs.
void TOptionsPalette::FitToPanes() {
  if (!gPaneSet) return;
  RECT window{};
  GetWindowRect(Handle(), &window);
  std::vector<TOptionsExtent> corners;
  for (const auto& pane : gPaneSet->Panes()) {
    for (HWND c = GetWindow(pane->Handle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      RECT r{};
      GetWindowRect(c, &r);
      // Corners count from the palette's outer corner, not its client area, so the left and top
      // frame are already included: a control ending at screen x 340 in a window starting at 100
      // gives 240.
      corners.push_back({int32_t(r.right - window.left), int32_t(r.bottom - window.top)});
    }
  }
  const TOptionsExtent size = OptionsPaletteExtent(corners);
  SetWindowPos(Handle(), nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TOptionsPalette::ShowPaneFor(int32_t toolId) {
  TOptionsPane* old = OptionsPaneForTool(fShownTool);
  TOptionsPane* now = OptionsPaneForTool(toolId);
  // Returns before fShownTool changes, so it may still name an earlier tool; that tool leads to
  // the same pane, and the next switch still hides the right one.
  if (old == now) return;
  if (old && old->Handle()) ShowWindow(old->Handle(), SW_HIDE);
  fShownTool = toolId;
  if (now && now->Handle()) ShowWindow(now->Handle(), SW_SHOW);
}

void TOptionsPalette::Reset() {
  HWND main = TheApplication ? static_cast<HWND>(TheApplication->MainWindow()) : nullptr;
  auto* work = dynamic_cast<TWorkWindow*>(TWindowObject::FromHandle(main));
  // Without a work window the palette is placed against the top and right edge of the primary
  // screen.
  int32_t fitTop = 0, fitRight = GetSystemMetrics(SM_CXSCREEN);
  if (work) {
    const VShortRect a = GetFitArea(*work);
    fitTop = a.top;
    fitRight = a.right;
  }
  int32_t tipsWidth = 0;
  if (ToolTipsPalette && ToolTipsPalette->Handle()) {
    RECT r{};
    GetClientRect(ToolTipsPalette->Handle(), &r);
    tipsWidth = r.right;
  }
  RECT own{};
  GetWindowRect(Handle(), &own);
  const TOptionsPlace to = OptionsPaletteDefaultPlace(fitTop, fitRight, tipsWidth, own.right - own.left);
  constexpr UINT kQuiet = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE;
  SetWindowPos(Handle(), nullptr, -16383, -16383, 0, 0, kQuiet | SWP_SHOWWINDOW);
  SetWindowPos(Handle(), nullptr, to.left, to.top, 0, 0, kQuiet);
  // SW_SHOWNA shows the palette without taking the activation from the current window.
  ShowWindow(Handle(), SW_SHOWNA);
  shown = true;
  hiddenByTab = false;
}

// A foreign key or a record that does not decode changes nothing.
void TOptionsPalette::ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool) {
  if (key != kOptionsPaletteRecordKey) return;
  const auto record = DecodeOptionsPaletteRecord(length, payload);
  if (!record) return;
  TTessaryApplication::sTabletPressureEnabled = record->tablet != 0 ? 1 : 0;
  MoveClientTo({record->top, record->left});
  // Must follow the move, as it corrects the place just restored.
  KeepWindowOnScreen(Handle());
  ShowPalette(false);
  // The palette is hidden for now, and the saved wish to see it waits in this flag, which
  // WriteRecords also counts as visible.
  hiddenByTab = record->visible;
}

void TOptionsPalette::WriteRecords() {
  TOptionsPaletteRecord r;
  // A palette that is only hidden by Tab is saved as visible, so it is not lost in the next run.
  r.visible = shown || hiddenByTab;
  // The client corner is saved because ReadRecord restores it with MoveClientTo; the window corner
  // would shift the palette by its frame on each run.
  const VShortRect client = CutToShortRect(ClientScreenRect());
  r.top = client.top;
  r.left = client.left;
  r.tablet = TTessaryApplication::sTabletPressureEnabled;
  const auto payload = EncodeOptionsPaletteRecord(r);
  WritePreferenceRecord(kOptionsPaletteRecordKey, kOptionsPaletteRecordSize, payload.data());
}

LRESULT TOptionsPalette::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return OnCreate(lParam);
  return FPreferencePaletteWindow::HandleMessage(message, wParam, lParam);
}
