/*
 * Edits one amount through a slider and a text box that are kept in step. A slider move writes the
 * amount and then the text; a text change goes through ChokeEditAnswer, which decides the amount,
 * the beep, any rewriting of the text and the slider position. Both write straight through the
 * caller's pointer while the dialog is open.
 */
#include "ui/ChokeDialog.h"

#include "core/framework/Application.h"
#include "core/framework/ChokeDialogRules.h"
#include "core/framework/Messages.h"
#include "core/framework/win/MessageBoxOwner.h"

#include <commctrl.h>

#include <stdexcept>

namespace {
int32_t SliderPosition(HWND slider) { return int32_t(SendMessageW(slider, TBM_GETPOS, 0, 0)); }
}  // namespace

CChokeDialog::CChokeDialog(int32_t* amount) : CModalDialog(kTemplate), fAmount(amount) {}

bool CChokeDialog::OnInitDialog() {
  HWND slider = Item(kSlider);
  // The range by its two ends: the packed form carries no negative minimum
  // on every system.
  SendMessageW(slider, TBM_SETRANGEMIN, FALSE, kChokeSliderLowest);
  SendMessageW(slider, TBM_SETRANGEMAX, TRUE, kChokeSliderHighest);
  SendMessageW(slider, TBM_SETTICFREQ, kChokeSliderTicks, 0);
  SendMessageW(slider, TBM_SETPOS, TRUE, ChokeSliderPosition(*fAmount));
  SendMessageW(Item(kAmountEdit), EM_LIMITTEXT, kChokeEditLength, 0);
  // Setting the text can already call OnUpdateChoke, which reads the slider's range, so the range
  // is set before this.
  SetItemText(kAmountEdit, ChokeAmountText(*fAmount));
  SendMessageW(Item(kIcon), STM_SETICON,
               WPARAM(LoadIconW(nullptr, MAKEINTRESOURCEW(32514) /* the question mark */)), 0);
  return true;
}

bool CChokeDialog::OnCommand(int32_t id, int32_t code, HWND control) {
  // Both notifications of a change: not every system sends the update one
  // when a text is set, and reading the same text twice changes nothing.
  if (id == kAmountEdit && (code == EN_UPDATE || code == EN_CHANGE)) {
    OnUpdateChoke();
    return true;
  }
  return CModalDialog::OnCommand(id, code, control);
}

void CChokeDialog::OnHScroll(int32_t, int32_t, HWND scrollBar) {
  if (!scrollBar || scrollBar != Item(kSlider)) return;
  *fAmount = ChokeAmountOfSlider(SliderPosition(scrollBar));
  // The new text comes back through OnUpdateChoke, which passes *fAmount to the rules, so the
  // amount is stored first.
  SetItemText(kAmountEdit, ChokeAmountText(*fAmount));
}

void CChokeDialog::OnUpdateChoke() {
  HWND slider = Item(kSlider);
  HWND edit = Item(kAmountEdit);
  if (!slider || !edit) return;
  // The limits are read from the slider itself, so the text is held to the same range as the
  // thumb.
  const int32_t low = ChokeAmountOfSlider(int32_t(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0)));
  const int32_t high = ChokeAmountOfSlider(int32_t(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0)));
  const TChokeEditAnswer a = ChokeEditAnswer(ItemText(kAmountEdit), *fAmount, low, high);
  *fAmount = a.amount;
  if (a.beep) Beep();
  if (a.rewrite != TChokeEditAnswer::kKeepText) {
    const std::string text = ChokeAmountText(a.amount);
    SetItemText(kAmountEdit, text);
    if (a.rewrite == TChokeEditAnswer::kSelectAll) {
      SendMessageW(edit, EM_SETSEL, 0, -1);
      SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    } else {
      // An equal start and end select nothing and put the caret after the last character, where
      // typing goes on.
      SendMessageW(edit, EM_SETSEL, text.size(), text.size());
    }
  }
  // TBM_SETPOS sends no scroll message, so this does not lead back into OnHScroll.
  if (SliderPosition(slider) != a.sliderPosition) SendMessageW(slider, TBM_SETPOS, TRUE, a.sliderPosition);
}

void CChokeDialog::Beep() { MessageBeep(MB_OK); }

// True only for OK. A null amount gives false without showing a dialog; after a cancel *amount may
// already hold edits.
bool RunChokeDialog(int32_t* amount) {
  if (!amount) return false;
  CChokeDialog dialog(amount);
  HWND owner = TheApplication && TheApplication->MainWindow()
                   ? static_cast<HWND>(TheApplication->MainWindow())
                   : MessageBoxStandInOwner();
  const INT_PTR result = dialog.DoModal(owner);
  // A result of -1 means the dialog did not run, which is reported as an error and not as a
  // cancel.
  if (result == -1) throw std::runtime_error(LoadResString(1002, 0));
  return result == IDOK;
}
