/*
 * Shows or hides the system's drag image without locking window updates.
 */
#include "core/framework/DragImageHide.h"

#include <windows.h>
#include <commctrl.h>

void SystemShowDragImage(bool show) { ImageList_DragShowNolock(show ? TRUE : FALSE); }
