// The keep/drop detail palette (32956, hidden by default): the colours of a
// pair of lists in two colour grids, keep on the left, drop on the right. Its
// tab control picks the pair: page 0 the highlighters' colours, page 1 the
// eyedroppers'. Its two buttons move the selected colours of one grid into
// the other side's list. It keeps its place in the small corner record and
// is laid out from template 269, of which one hidden copy is made per run.
#pragma once

#include "core/framework/win/ChildDialog.h"
#include "core/framework/win/CornerPaletteWindow.h"
#include "ui/PixelGridView.h"

#include <windows.h>

#include <cstdint>
#include <memory>

// The layout template of the detail palette: a hidden child of the palette,
// read for its controls' places. One object a run (a start-up row); made on
// first use when the row was not built.
class CKeepDropDetailTemplate : public CChildDialog {
 public:
  static constexpr int32_t kTemplate = 269;
  ~CKeepDropDetailTemplate() override { Destroy(); }
  bool Create(HWND parent) { return CChildDialog::Create(kTemplate, parent); }
};
void ConstructKeepDropDetailTemplate();
CKeepDropDetailTemplate& KeepDropDetailTemplate();

class CKeepDropDlg : public FCornerPaletteWindow, private IPixelGridPalette {
 public:
  enum : int32_t {
    kKeepLabelPlace = 541,
    kDropLabelPlace = 542,
    kKeepGridPlace = 543,
    kDropGridPlace = 544,
    kAssignToDrop = 1,
    kAssignToKeep = 1009,
    kTabs = 560,
  };

  CKeepDropDlg() = default;
  ~CKeepDropDlg() override;

  // The page (0 or 1) chosen by the application: both grids load its lists,
  // the tab follows, the grids recount.
  void SelectPage(int32_t page);
  // Both grids reload from the current page's lists.
  void RefreshGrids() { ReloadGrids(); }
  int32_t Page() const { return fPage; }

  // The live palette, for the hooks of the tools and the keep/drop palettes.
  static CKeepDropDlg* Live() { return sLive; }

  CPixelGridView* KeepGrid() const { return fKeepGrid.get(); }
  CPixelGridView* DropGrid() const { return fDropGrid.get(); }
  HWND Tabs() const { return fTabs; }
  HWND AssignToKeepButton() const { return fToKeep; }
  HWND AssignToDropButton() const { return fToDrop; }

  // Hidden, centred above the bottom of the work window's fit area.
  void Reset() override;
  // The grids reload; a palette marked during the load is shown.
  void EndLoad() override;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCreate(LPARAM lParam);
  void OnTabChange();
  // Moves the selected colours of one grid into the other side's list.
  void Assign(bool toDrop);
  // The page's list of a side; none outside a run.
  TKeepDropList* SideList(bool keep) const;
  void DestroyChildren();

  void ReloadGrids() override;
  void DisableAssign() override;
  void GridPressed(bool keepSide) override;

  std::unique_ptr<CPixelGridView> fKeepGrid, fDropGrid;
  HWND fKeepLabel = nullptr, fDropLabel = nullptr;
  HWND fTabs = nullptr, fToKeep = nullptr, fToDrop = nullptr;
  int32_t fPage = 0;
  // Both grids made: until then a grid's reload of the palette does nothing
  // (attaching a grid to its lists replays them).
  bool fReady = false;

  static CKeepDropDlg* sLive;
};
