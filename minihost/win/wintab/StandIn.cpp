// A tablet library of ours for tests and the demo: it exports the tablet
// interface's entries by ordinal only, and decoys under the entries' names
// that count their calls and give nothing, so a caller that binds by name is
// caught. It has one device with a configurable pressure axis and cursors, a
// default context, opens one context at a time and posts the packets a test
// hands it to the context's window.
#include "core/framework/Tablet.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {
struct TCursorSettings {
  uint8_t pressButton;
  uint8_t map[32];
  uint32_t marks[2];
};

struct TState {
  TTabletAxis axis{0, 1023, 0, 0};
  bool hasPressureAxis = true;
  TCursorSettings cursors[3];
  bool open = false;
  bool enabled = false;  // a disabled context gets no packets, as a driver's
  HWND window = nullptr;
  TTabletContextRecord context{};
  int32_t queueSize = 0;
  uint32_t nextSerial = 1;
  struct TQueued {
    uint32_t serial;
    TTabletPacket packet;
  };
  std::vector<TQueued> queue;  // oldest first
  int32_t decoyCalls = 0;
};
TState& State() {
  static TState state = [] {
    TState s;
    for (auto& c : s.cursors) {
      c.pressButton = 0;
      for (int i = 0; i < 32; ++i) c.map[i] = uint8_t(i);
      c.marks[0] = 0;
      c.marks[1] = 0;
    }
    return s;
  }();
  return state;
}

TTabletContextRecord DefaultContext() {
  TTabletContextRecord r{};
  std::strcpy(r.name, "Stand-in tablet");
  r.options = kContextSystemCursor;
  r.messageBase = 0x7FF0;
  r.device = 0;
  r.packetRate = 100;
  r.packetData = 0x5FF;
  r.inExtentX = r.outExtentX = 10000;
  r.inExtentY = r.outExtentY = 8000;
  return r;
}

HANDLE TheContext() { return reinterpret_cast<HANDLE>(&State()); }

uint32_t Copy(void* out, const void* value, uint32_t size) {
  if (out) std::memcpy(out, value, size);
  return size;
}
}  // namespace


// The entries, exported by ordinal only (see the .def file).
extern "C" UINT WINAPI StandInInfo(UINT category, UINT index, LPVOID out) {
  TState& s = State();
  if (category == 0) return 1;
  if (category == 1 && index == 4) {  // WTI_INTERFACE, IFC_NDEVICES: one tablet
    const UINT devices = 1;
    return Copy(out, &devices, sizeof devices);
  }
  if (category == kTabletDefaultContext && index == 0) {
    const TTabletContextRecord r = DefaultContext();
    return Copy(out, &r, sizeof r);
  }
  if (category == kTabletDevices && index == kDeviceNormalPressure)
    return s.hasPressureAxis ? Copy(out, &s.axis, sizeof s.axis) : 0;
  if (category >= kTabletCursors && category < kTabletCursors + 3) {
    const TCursorSettings& c = s.cursors[category - kTabletCursors];
    if (index == kCursorPressButton) return Copy(out, &c.pressButton, 1);
    if (index == kCursorButtonMap) return Copy(out, c.map, sizeof c.map);
    if (index == kCursorPressMarks) return Copy(out, c.marks, sizeof c.marks);
  }
  return 0;
}

extern "C" HANDLE WINAPI StandInOpen(HWND window, LPVOID request, BOOL enable) {
  TState& s = State();
  if (s.open || !request) return nullptr;
  std::memcpy(&s.context, request, sizeof s.context);
  s.window = window;
  s.open = true;
  s.enabled = enable != FALSE;
  return TheContext();
}

extern "C" BOOL WINAPI StandInClose(HANDLE context) {
  TState& s = State();
  if (!s.open || context != TheContext()) return FALSE;
  s.open = false;
  s.queue.clear();
  return TRUE;
}

extern "C" BOOL WINAPI StandInPacket(HANDLE context, UINT serial, LPVOID out) {
  TState& s = State();
  if (!s.open || context != TheContext()) return FALSE;
  while (!s.queue.empty() && s.queue.front().serial != serial) s.queue.erase(s.queue.begin());
  if (s.queue.empty()) return FALSE;
  if (out) std::memcpy(out, &s.queue.front().packet, sizeof(TTabletPacket));
  s.queue.erase(s.queue.begin());
  return TRUE;
}

extern "C" BOOL WINAPI StandInEnable(HANDLE context, BOOL enable) {
  TState& s = State();
  if (!s.open || context != TheContext()) return FALSE;
  s.enabled = enable != FALSE;
  return TRUE;
}
extern "C" BOOL WINAPI StandInOverlap(HANDLE context, BOOL) { return context == TheContext(); }

extern "C" BOOL WINAPI StandInGet(HANDLE context, LPVOID record) {
  TState& s = State();
  if (!s.open || context != TheContext() || !record) return FALSE;
  std::memcpy(record, &s.context, sizeof s.context);
  return TRUE;
}

extern "C" BOOL WINAPI StandInSet(HANDLE context, LPVOID record) {
  TState& s = State();
  if (!s.open || context != TheContext() || !record) return FALSE;
  std::memcpy(&s.context, record, sizeof s.context);
  return TRUE;
}

extern "C" BOOL WINAPI StandInQueueSizeSet(HANDLE context, int size) {
  TState& s = State();
  if (!s.open || context != TheContext() || size <= 0) return FALSE;
  s.queueSize = size;
  return TRUE;
}

// The decoys, exported under the entries' names: a caller that binds by name
// gets nothing.
extern "C" UINT WINAPI DecoyInfo(UINT, UINT, LPVOID) { return ++State().decoyCalls, 0; }
extern "C" HANDLE WINAPI DecoyOpen(HWND, LPVOID, BOOL) { return ++State().decoyCalls, nullptr; }
extern "C" BOOL WINAPI DecoyHandle(HANDLE) { return ++State().decoyCalls, FALSE; }
extern "C" BOOL WINAPI DecoyHandleFlag(HANDLE, BOOL) { return ++State().decoyCalls, FALSE; }
extern "C" BOOL WINAPI DecoyPacket(HANDLE, UINT, LPVOID) { return ++State().decoyCalls, FALSE; }
extern "C" BOOL WINAPI DecoyRecord(HANDLE, LPVOID) { return ++State().decoyCalls, FALSE; }
extern "C" BOOL WINAPI DecoyQueue(HANDLE, int) { return ++State().decoyCalls, FALSE; }

// Control of the stand-in, for tests.
extern "C" int32_t WINAPI StandInDecoyCalls() { return State().decoyCalls; }
extern "C" int32_t WINAPI StandInQueueSize() { return State().queueSize; }

extern "C" void WINAPI StandInSetPressureAxis(BOOL present, int32_t minimum, int32_t maximum) {
  TState& s = State();
  s.hasPressureAxis = present != FALSE;
  s.axis.minimum = minimum;
  s.axis.maximum = maximum;
}

extern "C" void WINAPI StandInSetCursor(uint32_t cursor, uint32_t pressButton, uint32_t mappedTo,
                                        uint32_t pressMark) {
  TState& s = State();
  if (cursor >= 3) return;
  TCursorSettings& c = s.cursors[cursor];
  c.pressButton = uint8_t(pressButton);
  if (pressButton < 32) c.map[pressButton] = uint8_t(mappedTo);
  c.marks[1] = pressMark;
}

// Queues the packet and posts the packet message (the context's message base)
// with its serial number to the context's window; FALSE when no context is
// open, it is disabled, or the post fails.
extern "C" BOOL WINAPI StandInPostPacket(uint32_t cursor, uint32_t buttons, int32_t x, int32_t y,
                                         uint32_t pressure) {
  TState& s = State();
  if (!s.open || !s.enabled) return FALSE;
  try {
    const uint32_t serial = s.nextSerial++;
    s.queue.push_back({serial, {cursor, buttons, x, y, pressure}});
    return PostMessageA(s.window, s.context.messageBase, serial,
                        reinterpret_cast<LPARAM>(TheContext()));
  } catch (...) {
    return FALSE;
  }
}
