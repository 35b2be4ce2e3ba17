// What the work window and the run take from their neighbours: the screen's
// depth, behind a reader that tests replace to stand for a low-colour
// display, and the shown palettes' places.
#pragma once

#include "core/image/Geometry.h"

#include <windows.h>

#include <cstdint>
#include <vector>

using TScreenDepthReader = int32_t (*)(HDC screen);
// The system's bits per pixel of the screen, unless a test put its own here.
extern TScreenDepthReader ScreenDepthReader;
int32_t ScreenBitsPerPixel(HDC screen);

// The screen rectangles of the palettes that are shown, in creation order.
std::vector<VShortRect> ShownPaletteRects();
