// The owner-drawn list of the keep and drop colour palettes: a row for every
// entry of its list (control id 1960: the keep colours, 1962: the drop
// colours), the sets as a column of cells at the left spanning their rows.
// The rows follow the list only through its notifications, and the list
// changes only through its operations. A click selects a colour or switches
// a set, a double click picks a colour with the host's picker, a drag moves
// a colour or a set (into a list box or onto a trash button).
//
// The parent hands on WM_MEASUREITEM, WM_DRAWITEM and WM_DELETEITEM with
// ReflectKeepDropListMessage.
#pragma once

#include "core/framework/win/ControlWindow.h"
#include "keepdrop/KeepDropList.h"
#include "keepdrop/KeepDropRows.h"
#include "ui/DragDrop.h"

#include <windows.h>

#include <cstdint>

class CKeepDropListBox : public TControlWindow,
                         public TKeepDropListUI,
                         public DragDrop::TDropTarget<TKeepDropList::colour_iterator>,
                         public DragDrop::TDropTarget<TKeepDropSetList::iterator>,
                         private IKeepDropRowStore {
 public:
  using colour_iterator = TKeepDropList::colour_iterator;
  using set_iterator = TKeepDropSetList::iterator;

  static constexpr int32_t kKeepId = 1960;
  static constexpr int32_t kDropId = 1962;

  CKeepDropListBox() = default;
  ~CKeepDropListBox() override;

  // A visible child at the rectangle with the control id (1960 or 1962).
  bool Create(HWND parent, int32_t id, const RECT& rect);
  // The list of a control id: the keep colours for 1960, else the drop colours.
  static TKeepDropList& ListOf(int32_t id);
  TKeepDropList& GetList() const { return ListOf(fId); }

  // The system's vertical scroll bar width + 16, for rows and the set
  // column: measured when the run starts (Measure), else now.
  static int32_t RowHeight();
  static void Measure();
  static int32_t SetCellWidth() { return RowHeight(); }

  int32_t RowOfSet(set_iterator set) const { return ::RowOfSet(*this, set); }
  int32_t RowOfColour(const colour_iterator& colour) const { return ::RowOfColour(*this, colour); }
  int32_t RowCount() const override;
  const TKeepDropColourIterator* RowItem(int32_t row) const override;
  set_iterator HotSet() const { return fHotSet; }
  TRowGeometry Geometry() const;

  void DrawItem(const DRAWITEMSTRUCT& item);
  static void MeasureItem(MEASUREITEMSTRUCT& item);
  // Frees the row's copy of its entry.
  static void DeleteItem(const DELETEITEMSTRUCT& item);

  // The list's notifications.
  void ColourChanged(colour_iterator colour) override;
  void ColourInserted(colour_iterator colour) override;
  void ColourRemoved(colour_iterator colour) override;
  void SelectionChanged(colour_iterator colour, bool selected) override;
  void SetInserted(set_iterator set) override;
  void SetRemoved(set_iterator set) override;
  void SetEnabledChanged(set_iterator set, bool enabled) override;

  // Drop targets for colours and sets.
  RECT GetScreenRect(RECT& rect) const override;
  HWND TargetWindow() const override { return Handle(); }
  int32_t DragEnter(const colour_iterator& item, POINT screen, ModifierWord modifiers) override;
  int32_t DragOver(const colour_iterator& item, POINT screen, ModifierWord modifiers) override;
  void Drop(int32_t answer, const colour_iterator& item) override;
  int32_t DragEnter(const set_iterator& item, POINT screen, ModifierWord modifiers) override;
  int32_t DragOver(const set_iterator& item, POINT screen, ModifierWord modifiers) override;
  void Drop(int32_t answer, const set_iterator& item) override;
  void DragLeave() override;

  // The drop position of the drag under way, for every list box.
  static const TDropPosition& CurrentDropPosition();
  // Recomputes the drop position at a screen point; false when there is none.
  bool ComputeDropPosition(bool asSet, POINT screen);
  void DrawDropMarker(HDC dc) const;
  void MoveDropMarker(POINT screen, bool asSet);

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The colour the picker last gave, for the whole module.
  static uint16_t sLastPicked[4];

 private:
  void InsertRow(int32_t before, const TKeepDropColourIterator& item) override;
  void DeleteRow(int32_t row) override;

  LRESULT OnCreate(LPARAM lParam);
  void OnMouseMove(POINT point);
  void OnMouseLeave();
  void OnLButtonDown(POINT point);
  void OnLButtonDblClk(POINT point);
  void ChooseColour(const colour_iterator& colour);
  void DragSet(set_iterator set, POINT press);
  void DragColour(const colour_iterator& colour, int32_t row, POINT press);

  void InvalidateRow(int32_t row, bool setPartOnly = false);
  void InvalidateSetCells(set_iterator set);
  void DrawSetCell(HDC dc, set_iterator set, const RECT& cell, bool pressed, bool hot) const;
  void DrawColourCell(HDC dc, const colour_iterator& colour, const RECT& cell) const;
  void RemoveMarker();
  bool NoHotSet() const { return fHotSet == GetList().SetsEnd(); }

  int32_t fId = 0;
  bool fLeaveTracked = false;
  set_iterator fHotSet{};
  bool fAttached = false;
};

// Hands a parent's owner-draw messages for a keep/drop list box to it; true
// when the message was one of them (result set).
bool ReflectKeepDropListMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
