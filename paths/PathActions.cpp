#include "paths/PathActions.h"

#include "core/framework/HostDoc.h"
#include "paths/ActivePathView.h"
#include "paths/DocumentPath.h"
#include "paths/PathDrawing.h"

#include <utility>

namespace {

bool gPathStepFlag = false;

TPath& ThePath() { return DocumentPath(THostDoc::Instance()); }

void SwapOutHandle(TPathAnchor& a, TPathHandle& h) {
  std::swap(a.outDx, h.dx);
  std::swap(a.outDy, h.dy);
}

}  // namespace

void SetPathStepFlag() { gPathStepFlag = true; }
bool TakePathStepFlag() { return std::exchange(gPathStepFlag, false); }
bool PathStepFlag() { return gPathStepFlag; }

TAppendAction::TAppendAction() {
  newStep = TakePathStepFlag();
  modifiedState = kLeaveModified;
}

FAction* TAppendAction::Apply(FDocument&) {
  TPath& path = ThePath();
  IPathView* view = ActivePathView();
  if (!fRemoved) {
    if (path.anchors.empty()) return this;
    RemoveLastAnchor(view, path, fSlot);
  } else {
    AppendAnchor(view, path, fSlot);
  }
  fRemoved = !fRemoved;
  return this;
}

TEditAction::TEditAction(size_t i) : fIndex(uint32_t(i)) {
  newStep = TakePathStepFlag();
  modifiedState = kLeaveModified;
  SaveAnchorNeighbourhood(ThePath(), i, fOutHandle, fAnchor, fNext);
}

FAction* TEditAction::Apply(FDocument&) {
  ExchangeEdit();
  return this;
}

void TEditAction::ExchangeEdit() {
  TPath& path = ThePath();
  IPathView* view = ActivePathView();
  const size_t n = path.anchors.size(), i = fIndex;
  if (i >= n) return;
  if (n == 1) {
    DrawPathQuietly(view, path);
    std::swap(path.anchors[0], fAnchor);
    DrawPathQuietly(view, path);
    return;
  }
  const size_t p = PreviousAnchorIndex(path, i), q = NextAnchorIndex(path, i);
  TPathElements e;
  e.Segment(i).Segment(q).Out(p).Marks(i).In(q);
  DrawPathElements(view, path, e);
  SwapOutHandle(path.anchors[p], fOutHandle);
  std::swap(path.anchors[i], fAnchor);
  TPathAnchor& next = path.anchors[q];
  std::swap(next.trace, fNext.trace);
  std::swap(next.inDx, fNext.inDx);
  std::swap(next.inDy, fNext.inDy);
  DrawPathElements(view, path, e);
}

TCloseAction::TCloseAction() : TEditAction(0) {}

FAction* TCloseAction::Apply(FDocument&) {
  SetPathClosed(ActivePathView(), ThePath(), fClosed);
  fClosed = !fClosed;
  ExchangeEdit();
  return this;
}

TInsertDeleteAction::TInsertDeleteAction(size_t i, bool insertion)
    : fDeleteOnApply(insertion), fIndex(uint32_t(i)) {
  newStep = TakePathStepFlag();
  modifiedState = kModified;
  const TPath& path = ThePath();
  if (insertion)
    SaveAnchorAndOutHandle(path, i, fRecord.outHandle, fRecord.next);
  else
    SaveAnchorNeighbourhood(path, i, fRecord.outHandle, fRecord.anchor, fRecord.next);
}

FAction* TInsertDeleteAction::Apply(FDocument&) {
  TPath& path = ThePath();
  IPathView* view = ActivePathView();
  if (fDeleteOnApply)
    DeleteAnchorSwap(view, path, fIndex, fRecord);
  else
    InsertAnchorSwap(view, path, fIndex, fRecord);
  fDeleteOnApply = !fDeleteOnApply;
  return this;
}

TDragCurveAction::TDragCurveAction(size_t i) : fIndex(uint32_t(i)) {
  newStep = TakePathStepFlag();
  modifiedState = kLeaveModified;
  SaveAnchorAndOutHandle(ThePath(), i, fOutHandle, fAnchor);
}

FAction* TDragCurveAction::Apply(FDocument&) {
  TPath& path = ThePath();
  IPathView* view = ActivePathView();
  const size_t i = fIndex;
  if (i >= path.anchors.size()) return this;
  if (path.anchors.size() == 1) {
    // The out-handle is the anchor's own: the whole anchor is the exchange.
    DrawPathQuietly(view, path);
    std::swap(path.anchors[0], fAnchor);
    DrawPathQuietly(view, path);
    return this;
  }
  const size_t p = PreviousAnchorIndex(path, i);
  TPathElements e;
  e.Segment(i).Marks(p).Marks(i);
  DrawPathElements(view, path, e);
  SwapOutHandle(path.anchors[p], fOutHandle);
  std::swap(path.anchors[i], fAnchor);
  DrawPathElements(view, path, e);
  return this;
}

TMagicCloseAction::TMagicCloseAction(std::unique_ptr<FAction> nested) : fNested(std::move(nested)) {
  newStep = fNested ? fNested->newStep : false;
  modifiedState = kModified;
}

namespace {

void ApplyNested(std::unique_ptr<FAction>& nested, FDocument& document) {
  if (!nested) return;
  FAction* kept = nested->Apply(document);
  if (kept && kept != nested.get()) nested.reset(kept);
}

}  // namespace

FAction* TMagicCloseAction::Apply(FDocument& document) {
  TPath& path = ThePath();
  if (fClosedState) {
    ApplyNested(fNested, document);
    MagicClosePath(ActivePathView(), path);
  } else {
    MagicOpenPath(ActivePathView(), path);
    try {
      ApplyNested(fNested, document);
    } catch (...) {
      // The nested edit is as it was: so is the close.
      MagicClosePath(ActivePathView(), path);
      throw;
    }
  }
  fClosedState = !fClosedState;
  return this;
}
