// The Choke command's dialog on template 191: a slider in tens and an edit
// of the amount in percent of a pixel, both editing the amount it is given
// in place, so that Cancel keeps what was changed (it only applies nothing).
#pragma once

#include "core/framework/win/ModalDialog.h"

#include <windows.h>

#include <cstdint>

class CChokeDialog : public CModalDialog {
 public:
  enum : int32_t {
    kTemplate = 191,
    kIcon = 1906,
    kAmountEdit = 1908,
    kSlider = 1924,
  };

  explicit CChokeDialog(int32_t* amount);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int32_t id, int32_t code, HWND control) override;
  void OnHScroll(int32_t code, int32_t position, HWND scrollBar) override;
  // The edit's text into the amount and the slider, by the dialog's rules.
  void OnUpdateChoke();
  // The system's default beep for refused or held input.
  virtual void Beep();

 private:
  int32_t* fAmount;
};

// Runs the dialog modally over the run's window on the amount; true when it
// closed with OK. A dialog the system cannot make throws.
bool RunChokeDialog(int32_t* amount);
