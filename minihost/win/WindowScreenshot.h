// A window as the user sees it, frame and menu included, as an RGB image for
// the demo and for tests that leave a picture beside their log.
#pragma once

#include "minihost/ImageFile.h"

#include <windows.h>

#include <string>

namespace minihost {

// The window's pixels from the screen; empty (width 0) when it has none.
TImageFile CaptureWindow(HWND window);
// The window's client area alone, its pixel (x, y) at client point (x, y).
TImageFile CaptureClient(HWND window);
bool WriteClientScreenshot(HWND window, const std::string& path, std::string& error);
// CaptureWindow written as a PNG (or whatever the name's extension asks for).
bool WriteWindowScreenshot(HWND window, const std::string& path, std::string& error);

}  // namespace minihost
