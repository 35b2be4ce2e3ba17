/*
 * Points the active views at nothing, empties the visible rectangle and sets the button ids to -1.
 */
#include "ui/WindowInteractionState.h"

#include "ui/ButtonBar.h"
#include "ui/HostView.h"
#include "ui/WorkView.h"

void ResetWindowInteractionState() {
  TWorkView::sActive = nullptr;
  TWorkView::sVisibleRect = VRect{0, 0, 0, 0};
  THostView::sActiveWorkView = nullptr;
  CBtnBar::sHotId = -1;
  CBtnBar::sPressedId = -1;
}
