// The trash of a keep or drop palette: an icon button that also takes
// dragged colours and sets. It looks pressed while something is over it; the
// drop itself does nothing, the source's erase after the accepting answer
// deletes the item.
#pragma once

#include "keepdrop/KeepDropList.h"
#include "ui/DragDrop.h"
#include "ui/IconButton.h"

class CTrashButton : public CIconButton,
                     public DragDrop::TDropTarget<TKeepDropList::colour_iterator>,
                     public DragDrop::TDropTarget<TKeepDropSetList::iterator> {
 public:
  using colour_iterator = TKeepDropList::colour_iterator;
  using set_iterator = TKeepDropSetList::iterator;

  RECT GetScreenRect(RECT& rect) const override;
  HWND TargetWindow() const override { return Handle(); }
  int32_t DragEnter(const colour_iterator&, POINT, ModifierWord) override { return Enter(); }
  int32_t DragOver(const colour_iterator&, POINT, ModifierWord) override { return 1; }
  void Drop(int32_t answer, const colour_iterator& item) override;
  int32_t DragEnter(const set_iterator&, POINT, ModifierWord) override { return Enter(); }
  int32_t DragOver(const set_iterator&, POINT, ModifierWord) override { return 1; }
  void Drop(int32_t answer, const set_iterator& item) override;
  void DragLeave() override;

 private:
  int32_t Enter();
  void Repaint(bool now);
};
