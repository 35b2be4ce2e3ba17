// The tablet library, bound entry by entry at first use. The module does not
// link against it: without it there is no tablet context and no pressure,
// and everything else works on.
#pragma once

#include "core/framework/Tablet.h"

#include <windows.h>

#include <cstdint>

// One entry of the tablet library: looked up by its ordinal when that is not
// 0, else by name; null until found.
struct WintabBinding {
  const char* name;
  uint16_t ordinal;
  FARPROC entry;
};

// The nine entries the program calls.
extern WintabBinding WTInfoAEntry, WTOpenAEntry, WTCloseEntry, WTPacketEntry, WTEnableEntry,
    WTOverlapEntry, WTGetAEntry, WTSetAEntry, WTQueueSizeSetEntry;

// Binds the entry when it is not bound yet, loading the library first when it
// is not loaded; true when the entry is bound. A library or entry that is
// missing is looked for again at the next use. Never shows a system box.
bool BindWintabProc(WintabBinding& binding);

// The library's module, null until it has loaded; never freed.
HMODULE WintabModule();

// The entries' wrappers: each binds its entry and gives 0 when it cannot.
uint32_t WTInfo(uint32_t category, uint32_t index, void* out);
// Opened enabled.
TabletContextHandle WTOpen(HWND window, TTabletContextRecord& request);
int32_t WTClose(TabletContextHandle handle);
// Reads the packet with this serial number (and drops older ones).
int32_t WTPacket(TabletContextHandle handle, uint32_t serial, TTabletPacket& packet);
int32_t WTEnable(TabletContextHandle handle, bool enable);
int32_t WTOverlap(TabletContextHandle handle, bool toTop);
int32_t WTGet(TabletContextHandle handle, TTabletContextRecord& record);
int32_t WTSet(TabletContextHandle handle, TTabletContextRecord& record);
// A queue of 32 packets.
int32_t WTQueueSizeSet(TabletContextHandle handle);
