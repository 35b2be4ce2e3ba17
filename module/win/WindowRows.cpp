/*
 * Connects the start-up table's window rows to the ui code that builds, measures or resets the
 * objects behind them.
 */
#include "module/WindowRows.h"

#include "base/RunTime.h"
#include "ui/DragDrop.h"
#include "ui/HelpPane.h"
#include "ui/KeepDropDetailPalette.h"
#include "ui/KeepDropListBox.h"
#include "ui/KeepDropPalette.h"
#include "ui/MapTool.h"
#include "ui/MapWindow.h"
#include "ui/MapWindowManager.h"
#include "ui/PaletteRegistry.h"
#include "ui/WebPalette.h"
#include "ui/WindowInteractionState.h"

void ConstructPaletteRegistryRow() { ConstructPaletteRegistry(); }
void ConstructKeepDropDetailTemplateRow() { ConstructKeepDropDetailTemplate(); }
void ConstructNavigatorListRow() { ConstructMapWindowList(); }
void ConstructNavigatorManagerRow() { ConstructMapWindowManager(); }
void ConstructNavigatorToolRow() { ConstructMapTool(); }

void MeasureKeepDropListsRow() { CKeepDropListBox::Measure(); }

void ConstructDropTargetsRow() {
  // Cleared rather than built, so drop targets registered in an earlier run do not carry over into
  // this one.
  DragDrop::TDropTarget<TKeepDropList::colour_iterator>::Registry().clear();
  DragDrop::TDropTarget<TKeepDropSetList::iterator>::Registry().clear();
}

void MeasureKeepDropPalettesRow() { TKeepDropPalette::Measure(); }
void ConstructHelpPanesRow() { ConstructHelpPanes(); }
void ConstructWebPaletteTemplateRow() { ConstructWebPaletteTemplate(); }

void StartWindowInteractionState() {
  ResetWindowInteractionState();
  // Registered before the first row is built; as the stop works in reverse, this reset comes after
  // the rows are destroyed.
  TRunTime::AtStop(&ResetWindowInteractionState);
}
