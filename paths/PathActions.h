// The undoable steps of the path tools. Each works by exchange: a tool builds
// it from the path before the edit, records it (RecordAction, which does not
// apply it) and then changes the path itself; each Apply exchanges what the
// action holds with the path, so the first undoes the edit and the next
// redoes it. They act on the document's path and draw on the active path
// view (nothing is drawn without one; the path changes all the same).
#pragma once

#include "core/framework/Action.h"
#include "paths/Path.h"
#include "paths/PathEdit.h"

#include <cstdint>
#include <memory>

// Shared by the pen and the magic pen: choosing either sets it, and the next
// path action takes it as its new-step flag and clears it, so every edit
// since the tool was chosen is one step for Undo Stroke.
void SetPathStepFlag();
bool TakePathStepFlag();
bool PathStepFlag();

// Appending an anchor: the first Apply takes the last anchor away, the next
// puts it back.
class TAppendAction final : public FAction {
 public:
  TAppendAction();
  FAction* Apply(FDocument& document) override;
  uint32_t MemorySize() const override { return 72; }

 private:
  bool fRemoved = false;
  TPathAnchor fSlot;
};

// An edit of anchor i and its neighbourhood: the previous anchor's
// out-handle, the anchor whole, and the next anchor's trace and in-handle,
// with both neighbours' link flags (a conversion to a Bezier clears them).
class TEditAction : public FAction {
 public:
  explicit TEditAction(size_t i);
  FAction* Apply(FDocument& document) override;
  uint32_t MemorySize() const override { return 144; }

 protected:
  void ExchangeEdit();

 private:
  uint32_t fIndex;
  TPathHandle fOutHandle;
  bool fPreviousLinked = true;
  TPathAnchor fAnchor;
  TPathAnchor fNext;
};

// Closing the path with anchor 0's neighbourhood: the first Apply opens it.
class TCloseAction final : public TEditAction {
 public:
  TCloseAction();
  FAction* Apply(FDocument& document) override;
  uint32_t MemorySize() const override { return 152; }

 private:
  bool fClosed = false;
};

// Inserting (built before the insertion: the first Apply deletes the new
// anchor) or deleting (the first Apply puts the anchor back) anchor i. The
// link flags of the anchors on either side of the place are exchanged too.
class TInsertDeleteAction final : public FAction {
 public:
  TInsertDeleteAction(size_t i, bool insertion);
  FAction* Apply(FDocument& document) override;
  uint32_t MemorySize() const override { return 152; }

 private:
  void ExchangeNeighbourLinks(TPath& path);

  bool fDeleteOnApply;
  uint32_t fIndex;
  TPathExchange fRecord;
  bool fPreviousLinked = true, fNextLinked = true;
};

// Bending segment i: the previous anchor's out-handle and link flag, and
// anchor i whole.
class TDragCurveAction final : public FAction {
 public:
  explicit TDragCurveAction(size_t i);
  FAction* Apply(FDocument& document) override;
  uint32_t MemorySize() const override { return 88; }

 private:
  uint32_t fIndex;
  TPathHandle fOutHandle;
  bool fPreviousLinked = true;
  TPathAnchor fAnchor;
};

// The magic pen's close around the edit it was about to record: Undo opens
// the path and then undoes the nested edit, Redo redoes it and closes the
// path. Takes the nested action's new-step flag; undoing marks the document
// modified. Built on the open path right before the close, it keeps a copy
// of the trace that anchor 0 holds there, which the close replaces with the
// closing one, and Undo gives it back. The nested action is taken only once
// the copy is made: when that fails the caller still holds it.
class TMagicCloseAction final : public FAction {
 public:
  explicit TMagicCloseAction(std::unique_ptr<FAction>&& nested);
  FAction* Apply(FDocument& document) override;
  uint32_t MemorySize() const override { return 20; }

 private:
  void Open(TPath& path);
  void Close(TPath& path);

  bool fClosedState = false;
  std::unique_ptr<TTracedSegment> fFirstTrace;
  std::unique_ptr<FAction> fNested;
};
