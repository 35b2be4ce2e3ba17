// The module's one tool-tip window, shared by every control and bar: tools
// are whole controls or rectangles of a window, their texts string rows with
// "~" replaced by the key of the current layout. Nothing here throws; without
// the tool-tip window nothing is registered.
#pragma once

#include "core/image/Geometry.h"

#include <windows.h>

#include <cstdint>

// Creates the topmost tool-tip window on first use in a run (destroyed when
// the run time stops); true when it exists.
bool EnsureToolTipWindow();
HWND ToolTipWindow();

// The whole control as a tool (the tool-tip window watches its messages),
// with the text of the string row of its control id.
void AddToolTip(HWND control);
void RemoveToolTip(HWND control);
// A rectangle of a window, in its client coordinates, as tool `toolId` with
// the text of string row `textId`. True when registered.
bool AddRectToolTip(HWND window, const VShortRect& rect, uint32_t toolId, int32_t textId);
void SetToolTipRect(HWND window, const RECT& rect, uint32_t toolId);
// The text of the window's rectangle tool 3532; id 0 gives no text.
void UpdateRectToolTipText(HWND window, int32_t textId);
void RemoveRectToolTip(HWND window, uint32_t toolId);
