#include "core/framework/Document.h"

#include "core/framework/Cursor.h"

#include <memory>
#include <stdexcept>

namespace {
// Marks the action under Apply for the memory release; nested applies keep
// the outer mark once they end.
class TApplyingMark {
 public:
  TApplyingMark(const FAction*& slot, const FAction* action) : fSlot(slot), fPrevious(slot) {
    slot = action;
  }
  ~TApplyingMark() { fSlot = fPrevious; }
  TApplyingMark(const TApplyingMark&) = delete;
  TApplyingMark& operator=(const TApplyingMark&) = delete;

 private:
  const FAction*& fSlot;
  const FAction* fPrevious;
};
}  // namespace

FDocument::~FDocument() {
  while (fHistory.size() > fPosition) {
    delete fHistory.back();
    fHistory.pop_back();
  }
  for (FAction* a : fHistory) delete a;
}

void FDocument::ExchangeModified(FAction& action) {
  bool previous = modified;
  modified = action.modifiedState == kModified;
  action.modifiedState = previous ? kModified : kNotModified;
}

void FDocument::DoAction(FAction* action) {
  if (!action) return;
  std::unique_ptr<FAction> owned(action);
  // Refused before Apply: applied first, the change would be in the channels
  // with no history entry to take it back.
  if (fApplying) throw std::logic_error("an action was done while an undo step was being applied");
  const bool exchange = action->modifiedState != kLeaveModified;
  FAction* returned = action->Apply(*this);
  std::unique_ptr<FAction> kept;
  if (returned && returned != action) {
    kept.reset(returned);
    owned.reset();
  } else {
    kept = std::move(owned);
  }
  // The change is in the document now: the flag follows it even when the
  // recording below runs out of memory and the action is lost.
  if (exchange) ExchangeModified(*kept);
  RecordAction(kept.release());
}

void FDocument::RecordAction(FAction* action) {
  if (!action) return;
  std::unique_ptr<FAction> owned(action);
  // Undo and Redo hold the place of the action they apply; a record from
  // inside that Apply would move the history under them.
  if (fApplying) throw std::logic_error("an action was recorded while an undo step was being applied");
  while (fHistory.size() > fPosition) DropNewestAction();
  fHistory.push_back(action);
  owned.release();
  fPosition = fHistory.size();
}

bool FDocument::CanUndo() const { return !fHistory.empty() && fPosition > 0; }
bool FDocument::CanRedo() const { return !fHistory.empty() && fPosition < fHistory.size(); }

bool FDocument::IsBeingApplied(size_t index) const {
  return fApplying && index < fHistory.size() && fHistory[index] == fApplying;
}

void FDocument::KeepApplied(size_t index, FAction* applied, FAction* returned) {
  if (!returned || returned == applied) return;
  fHistory[index] = returned;
  delete applied;
}

void FDocument::Undo() {
  if (!CanUndo()) return;
  FAction* action = fHistory[fPosition - 1];
  const bool exchange = action->modifiedState != kLeaveModified;
  if (exchange) ExchangeModified(*action);
  FAction* returned;
  try {
    TApplyingMark mark(fApplying, action);
    returned = action->Apply(*this);
  } catch (...) {
    // The change did not take place: the flag must keep saying what the
    // channels hold, or Exit could drop changes without asking.
    if (exchange) ExchangeModified(*action);
    throw;
  }
  // A release during Apply may have dropped the oldest action; the position
  // was moved with it, so the action is still just before it.
  KeepApplied(fPosition - 1, action, returned);
  --fPosition;
}

void FDocument::Redo() {
  if (!CanRedo()) return;
  FAction* action = fHistory[fPosition];
  FAction* returned;
  {
    TApplyingMark mark(fApplying, action);
    returned = action->Apply(*this);
  }
  KeepApplied(fPosition, action, returned);
  FAction* kept = fHistory[fPosition];
  if (kept->modifiedState != kLeaveModified) ExchangeModified(*kept);
  ++fPosition;
}

void FDocument::UndoStroke() {
  TWaitCursor wait;
  if (!CanUndo()) return;
  bool stepStart;
  do {
    Undo();
    stepStart = fHistory[fPosition]->newStep;
  } while (!stepStart && CanUndo());
}

void FDocument::RedoStroke() {
  TWaitCursor wait;
  if (!CanRedo()) return;
  do {
    Redo();
  } while (CanRedo() && !fHistory[fPosition]->newStep);
}

void FDocument::InvalidateRect(const VRect& docRect) {
  for (IDocumentView* v = views; v;) {
    IDocumentView* next = v->nextView;
    VRect r = docRect;
    v->DocToViewRect(r);
    v->InvalidateViewRect(r);
    v = next;
  }
}

uint32_t FDocument::DropOldestAction() {
  if (fHistory.empty() || IsBeingApplied(0)) return 0;
  FAction* a = fHistory.front();
  uint32_t size = a->MemorySize();
  fHistory.pop_front();
  delete a;
  if (fPosition > 0) --fPosition;
  return size;
}

uint32_t FDocument::DropNewestAction() {
  if (fHistory.empty() || IsBeingApplied(fHistory.size() - 1)) return 0;
  FAction* a = fHistory.back();
  uint32_t size = a->MemorySize();
  fHistory.pop_back();
  delete a;
  if (fPosition > fHistory.size()) fPosition = fHistory.size();
  return size;
}

void FDocument::AttachView(IDocumentView* view) {
  if (!view) return;
  DetachView(view);
  view->nextView = views;
  views = view;
}

void FDocument::DetachView(IDocumentView* view) {
  for (IDocumentView** link = &views; *link; link = &(*link)->nextView) {
    if (*link == view) {
      *link = view->nextView;
      view->nextView = nullptr;
      return;
    }
  }
}
