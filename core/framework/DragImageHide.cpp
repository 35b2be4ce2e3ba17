/*
 * Nested objects share one counter, so only its steps from 0 to 1 and from 1 to 0 reach
 * ShowDragImage.
 */
#include "core/framework/DragImageHide.h"

int32_t DragImageHideCount = 0;
void* DragImageInProgress = nullptr;

void (*ShowDragImage)(bool show) = &SystemShowDragImage;

FDragImageHide::FDragImageHide() {
  if (DragImageHideCount++ == 0 && DragImageInProgress && ShowDragImage) ShowDragImage(false);
}

FDragImageHide::~FDragImageHide() {
  if (--DragImageHideCount == 0 && DragImageInProgress && ShowDragImage) ShowDragImage(true);
}
