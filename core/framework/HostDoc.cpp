/*
 * Creates one document lazily per run, ties its deletion to the run time's stop, and gives up
 * history actions when asked for memory.
 */
#include "core/framework/HostDoc.h"

#include "base/RunTime.h"
#include "core/host/PlugIn.h"

#include <stdexcept>

namespace {
THostDoc* gDocument = nullptr;
}

THostDoc& THostDoc::Instance() {
  if (!gDocument) {
    if (!TRunTime::Started()) throw std::logic_error("the document is used outside a run");
    THostDoc* doc = new THostDoc;
    try {
      // The stop handler is registered before gDocument is set; if registration throws, the
      // document is deleted here and the pointer stays null, so the next call starts over.
      TRunTime::AtStop([] {
        delete gDocument;
        gDocument = nullptr;
      });
    } catch (...) {
      delete doc;
      throw;
    }
    gDocument = doc;
  }
  return *gDocument;
}

bool THostDoc::Exists() { return gDocument != nullptr; }

THostDoc::~THostDoc() {
  // The path goes with its anchors and their traces; the releaser part
  // unlinks itself next, then the history goes.
}

VPoint THostDoc::GetSize() const {
  return {FilterRect.bottom - FilterRect.top, FilterRect.right - FilterRect.left};
}

uint32_t THostDoc::Release(bool mayDiscard) {
  if (!mayDiscard || HistoryLength() == 0) return 0;
  if (CanRedo() && !IsBeingApplied(HistoryLength() - 1)) return DropNewestAction();
  if (CanUndo() && !IsBeingApplied(0)) return DropOldestAction();
  return 0;
}
