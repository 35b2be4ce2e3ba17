// A colour grid of the keep/drop detail palette: the sampled colours of one
// keep/drop list as packed 16 x 16 cells, selected by clicks and a band
// (Ctrl adds). The grid shows its own copy of the list and changes real lists
// only through their operations. Only one grid of the run holds a selection:
// a press makes its side the active one and the other grid drops its
// selection when it paints next.
#pragma once

#include "core/framework/win/ChildDialog.h"
#include "keepdrop/ColourGridRules.h"
#include "keepdrop/KeepDropList.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// What a grid asks of the palette it sits in.
class IPixelGridPalette {
 public:
  // Both grids reload from the page's lists.
  virtual void ReloadGrids() = 0;
  // Both assign buttons off (every reload).
  virtual void DisableAssign() = 0;
  // A press in a grid: the button that moves colours out of it on, the
  // other off, both grids repainted.
  virtual void GridPressed(bool keepSide) = 0;

 protected:
  ~IPixelGridPalette() = default;
};

class CPixelGridView : public CChildDialog, public TKeepDropListUI {
 public:
  static constexpr int32_t kTemplate = 268;
  static constexpr int32_t kScrollBarId = 100;

  CPixelGridView(TKeepDropList& list, bool keepSide, IPixelGridPalette* palette = nullptr);
  ~CPixelGridView() override;

  // The dialog as a child of the parent, listening to the run's four colour
  // lists, with its scroll bar. False when the window cannot be made.
  bool Create(HWND parent);

  // Shows a list: its copy taken anew, the cells counted, the selection cleared.
  void SetList(TKeepDropList& list);
  // Counts the cells of the copy, clears their selection and sets the range.
  void Recount();
  // Moves the selected cells' colours into `target` and rebuilds `source` (the
  // real list of this grid) from the rest; the number moved.
  int32_t TakeSelected(TKeepDropList& target, TKeepDropList& source);
  // Every colour of the list into the shown list as a one-pixel colour.
  void AddColours(const TKeepDropList& colours);
  // The band between its start and current points selects (add: besides
  // the selection there is).
  void SelectBand(bool add);
  void DisableScrollBar();

  bool KeepSide() const { return fKeep; }
  TKeepDropList& ShownList() const { return *fShown; }
  int32_t CellCount() const { return int32_t(fCells.size()); }
  int32_t Columns() const { return fColumns; }
  int32_t ScrollPosition() const { return fScroll; }
  int32_t ScrollMaximum() const { return fScrollMaximum; }
  const TGridSelection& Selection() const { return fSelection; }
  bool Tracking() const { return fTracking; }
  HWND ScrollBar() const { return fScrollBar; }
  // Cell k's rectangle in client coordinates (shifted up by the scroll).
  RECT CellRect(int32_t cell) const;

  // Which grid holds the selection: the keep grid at first.
  static bool KeepSideActive() { return sKeepActive; }
  static void ResetActiveSide() { sKeepActive = true; }

  // The list notifications that change cells: each marks a reload, done
  // once the change is complete (so a removal is seen after the erasure).
  void ColourChanged(colour_iterator colour) override;
  void ColourInserted(colour_iterator colour) override;
  void ColourRemoved(colour_iterator colour) override;
  void SetInserted(set_iterator set) override;
  void SetRemoved(set_iterator set) override;
  void ListChanged(TKeepDropList& list) override;

 protected:
  bool OnInitDialog() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void WindowGone() override;

 private:
  void Attach();
  void Detach();
  void OnSize(int32_t width, int32_t height);
  void OnPaint();
  void OnLButtonDown(WPARAM flags, POINT point);
  void OnMouseMove(WPARAM flags, POINT point);
  void OnLButtonUp(POINT point);
  void OnVScroll(int32_t code);
  void UpdateScrollBar();
  void DrawCell(HDC dc, int32_t cell, const RECT& r, bool lab);
  TGridPoint Content(POINT client) const { return {client.x, client.y + fScroll}; }

  TKeepDropList* fShown;
  TKeepDropList fList;
  std::vector<const TKeepDropColour*> fCells;  // the copy's entries with pixels
  TGridSelection fSelection;
  int32_t fColumns = 1;
  int32_t fClientHeight = 0;
  bool fTracking = false;
  TGridPoint fBandStart{0, 0}, fBandCurrent{0, 0};
  HWND fScrollBar = nullptr;
  int32_t fScroll = 0, fScrollMaximum = 0;
  bool fKeep;
  bool fReloadPending = false;
  IPixelGridPalette* fPalette;

  static bool sKeepActive;
};
