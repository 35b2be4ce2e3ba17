// The keyboard layout query under GetTildeKey, replaceable so that tests can
// show a layout that maps no key at scan code 0x29.
#pragma once

#include <windows.h>

// The layout's virtual key at a scan code, 0 when it maps none.
using TScanCodeToKey = UINT (*)(UINT scanCode);
// Replaces the query (null: the system's current layout again) and returns the
// one in use before.
TScanCodeToKey SetScanCodeToKey(TScanCodeToKey query);
