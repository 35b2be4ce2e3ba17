// The painted keep and drop areas of the run as the views' highlighter source.
#pragma once

#include "core/framework/HostRendering.h"
#include "keepdrop/KeepDropArea.h"

class TAreaHighlights final : public IHighlightSource {
 public:
  void ReadHighlight(bool keep, TRasterBuffer& destination, const host::PSScaling& scaling) override {
    GetArea(keep).ReadScaled(destination, scaling);
  }
};
