#include "core/framework/DragImageHide.h"

// No window system natively: there is no drag image to show.
void SystemShowDragImage(bool) {}
