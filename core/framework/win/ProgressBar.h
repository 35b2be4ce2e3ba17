// The progress bar's window, for the paint handler and for tests.
#pragma once

#include <windows.h>

#include <cstdint>

// The bar's window, or null while no operation shows progress.
void* ProgressControlWindow();
// Its position in the control's range 0..100.
int32_t ProgressControlPosition();
// Paints the bar's client area into the context.
void PaintProgressBar(HDC dc, HWND window);
