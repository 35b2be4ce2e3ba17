// Controls that keep a system control and a setting in step, and two
// display controls: a static text in a face of its own and the work
// window's size grip.
#pragma once

#include "core/framework/Parameter.h"
#include "core/framework/win/ControlWindow.h"
#include "keepdrop/KeepDropArea.h"
#include "keepdrop/KeepDropList.h"

#include <windows.h>

#include <cstdint>
#include <string>

// A check box bound to a boolean parameter (which its owner attaches with
// AddObserver). Every check state the box takes, by a click, a key or a
// BM_SETCHECK, is written to the parameter, and a parameter change sets it.
class TParameterCheckBox : public TControlWindow, public TParameterUI {
 public:
  TParameterCheckBox() = default;

  // An automatic check box, visible, with the control id.
  bool Create(HWND parent, int32_t id, const RECT& rect, const wchar_t* title);
  // The dialog's check box of that id taken into this object, showing the
  // parameter's value at once.
  bool AttachItem(HWND dialog, int32_t id);
  int32_t CheckState() const;

  void ParameterChanged(uint32_t key) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // The state the box took is offered to the parameter.
  virtual void OnSetCheck(int32_t state);
  // The parameter's value, 0 without one.
  int32_t ParameterValue() const;

 private:
  // After the control's own handling of input that may toggle the box: a
  // system whose click does not come back through BM_SETCHECK is caught here.
  void KeepInStep();
};

// The decontaminate setting's box: offered (enabled) only while
// decontamination is possible, unchecked and disabled otherwise, while
// 'Deco' keeps its stored value.
class TDecontaminateCheckBox : public TParameterCheckBox,
                               public TKeepDropAreaUI,
                               public TKeepDropListUI {
 public:
  // Listens to the keep and drop areas, the four colour lists and 'Deco';
  // needs a run.
  TDecontaminateCheckBox();
  ~TDecontaminateCheckBox() override;

  void Update();

  void ParameterChanged(uint32_t key) override;
  void AreaChanged(TKeepDropArea& area, const VRect& rect) override;
  void ListChanged(TKeepDropList& list) override;

 protected:
  void OnSetCheck(int32_t state) override;

 private:
  TKeepDropArea* fKeepArea = nullptr;
  TKeepDropArea* fDropArea = nullptr;
};

// Whether decontamination is possible now: the host lets the plug-in write
// colour, and there is keep and drop information (an area seed or a valid
// colour on each side).
bool DecontaminationPossible();
// Tests decide the answer; null restores the rule above.
void SetDecontaminationTestForTests(bool (*test)());

// A static text drawn in a chosen face (empty: the default GUI font's),
// bold for style value 4 and italic for value 2.
class CStaticWithCustomFont : public TControlWindow {
 public:
  static constexpr int32_t kBold = 4;
  static constexpr int32_t kItalic = 2;
  CStaticWithCustomFont(const std::wstring& face, int32_t style) : fFace(face), fStyle(style) {}

  bool Create(HWND parent, int32_t id, const RECT& rect, const wchar_t* text, DWORD style = 0);
  // The font description a paint uses.
  LOGFONTW PaintFont() const;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::wstring fFace;
  int32_t fStyle;
};

// The work window's size box: the diagonal sizing cursor while enabled,
// the arrow while the work window is maximized and the grip disabled.
class CSizeGrip : public TControlWindow {
 public:
  static constexpr int32_t kId = 132;
  bool Create(HWND parent);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
