// Painting during an image-list drag: the drag image is hidden while any
// painting runs and shown again when the last one ends, so the paint does not
// draw over it nor leave it smeared. Only while a drag is in progress.
#pragma once

#include <cstdint>

// How many paintings are running now (user-interface thread only).
extern int32_t DragImageHideCount;
// The image list of the drag in progress, or none; the drag code sets it.
extern void* DragImageInProgress;
// Shows or hides the drag image (ImageList_DragShowNolock in the Windows
// build, nothing natively); tests replace it.
extern void (*ShowDragImage)(bool show);
void SystemShowDragImage(bool show);

// One painting: hides the drag image when it is the first, shows it again
// when it ends the last, also when an exception unwinds the painting.
class FDragImageHide {
 public:
  FDragImageHide();
  ~FDragImageHide();
  FDragImageHide(const FDragImageHide&) = delete;
  FDragImageHide& operator=(const FDragImageHide&) = delete;
};
