/*
 * Runs the modal dialog that edits the path settings in place, so each change reaches the
 * preference object before OK is pressed. Slider moves and typed text both end in OnUpdateValue,
 * which keeps field, edit and slider in step and then asks for a preview. UpdatePreview loads a
 * picture only when its number changes, and OnPaint draws it inside the frame measured by
 * OnInitDialog.
 */
#include "paths/win/CreatePathDlg.h"

#include "core/framework/Messages.h"
#include "core/host/DocumentChannels.h"
#include "core/host/PlugIn.h"
#include "core/framework/win/HostWindow.h"
#include "paths/CreatePathDialog.h"
#include "paths/PathPreference.h"

#include <commctrl.h>

#include <stdexcept>

namespace {
int32_t SliderPosition(HWND slider) { return int32_t(SendMessageW(slider, TBM_GETPOS, 0, 0)); }
}  // namespace

CCreatePathDlg::CCreatePathDlg(TPathPreference& settings)
    : CModalDialog(kTemplate), fSettings(settings) {}

bool CCreatePathDlg::OnInitDialog() {
  const bool hasChannel = GetFilterMaskChannel() != nullptr;
  // Without document info from the host, the selection button is disabled as if nothing were
  // selected.
  const bool hasSelection = HostCallbacks.documentInfo && HostCallbacks.documentInfo->selection;
  EnableWindow(Item(kChannelButton), hasChannel);
  EnableWindow(Item(kSelectionButton), hasSelection);
  CheckRadioButton(Handle(), kChannelButton, kSelectionButton,
                   fSettings.source == TPathPreference::kSourceChannel ? kChannelButton
                                                                       : kSelectionButton);
  struct {
    int32_t slider, edit, maximum, value;
  } const rows[] = {{kChokeSlider, kChokeEdit, TPathPreference::kMaxChoke, fSettings.choke},
                    {kToleranceSlider, kToleranceEdit, TPathPreference::kMaxTolerance,
                     fSettings.tolerance}};
  for (const auto& r : rows) {
    HWND slider = Item(r.slider);
    // The range must come before the position and the texts: a trackbar cuts a position to its
    // current range, and OnUpdateValue reads its limits back from the slider.
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, r.maximum));
    SendMessageW(slider, TBM_SETTICFREQ, 10, 0);
    SendMessageW(slider, TBM_SETPOS, TRUE, r.value);
  }
  // Setting the texts raises their update notifications, which load the
  // first preview.
  for (const auto& r : rows) {
    SendMessageW(Item(r.edit), EM_LIMITTEXT, 3, 0);
    SetItemText(r.edit, std::to_string(r.value));
  }
  SendMessageW(Item(kHelpIcon), STM_SETICON, WPARAM(LoadIconW(nullptr, MAKEINTRESOURCEW(32514) /* the question mark */)), 0);
  GetWindowRect(Item(kPreviewFrame), &fPreviewFrame);
  // The frame is measured in screen coordinates; mapping its two corners into client coordinates
  // lets OnPaint and InvalidateRect use it directly.
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&fPreviewFrame), 2);
  return true;
}

bool CCreatePathDlg::OnCommand(int32_t id, int32_t code, HWND control) {
  // Both notifications of a change: not every system sends the update one
  // when a text is set, and reading the same text twice changes nothing.
  const bool edited = code == EN_UPDATE || code == EN_CHANGE;
  if (edited && id == kChokeEdit) {
    OnUpdateChoke();
    return true;
  }
  if (edited && id == kToleranceEdit) {
    OnUpdateTolerance();
    return true;
  }
  if (code == BN_CLICKED && id == kSelectionButton) {
    OnSelectionSource();
    return true;
  }
  if (code == BN_CLICKED && id == kChannelButton) {
    OnChannelSource();
    return true;
  }
  return CModalDialog::OnCommand(id, code, control);
}

void CCreatePathDlg::OnHScroll(int32_t code, int32_t, HWND scrollBar) {
  if (code == TB_ENDTRACK) return;
  if (scrollBar && scrollBar == Item(kChokeSlider)) {
    fSettings.choke = SliderPosition(scrollBar);
    // Setting the text raises the edit's notification, which comes back through OnUpdateValue; the
    // slider already stands at that value, so it isn't moved again.
    SetItemText(kChokeEdit, std::to_string(fSettings.choke));
  } else if (scrollBar && scrollBar == Item(kToleranceSlider)) {
    fSettings.tolerance = SliderPosition(scrollBar);
    SetItemText(kToleranceEdit, std::to_string(fSettings.tolerance));
  }
  UpdatePreview();
}

// The limits come from the slider, so both settings share this code. A tolerance typed as 250
// becomes 200, with a beep.
void CCreatePathDlg::OnUpdateValue(int32_t editId, int32_t sliderId, int32_t& field) {
  HWND slider = Item(sliderId);
  const int32_t low = int32_t(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0));
  const int32_t high = int32_t(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0));
  const TEditValue v = ParseEditValue(ItemText(editId), low, high);
  field = v.value;
  if (v.clamped) {
    MessageBeep(MB_OK);
    HWND edit = Item(editId);
    // This raises the notification again, and the nested call finds a value within the range, so
    // the correction doesn't repeat.
    SetItemText(editId, std::to_string(v.value));
    // Selecting the whole text lets the next keystroke replace the corrected number.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  }
  // TBM_SETPOS sends no scroll message, so this doesn't lead back into OnHScroll.
  if (SliderPosition(slider) != v.value) SendMessageW(slider, TBM_SETPOS, TRUE, v.value);
  UpdatePreview();
}

void CCreatePathDlg::OnUpdateChoke() { OnUpdateValue(kChokeEdit, kChokeSlider, fSettings.choke); }

void CCreatePathDlg::OnUpdateTolerance() {
  OnUpdateValue(kToleranceEdit, kToleranceSlider, fSettings.tolerance);
}

void CCreatePathDlg::OnSelectionSource() {
  if (IsDlgButtonChecked(Handle(), kSelectionButton) == BST_CHECKED)
    fSettings.source = TPathPreference::kSourceSelection;
}

void CCreatePathDlg::OnChannelSource() {
  if (IsDlgButtonChecked(Handle(), kChannelButton) == BST_CHECKED)
    fSettings.source = TPathPreference::kSourceChannel;
}

// Choke 50 and tolerance 30 are nearest to entries 2 and 1, giving bitmap 4000 + 20 + 1 = 4021.
// The id starts at -1, so the first call always loads. The id is kept even if loading fails; then
// only the frame is drawn until another id is due.
void CCreatePathDlg::UpdatePreview() {
  const int32_t id = GetPreviewBitmapId();
  if (id == fPreviewId) return;
  fPreviewId = id;
  fPreview.reset(LoadBitmapW(static_cast<HINSTANCE>(ModuleHandle), MAKEINTRESOURCEW(id)));
  if (Handle()) InvalidateRect(Handle(), &fPreviewFrame, FALSE);
}

bool CCreatePathDlg::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(Handle(), &paint);
  if (!dc) return true;
  FrameRect(dc, &fPreviewFrame, GetSysColorBrush(COLOR_WINDOWTEXT));
  if (fPreview) {
    if (HDC source = CreateCompatibleDC(dc)) {
      HGDIOBJ old = SelectObject(source, fPreview.get());
      // Moved in by one pixel on each side to spare the frame, and copied unscaled: a larger
      // picture is cropped.
      BitBlt(dc, fPreviewFrame.left + 1, fPreviewFrame.top + 1,
             fPreviewFrame.right - fPreviewFrame.left - 2, fPreviewFrame.bottom - fPreviewFrame.top - 2,
             source, 0, 0, SRCCOPY);
      // The bitmap must leave the memory context before that is deleted, since fPreview still owns
      // it and GDI can't delete a bitmap that is selected into a context.
      SelectObject(source, old);
      DeleteDC(source);
    }
  }
  EndPaint(Handle(), &paint);
  return true;
}

bool RunCreatePathDialog() {
  CCreatePathDlg dialog(PathPreference());
  const INT_PTR result = dialog.DoModal(GetHostWindow());
  // A dialog that could not be created is reported as an error, so that the caller doesn't take it
  // for a Cancel, which returns false.
  if (result == -1) throw std::runtime_error(LoadResString(1002, 0));
  return result == IDOK;
}
