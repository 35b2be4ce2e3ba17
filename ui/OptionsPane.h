// The tool option panes: child dialogs on templates 106 to 117 whose
// controls are bound to the tools' parameters by the table in
// core/framework/OptionsPaletteRules.h. A pane binds its controls and
// registers their tips when its dialog starts, and fills the value displays
// once; from then on the sliders keep the displays current.
#pragma once

#include "core/framework/OptionsPaletteRules.h"
#include "core/framework/Parameter.h"
#include "core/framework/win/ChildDialog.h"
#include "ui/ParameterControls.h"
#include "ui/Slider.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

// The parameter an option pane binds under a key: the tools' own, the
// keep/drop threshold pair (1021) and the shared settings; none when the
// run has no such parameter.
TParameter* FindOptionsParameter(uint32_t key);

class TOptionsPane : public CChildDialog {
 public:
  explicit TOptionsPane(int32_t templateId) : fTemplate(templateId) {}
  ~TOptionsPane() override;

  int32_t TemplateId() const { return fTemplate; }
  // The pane's dialog as a hidden child of the parent; false when the
  // system cannot make it.
  bool Create(HWND parent);

  // The bound slider or check box of a control id, or none.
  CSlider* Slider(int32_t controlId) const;
  TParameterCheckBox* CheckBox(int32_t controlId) const;
  // How often the pane was shown or hidden (WM_SHOWWINDOW), for the tests
  // that a tool sharing the shown pane leaves it alone.
  int32_t VisibilityChanges() const { return fVisibilityChanges; }

 protected:
  bool OnInitDialog() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void Bind(const TOptionsBinding& binding);
  void ReleaseControls();

  int32_t fTemplate;
  struct TBound {
    int32_t id;
    std::unique_ptr<CSlider> slider;
    std::unique_ptr<TParameterCheckBox> box;
  };
  std::vector<TBound> fBound;
  std::vector<std::unique_ptr<CStaticWithCustomFont>> fLabels;
  int32_t fVisibilityChanges = 0;
};

// The twelve panes by the tools they serve.
struct AirbrushOptionsPane : TOptionsPane { AirbrushOptionsPane() : TOptionsPane(kAirbrushPane) {} };
struct BlurOptionsPane : TOptionsPane { BlurOptionsPane() : TOptionsPane(kBlurPane) {} };
struct BrushOptionsPane : TOptionsPane { BrushOptionsPane() : TOptionsPane(kBrushPane) {} };
struct ChiselOptionsPane : TOptionsPane { ChiselOptionsPane() : TOptionsPane(kChiselPane) {} };
struct EyedropperOptionsPane : TOptionsPane { EyedropperOptionsPane() : TOptionsPane(kEyedropperPane) {} };
struct HighlighterOptionsPane : TOptionsPane { HighlighterOptionsPane() : TOptionsPane(kHighlighterPane) {} };
struct MagicBrushOptionsPane : TOptionsPane { MagicBrushOptionsPane() : TOptionsPane(kMagicBrushPane) {} };
struct MagicFillOptionsPane : TOptionsPane { MagicFillOptionsPane() : TOptionsPane(kMagicFillPane) {} };
struct MagicPenOptionsPane : TOptionsPane { MagicPenOptionsPane() : TOptionsPane(kMagicPenPane) {} };
struct MagicWandOptionsPane : TOptionsPane { MagicWandOptionsPane() : TOptionsPane(kMagicWandPane) {} };
struct NoOptionsPane : TOptionsPane { NoOptionsPane() : TOptionsPane(kNoOptionsPane) {} };
struct PenOptionsPane : TOptionsPane { PenOptionsPane() : TOptionsPane(kPenPane) {} };
