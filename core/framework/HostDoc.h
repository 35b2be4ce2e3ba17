// The program's single document: it covers the working rectangle of the
// plug-in call, holds the path and the colour-changed flag, and gives memory
// back by dropping history when the host runs short.
#pragma once

#include "core/framework/Document.h"
#include "core/host/MemoryReleaser.h"
#include "core/framework/DocumentPath.h"

#include <memory>

class THostDoc final : public FDocument, public TMemoryReleaser {
 public:
  // Made on first use in each run of the run time and destroyed when the run
  // time stops. Outside a run it throws std::logic_error: a document made then
  // would outlive the call.
  static THostDoc& Instance();
  // Whether this run has made its document yet (asks without making one).
  static bool Exists();

  // {height, width} of FilterRect.
  VPoint GetSize() const override;
  // With mayDiscard: drops the newest redo action, else the oldest undo
  // action, at most one per call, never the one being applied.
  uint32_t Release(bool mayDiscard) override;

  // The path model, made by the path tools on first use; none until then.
  std::unique_ptr<IDocumentPath> path;
  bool colourChanged = false;

 private:
  THostDoc() = default;
  ~THostDoc() override;
};
