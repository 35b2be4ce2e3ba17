// The one tool-tip window of the whole program and the tools that the
// palettes, bars and windows register with it: controls, and rectangles
// inside a window. Made on first need in a run of the run time, destroyed at
// its stop. User-interface thread only.
#pragma once

#include "core/image/Geometry.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <string>

// The toolbox's erase/restore toggle: the one rectangle tool whose text changes.
constexpr UINT_PTR kEraseRestoreToolId = 3532;

// The tool information that goes to the tool-tip window, together with the
// text it points at, so the text lives as long as the message that passes it.
// Not copyable: the information points into the record itself.
struct TToolRecord {
  TToolRecord() = default;
  TToolRecord(const TToolRecord&) = delete;
  TToolRecord& operator=(const TToolRecord&) = delete;

  TTTOOLINFOA info{};
  std::string text;
};
static_assert(sizeof(TTTOOLINFOA) == 48, "the control takes the 48-byte tool information");

// The shared window, or null while no tip was needed in this run.
HWND ToolTipWindow();
// Makes the shared window with the owner's module instance when there is none
// yet. False for no owner or when the window cannot be made.
bool EnsureToolTipWindow(HWND owner);
// Destroys the shared window and forgets it, so the next run makes a new one.
void DestroyToolTipWindow();

// Registers a control; text id 0 means the control's own id. True when the
// tool-tip window took it.
bool AddToolTip(HWND control, int32_t textId);
// Deletes the control's tool. False for no control or no tool-tip window.
bool RemoveToolTip(HWND control);
// Registers a rectangle of the window's client area under the caller's tool id.
bool AddRectToolTip(HWND window, const VShortRect& rect, UINT_PTR toolId, int32_t textId);
// New text for the window's erase/restore toggle tool; text id 0 removes it.
void UpdateRectToolTipText(HWND window, int32_t textId);
// Moves an existing rectangle tool.
void SetToolTipRect(HWND window, const VShortRect& rect, UINT_PTR toolId);

// The two forms of the tool information: a control, owned by its parent and
// named by its handle; a rectangle (or none yet) of a window under a tool id.
// Both let the tool-tip window subclass the owner to see its mouse messages.
// With text id 0 the tool has no text.
void MakeControlToolInfo(TToolRecord& record, HWND control, int32_t textId);
void MakeRectToolInfo(TToolRecord& record, HWND window, const VShortRect* rect, UINT_PTR toolId,
                      int32_t textId);

// String row textId (at most 255 characters) with every "~" replaced by the
// character of the layout's key at scan code 0x29; empty when missing.
std::string LoadToolTipText(int32_t textId);
