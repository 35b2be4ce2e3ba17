// A painting tool driven through the tool framework's dispatchers over a
// mini host document, its stroke points scripted into the sampler's ring.
// The view's client area sits at screen (100, 200); the document is shown
// whole at 100 %.
#pragma once

#include "core/framework/HostDoc.h"
#include "core/framework/MouseSampler.h"
#include "core/framework/Tool.h"
#include "tests/support/FakeViewWindow.h"
#include "tests/support/ToolView.h"
#include "tests/tools/MagicHost.h"
#include "tools/BrushEngine.h"

#include <cstddef>
#include <cstdint>

namespace tooltest {

// The sampler thread finds the button up and writes nothing: the tests
// write the ring themselves, as the one writer.
class TButtonUp final : public IMouseSampleSource {
 public:
  TStrokePoint PointerPosition() override { return TStrokePoint{0, 0}; }
  bool ShiftDown() override { return false; }
  bool PrimaryButtonDown() override { return false; }
};

constexpr VShortPoint kScreenOrigin{100, 200};

// The tests select their tool once this is built.
struct TToolStrokeRun {
  magictest::TMagicHost b;
  TWorkView view;
  TFakeViewWindow window{view};
  TButtonUp buttonUp;
  TMouseSampleSourceOverride source{buttonUp};
  VShortPoint last{0, 0};

  explicit TToolStrokeRun(int32_t depth) : b(depth) {
    window.screenOrigin = kScreenOrigin;
    view.SetDocument(&THostDoc::Instance());
    view.visible = VRect{0, 0, int32_t(b.height), int32_t(b.width)};
    ResetStrokeRing();
    SetDitherPosition(255);
  }
  ~TToolStrokeRun() {
    StopMouseSampler();
    FTool::PopToTool(nullptr);
    view.SetDocument(nullptr);
  }

  // Points are {v, h} in document pixels.
  void Press(VShortPoint at, ModifierWord m = 0) {
    last = at;
    FTool::DispatchMouseDown(&view, at, m);
    // The thread has seen the button up; the press's own point goes too, so
    // from here the test writes every point of the ring.
    StopMouseSampler();
    ResetStrokeRing();
  }
  void Sample(VShortPoint at) {
    last = at;
    WriteStrokeSample(TStrokePoint{int16_t(at.v + kScreenOrigin.v), int16_t(at.h + kScreenOrigin.h)}, false, true);
  }
  void Drag() { FTool::DispatchMouseDrag(&view, last, 0); }
  void Release() {
    WriteStrokeSample(TStrokePoint{int16_t(last.v + kScreenOrigin.v), int16_t(last.h + kScreenOrigin.h)}, false,
                      false);
    FTool::DispatchMouseUp(&view, last, 0);
  }
  size_t History() const { return THostDoc::Instance().HistoryLength(); }
};

}  // namespace tooltest
