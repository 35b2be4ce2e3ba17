// What the work window and the run take from their neighbours: the screen's
// depth (behind a reader that tests replace to stand for a low-colour
// display), the bars of the work window and the palettes.
#pragma once

#include "core/image/Geometry.h"

#include <windows.h>

#include <cstdint>
#include <vector>

using TScreenDepthReader = int32_t (*)(HDC screen);
// The system's bits per pixel of the screen, unless a test put its own here.
extern TScreenDepthReader ScreenDepthReader;
int32_t ScreenBitsPerPixel(HDC screen);

// The bottom bar (id 127) and the right bar (id 128); false when one that
// should be there could not be made.
bool CreateWorkWindowBars(HWND parent, HWND& bottomBar, HWND& rightBar);
void DestroyWorkWindowBars(HWND bottomBar, HWND rightBar);

// Every palette of the run, registered by id, and their end.
void CreateRunPalettes();
void DestroyRunPalettes();
// The screen rectangles of the palettes that are shown, in creation order.
std::vector<VShortRect> ShownPaletteRects();
