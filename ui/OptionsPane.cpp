/*
 * Connects the controls of a tool option dialog to the parameters they edit. When the dialog
 * starts, OnInitDialog walks the binding table of its template, and Bind wraps each listed item in
 * a slider or check box object whose parameter is mostly looked up by key. Those objects stay in
 * fBound, and the label objects in fLabels, until WM_DESTROY or the destructor releases them.
 */
#include "ui/OptionsPane.h"

#include "core/framework/ApplicationTargets.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/Tool.h"
#include "core/framework/ToolboxTool.h"
#include "core/framework/win/ToolTips.h"

#include <algorithm>

namespace {
// The tools whose parameters the panes show.
constexpr int32_t kToolsWithOptions[] = {3310, 3360, 3270, 3330, 3260, 3280, 3376, 3375, 3300};

// Gives null for an object that is not live at the moment, so callers need no check of their own
// before using Get.
template <class T>
TParameter* Live(TStatic<T>& parameter) {
  return parameter.Live() ? &parameter.Get() : nullptr;
}
}  // namespace

// The keys in the switch are answered there for good: a null result does not go on to the tools.
// Other keys are searched in the order of kToolsWithOptions and the first match wins, so a key
// used by two tools yields the parameter of the one listed earlier.
TParameter* FindOptionsParameter(uint32_t key) {
  switch (key) {
    case 1021:
      return Live(ThresholdTransition);
    case 'EyAA':
      return Live(EyedropperOption);
    case 'HilS':
      return Live(HighlighterSize);
    case 'PthE':
      // The pen's own edge, which the magic pen shares.
      return ApplicationTargets().PenEdgeSoftness();
    default:
      break;
  }
  for (int32_t id : kToolsWithOptions) {
    auto* tool = dynamic_cast<TToolboxTool*>(FindTool(id));
    // Skips an id without a tool as well as a tool of another class.
    if (!tool) continue;
    for (TParameter* p : {tool->GetParameter(), tool->GetSecondParameter()})
      if (p && p->key == key) return p;
  }
  return nullptr;
}

TOptionsPane::~TOptionsPane() {
  // The controls go before the dialog window, while it still stands.
  ReleaseControls();
  Destroy();
}

// Can run twice, on WM_DESTROY and again in the destructor; the second time the lists are empty
// and nothing happens.
void TOptionsPane::ReleaseControls() {
  fBound.clear();
  fLabels.clear();
}

bool TOptionsPane::Create(HWND parent) {
  // Template items of the slider class need the class before the dialog.
  if (!CSlider::RegisterSliderClass()) return false;
  return CChildDialog::Create(fTemplate, parent);
}

// Gives null for an unknown id and also for an id bound to a check box. The two-thumb sliders are
// returned here too, through their base class.
CSlider* TOptionsPane::Slider(int32_t controlId) const {
  for (const TBound& b : fBound)
    if (b.id == controlId) return b.slider.get();
  return nullptr;
}

TParameterCheckBox* TOptionsPane::CheckBox(int32_t controlId) const {
  for (const TBound& b : fBound)
    if (b.id == controlId) return b.box.get();
  return nullptr;
}

// Each entry that reaches fBound holds either a slider or a box, never both. If the item cannot be
// attached, the new object is dropped and no entry is added, while OnInitDialog carries on with
// the next binding.
void TOptionsPane::Bind(const TOptionsBinding& b) {
  TBound bound{b.controlId, nullptr, nullptr};
  // A display id of 0 means that the binding has no such display.
  HWND first = b.firstDisplay ? Item(b.firstDisplay) : nullptr;
  HWND second = b.secondDisplay ? Item(b.secondDisplay) : nullptr;
  switch (b.kind) {
    case EOptionsControl::kSlider: {
      auto slider = std::make_unique<CSlider>(FindOptionsParameter(b.key));
      if (!slider->AttachItem(Handle(), b.controlId)) return;
      // The label window is set before the update, so that the first text has somewhere to go.
      slider->SetLabelWindow(first);
      slider->UpdateLabel();
      AddToolTip(slider->Handle(), b.upperTip);
      bound.slider = std::move(slider);
      break;
    }
    case EOptionsControl::kBrushSlider:
    case EOptionsControl::kThresholdSlider: {
      // A missing parameter and one that is not a TDoubleParameter both arrive as null; the slider
      // is still built.
      auto* pair = dynamic_cast<TDoubleParameter*>(FindOptionsParameter(b.key));
      std::unique_ptr<CDoubleSlider> slider;
      if (b.kind == EOptionsControl::kBrushSlider) slider = std::make_unique<TBrushEdgeAndSizeSlider>(pair);
      else slider = std::make_unique<TThresholdAndTransitionSlider>(pair);
      if (!slider->AttachItem(Handle(), b.controlId)) return;
      // The first display is the upper half's thumb: the high value.
      slider->SetLabelWindows(first, second);
      slider->UpdateLabels();
      slider->AddToolTips(b.upperTip, b.lowerTip);
      bound.slider = std::move(slider);
      break;
    }
    case EOptionsControl::kCheckBox: {
      auto box = std::make_unique<TParameterCheckBox>();
      // Observing comes before attaching because AttachItem reads the first observed parameter to
      // set the check mark. In the other order a setting of 1 would first show as unchecked.
      if (TParameter* p = FindOptionsParameter(b.key)) p->AddObserver(box.get());
      if (!box->AttachItem(Handle(), b.controlId)) return;
      AddToolTip(box->Handle(), b.upperTip);
      bound.box = std::move(box);
      break;
    }
    case EOptionsControl::kDecontaminate: {
      // Takes no key from the binding: the box registers with its parameter in its own
      // constructor.
      auto box = std::make_unique<TDecontaminateCheckBox>();
      if (!box->AttachItem(Handle(), b.controlId)) return;
      AddToolTip(box->Handle(), b.upperTip);
      bound.box = std::move(box);
      break;
    }
  }
  fBound.push_back(std::move(bound));
}

bool TOptionsPane::OnInitDialog() {
  for (const TOptionsBinding& b : OptionsPaneBindings(fTemplate)) Bind(b);
  for (int32_t id : kPaneTitleLabels) {
    // Not every template has each title label; an absent one is skipped.
    if (!Item(id)) continue;
    auto label = std::make_unique<CStaticWithCustomFont>(L"", CStaticWithCustomFont::kBold);
    if (label->AttachItem(Handle(), id)) fLabels.push_back(std::move(label));
  }
  if (Item(kPaneHelpText)) {
    auto label = std::make_unique<CStaticWithCustomFont>(L"", CStaticWithCustomFont::kItalic);
    if (label->AttachItem(Handle(), kPaneHelpText)) fLabels.push_back(std::move(label));
  }
  return false;
}

// Only watches: result stays untouched and false is returned for every message.
bool TOptionsPane::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // ShowWindow calls only, not the palette's own showing and hiding.
  if (message == WM_SHOWWINDOW && lParam == 0) ++fVisibilityChanges;
  // The controls first, while their windows stand.
  if (message == WM_DESTROY) ReleaseControls();
  return false;
}
