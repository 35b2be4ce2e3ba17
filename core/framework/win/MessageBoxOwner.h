// The owner of a message box shown while the plug-in has no main window.
#pragma once

#include <windows.h>

// The host's window when the run knows it, else this thread's active
// window, else none.
HWND MessageBoxStandInOwner();
