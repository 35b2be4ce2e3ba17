#include "core/host/PlugIn.h"

#include <windows.h>
#include <commctrl.h>

void InitialiseCommonControls() {
  // The classes of the module's windows and tool tips; a failure leaves such
  // a window to fail when it is created, where that is reported.
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  (void)InitCommonControlsEx(&controls);
}
