// The undoable step of rendering the path into the mask: the mask action an
// airbrush stroke of the coverage makes in the current mode, nested, and the
// path, which each apply exchanges with the document's. The first apply
// takes the path away with the mask change; the next brings both back.
#pragma once

#include "core/framework/Action.h"
#include "core/image/BufferImage.h"
#include "paths/Path.h"

#include <cstdint>
#include <memory>

// A 16-bit copy of an 8-bit coverage: (c * 32768 + 127) / 255, so full
// coverage reaches 32768; unmapped tiles stay unmapped with their value
// widened the same way.
uint16_t WidenedCoverage(uint8_t c);
std::unique_ptr<TSBufferImage> WidenCoverage(TBufferImage& coverage);

class TRenderAction final : public FAction {
 public:
  // The nested action from the coverage, a new step, in the mask's depth (a
  // 16-bit mask gets the 16-bit action on a widened copy). The coverage may
  // go once this returns. std::bad_alloc when the nested action cannot be
  // made.
  explicit TRenderAction(TBufferImage& coverage);
  ~TRenderAction() override;

  // Erases the document's path from the active work view, exchanges it with
  // the held one, draws the new one and applies the nested action. When the
  // nested apply fails the paths go back, so the history stays true.
  FAction* Apply(FDocument& document) override;
  uint32_t MemorySize() const override;

  const TPath& HeldPath() const { return fPath; }

 private:
  TPath fPath;
  std::unique_ptr<FAction> fNested;
};
