/*
 * Holds the undoable edits of the document's path. The edit actions copy what a change will touch
 * when they are made, so they must be made before the change; each Apply then swaps the copy with
 * the live path, which lets one object undo and redo in turn. The insert, append and close actions
 * also flip a flag that says which way the next Apply goes. Elements are drawn before and after a
 * swap from the same list, so the old picture is erased and the new one shown.
 */
#include "paths/PathActions.h"

#include "core/framework/HostDoc.h"
#include "paths/ActivePathView.h"
#include "paths/DocumentPath.h"
#include "paths/PathDrawing.h"

#include <utility>

namespace {

// Good for one action: making an action takes the flag and clears it, so of two actions made after
// one SetPathStepFlag only the first starts a new step.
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
    // With nothing to remove, fRemoved is not flipped, so the next Apply still tries a removal.
    if (path.anchors.empty()) return this;
    RemoveLastAnchor(view, path, fSlot);
  } else {
    AppendAnchor(view, path, fSlot);
  }
  fRemoved = !fRemoved;
  return this;
}

// Changing anchor i alters the segments on both sides, so parts of both neighbours are saved too.
// i must be below the anchor count.
TEditAction::TEditAction(size_t i) : fIndex(uint32_t(i)) {
  newStep = TakePathStepFlag();
  modifiedState = kLeaveModified;
  const TPath& path = ThePath();
  SaveAnchorNeighbourhood(path, i, fOutHandle, fAnchor, fNext);
  fPreviousLinked = path.anchors[PreviousAnchorIndex(path, i)].linked;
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
  // A sole anchor is its own neighbour on both sides. The general exchange below would swap its
  // handles several times against different copies, so the whole anchor is swapped once.
  if (n == 1) {
    DrawPathQuietly(view, path);
    std::swap(path.anchors[0], fAnchor);
    DrawPathQuietly(view, path);
    return;
  }
  const size_t p = PreviousAnchorIndex(path, i), q = NextAnchorIndex(path, i);
  TPathElements e;
  // Segments i and q are the two that meet at anchor i; Out(p) and In(q) are the handles at their
  // far ends.
  e.Segment(i).Segment(q).Out(p).Marks(i).In(q);
  DrawPathElements(view, path, e);
  SwapOutHandle(path.anchors[p], fOutHandle);
  std::swap(path.anchors[p].linked, fPreviousLinked);
  std::swap(path.anchors[i], fAnchor);
  TPathAnchor& next = path.anchors[q];
  // The segment leaving anchor i is owned by the next anchor, so its trace and in-handle are
  // exchanged there. The next anchor's position and out-handle are not part of the edit and stay.
  std::swap(next.trace, fNext.trace);
  std::swap(next.inDx, fNext.inDx);
  std::swap(next.inDy, fNext.inDy);
  // With two anchors the neighbour on both sides is one: exchanged once.
  if (q != p) std::swap(next.linked, fNext.linked);
  DrawPathElements(view, path, e);
}

TCloseAction::TCloseAction() : TEditAction(0) {}

FAction* TCloseAction::Apply(FDocument&) {
  // The closed state changes before the exchange, so both drawing passes in ExchangeEdit see the
  // same state.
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
  // Before an insertion the anchor now at i is the one that will follow the new anchor, so it is
  // saved as next. A deletion must also save the anchor that is going.
  if (insertion)
    SaveAnchorAndOutHandle(path, i, fRecord.outHandle, fRecord.next);
  else
    SaveAnchorNeighbourhood(path, i, fRecord.outHandle, fRecord.anchor, fRecord.next);
  // The anchors on either side of the place: before an insertion the one
  // before i and i itself, before a deletion the ones around i.
  const size_t n = path.anchors.size();
  if (n > 0 && i < n) {
    // With five anchors and i = 2, an insertion saves the flags of anchors 1 and 2, a deletion
    // those of 1 and 3.
    fPreviousLinked = path.anchors[PreviousAnchorIndex(path, i)].linked;
    fNextLinked = path.anchors[insertion ? i : NextAnchorIndex(path, i)].linked;
  }
}

// On the path with the anchor at the index in place.
void TInsertDeleteAction::ExchangeNeighbourLinks(TPath& path) {
  const size_t n = path.anchors.size(), i = fIndex;
  if (n < 2 || i >= n) return;
  const size_t p = PreviousAnchorIndex(path, i), q = NextAnchorIndex(path, i);
  std::swap(path.anchors[p].linked, fPreviousLinked);
  // With two anchors p and q are the same one, and a second swap would mix the two saved flags.
  if (q != p) std::swap(path.anchors[q].linked, fNextLinked);
}

FAction* TInsertDeleteAction::Apply(FDocument&) {
  TPath& path = ThePath();
  IPathView* view = ActivePathView();
  if (fDeleteOnApply) {
    // The neighbours are found from fIndex, which holds only while the anchor is in the path.
    // Hence the links go before a deletion and after an insertion.
    ExchangeNeighbourLinks(path);
    DeleteAnchorSwap(view, path, fIndex, fRecord);
  } else {
    InsertAnchorSwap(view, path, fIndex, fRecord);
    ExchangeNeighbourLinks(path);
  }
  fDeleteOnApply = !fDeleteOnApply;
  return this;
}

TDragCurveAction::TDragCurveAction(size_t i) : fIndex(uint32_t(i)) {
  newStep = TakePathStepFlag();
  modifiedState = kLeaveModified;
  const TPath& path = ThePath();
  // Dragging a curve changes only segment i, so the next anchor is not saved: the out-handle at
  // its start and anchor i at its end are enough.
  SaveAnchorAndOutHandle(path, i, fOutHandle, fAnchor);
  fPreviousLinked = path.anchors[PreviousAnchorIndex(path, i)].linked;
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
  std::swap(path.anchors[p].linked, fPreviousLinked);
  std::swap(path.anchors[i], fAnchor);
  DrawPathElements(view, path, e);
  return this;
}

namespace {

std::unique_ptr<TTracedSegment> CopyOfFirstTrace(const TPath& path) {
  if (path.anchors.empty() || !path.anchors[0].trace) return nullptr;
  return std::make_unique<TTracedSegment>(*path.anchors[0].trace);
}

void ApplyNested(std::unique_ptr<FAction>& nested, FDocument& document) {
  if (!nested) return;
  FAction* kept = nested->Apply(document);
  // Apply may hand back another action to keep in place of this one. Resetting to the same pointer
  // would destroy the action still in use, hence the comparison.
  if (kept && kept != nested.get()) nested.reset(kept);
}

}  // namespace

// The trace of anchor 0 is copied here because the close destroys it, so this action must be made
// before the path is closed.
TMagicCloseAction::TMagicCloseAction(std::unique_ptr<FAction>&& nested)
    : fFirstTrace(CopyOfFirstTrace(ThePath())), fNested(std::move(nested)) {
  // The flag is not taken here; the step mark comes from the nested action, and without one no new
  // step starts.
  newStep = fNested ? fNested->newStep : false;
  modifiedState = kModified;
}

namespace {

// Anchor 0's trace of an open path is no segment, but it hides anchor 0's
// in-handle and the last anchor's out-handle: they are drawn around a swap.
void SwapFirstTrace(IPathView* view, TPath& path, std::unique_ptr<TTracedSegment>& kept) {
  TPathElements e;
  // Callers have ruled out an empty path, on which size() - 1 would wrap round.
  e.In(0).Out(path.anchors.size() - 1);
  DrawPathElements(view, path, e);
  std::swap(path.anchors[0].trace, kept);
  DrawPathElements(view, path, e);
}

}  // namespace

void TMagicCloseAction::Open(TPath& path) {
  if (!path.closed || path.anchors.empty()) return;
  MagicOpenPath(ActivePathView(), path);
  SwapFirstTrace(ActivePathView(), path, fFirstTrace);
}

void TMagicCloseAction::Close(TPath& path) {
  if (path.closed || path.anchors.empty()) return;
  // The close destroys what anchor 0 holds: the kept trace goes there first.
  SwapFirstTrace(ActivePathView(), path, fFirstTrace);
  MagicClosePath(ActivePathView(), path);
  // The path can still be open after the call. The trace then goes back into fFirstTrace, which
  // reverses the swap above.
  if (!path.closed) SwapFirstTrace(ActivePathView(), path, fFirstTrace);
}

FAction* TMagicCloseAction::Apply(FDocument& document) {
  TPath& path = ThePath();
  // The two directions run in opposite order, so the nested edit is applied while the path is open
  // both times.
  if (fClosedState) {
    ApplyNested(fNested, document);
    Close(path);
  } else {
    Open(path);
    try {
      ApplyNested(fNested, document);
    } catch (...) {
      // The nested edit is as it was: so is the close.
      Close(path);
      // fClosedState has not been flipped yet, so a later Apply tries the same direction again.
      throw;
    }
  }
  fClosedState = !fClosedState;
  return this;
}
