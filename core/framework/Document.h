// A document with its undo history. Actions before the position are the undo
// actions (the last of them is undone next), actions from the position on
// are the redo actions (the one at the position is redone next).
#pragma once

#include "core/framework/Action.h"
#include "core/framework/DocumentView.h"
#include "core/image/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <deque>

class FDocument {
 public:
  FDocument() = default;
  // Destroys the redo actions newest first, then the undo actions oldest first.
  virtual ~FDocument();
  FDocument(const FDocument&) = delete;
  FDocument& operator=(const FDocument&) = delete;

  // {height, width} in document pixels.
  virtual VPoint GetSize() const = 0;

  // Applies the action, records what Apply returned (dropping the redo
  // actions) and exchanges the modified states unless the action leaves the
  // flag alone. Takes ownership; a null action does nothing. When Apply or
  // the recording fails the action is destroyed and the exception passes on.
  // Refused (std::logic_error) before Apply while Undo or Redo is applying.
  void DoAction(FAction* action);
  // Records an action whose effect has already taken place; touches neither
  // the document nor the modified flag. Takes ownership as DoAction does.
  // Refused (std::logic_error) while Undo or Redo is applying an action.
  void RecordAction(FAction* action);

  bool CanUndo() const;
  bool CanRedo() const;
  // One action back or forward. When Apply fails, the action stays where it
  // was, the position does not move and the modified flag is as before.
  void Undo();
  void Redo();
  // Back to the start of the current step / forward to the end of the next
  // one, under the wait cursor; the previous cursor comes back in any case.
  void UndoStroke();
  void RedoStroke();

  // Invalidates a document rectangle in every attached view, in list order.
  void InvalidateRect(const VRect& docRect);

  // Destroy the first / last action and return the size it reported. The
  // position keeps naming the same action; dropping the last action with the
  // position at or after it leaves the position at the new end. Nothing is
  // dropped (0 returned) from an empty history or when that action is being
  // applied by Undo or Redo.
  uint32_t DropOldestAction();
  uint32_t DropNewestAction();

  // Views attach at the front of the list and detach themselves when they go.
  void AttachView(IDocumentView* view);
  void DetachView(IDocumentView* view);

  size_t HistoryLength() const { return fHistory.size(); }
  size_t Position() const { return fPosition; }
  FAction* ActionAt(size_t index) const { return fHistory.at(index); }

  bool modified = false;
  IDocumentView* views = nullptr;

 protected:
  // True for the history entry that Undo or Redo is applying right now; the
  // memory release must leave it alone.
  bool IsBeingApplied(size_t index) const;

 private:
  void ExchangeModified(FAction& action);
  // Puts the action that Apply returned in the place of the one applied.
  void KeepApplied(size_t index, FAction* applied, FAction* returned);

  std::deque<FAction*> fHistory;  // owned
  size_t fPosition = 0;
  const FAction* fApplying = nullptr;
};
