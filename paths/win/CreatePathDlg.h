// The Make Work Path dialog on template 226: the source radio buttons, the
// choke and tolerance sliders with their edits, and a preview picture of what
// the two settings give. It works on the path settings object directly.
#pragma once

#include "core/framework/win/ModalDialog.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <type_traits>

class TPathPreference;

class CCreatePathDlg : public CModalDialog {
 public:
  enum : int32_t {
    kTemplate = 226,
    kPreviewFrame = 1905,
    kChokeEdit = 1908,
    kToleranceEdit = 1919,
    kChokeSlider = 1920,
    kToleranceSlider = 1921,
    kHelpIcon = 1923,
    kChannelButton = 1943,
    kSelectionButton = 1944,
  };

  explicit CCreatePathDlg(TPathPreference& settings);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int32_t id, int32_t code, HWND control) override;
  void OnHScroll(int32_t code, int32_t position, HWND scrollBar) override;
  bool OnPaint() override;

 private:
  void OnUpdateChoke();
  void OnUpdateTolerance();
  void OnSelectionSource();
  void OnChannelSource();
  // An edit's value into its field and slider, clamped to the slider's range.
  void OnUpdateValue(int32_t editId, int32_t sliderId, int32_t& field);
  void UpdatePreview();

  struct TDeleteBitmap {
    void operator()(HBITMAP b) const { DeleteObject(b); }
  };
  using TBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, TDeleteBitmap>;

  TPathPreference& fSettings;
  int32_t fPreviewId = -1;
  TBitmap fPreview;
  RECT fPreviewFrame{0, 0, 0, 0};
};
