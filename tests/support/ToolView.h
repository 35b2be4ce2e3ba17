// The work view and the cursor watch of the tool tests that drive a tool
// through the framework's dispatchers.
#pragma once

#include "core/framework/Cursor.h"
#include "core/framework/MagnifiedView.h"

#include <cstdint>
#include <vector>

namespace tooltest {

class TWorkView : public FMagnifiedView {};

class TCursorWatch final : public ICursorPort {
 public:
  void ShowCursor(int32_t id) override { shown.push_back(id); }
  std::vector<int32_t> shown;
};

}  // namespace tooltest
