// A clicking tool (bucket fill, magic wand) driven through the tool
// framework's dispatchers over a mini host document shown whole at 100 %:
// view points are document pixels. The cursors shown are watched.
#pragma once

#include "core/framework/Cursor.h"
#include "core/framework/HostDoc.h"
#include "core/framework/Tool.h"
#include "tests/support/FakeViewWindow.h"
#include "tests/support/ToolView.h"
#include "tests/tools/MagicHost.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace tooltest {

// The tests select their tool once this is built; the host's arguments are
// the mini host document's.
struct TToolClickRun {
  magictest::TMagicHost b;
  TWorkView view;
  TFakeViewWindow window{view};
  TCursorWatch cursors;
  TCursorPortOverride port{cursors};

  template <class... HostArguments>
  explicit TToolClickRun(HostArguments&&... arguments) : b(std::forward<HostArguments>(arguments)...) {
    view.SetDocument(&THostDoc::Instance());
    view.visible = VRect{0, 0, int32_t(b.height), int32_t(b.width)};
  }
  ~TToolClickRun() {
    FTool::PopToTool(nullptr);
    view.SetDocument(nullptr);
  }
  uint16_t Full() const { return b.depth == 16 ? 32768 : 255; }
  size_t History() const { return THostDoc::Instance().HistoryLength(); }
};

}  // namespace tooltest
