/*
 * Reaches the tablet library through a table of entries that are looked up at run time. A call to
 * a wrapper goes through Bound to BindWintabProc, which loads the library if needed, stores the
 * address in the entry and lets the wrapper call it with the right function type. The module
 * handle and the entries are shared by all callers and keep what was found, so later calls only
 * test a pointer. The service at the end offers three of the wrappers behind an interface.
 */
#include "core/framework/win/Wintab.h"

#include "core/framework/win/SystemLibrary.h"

// Each ordinal here is nonzero, so lookup goes by number and the names serve only an entry whose
// ordinal is 0.
WintabBinding WTInfoAEntry{"WTInfoA", 20, nullptr};
WintabBinding WTOpenAEntry{"WTOpenA", 21, nullptr};
WintabBinding WTCloseEntry{"WTClose", 22, nullptr};
WintabBinding WTPacketEntry{"WTPacket", 24, nullptr};
WintabBinding WTEnableEntry{"WTEnable", 40, nullptr};
WintabBinding WTOverlapEntry{"WTOverlap", 41, nullptr};
WintabBinding WTGetAEntry{"WTGetA", 61, nullptr};
WintabBinding WTSetAEntry{"WTSetA", 62, nullptr};
WintabBinding WTQueueSizeSetEntry{"WTQueueSizeSet", 85, nullptr};

namespace {
HMODULE sWintab = nullptr;

using InfoProc = UINT(WINAPI*)(UINT, UINT, LPVOID);
using OpenProc = HANDLE(WINAPI*)(HWND, void*, BOOL);
using HandleProc = BOOL(WINAPI*)(HANDLE);
using HandleFlagProc = BOOL(WINAPI*)(HANDLE, BOOL);
using PacketProc = BOOL(WINAPI*)(HANDLE, UINT, LPVOID);
using RecordProc = BOOL(WINAPI*)(HANDLE, void*);
using QueueProc = BOOL(WINAPI*)(HANDLE, int);

// Proc must match the entry's real signature and calling convention, since the casts switch off
// the compiler's check. Null when binding fails, which each wrapper tests before calling.
template <class Proc>
Proc Bound(WintabBinding& binding) {
  // Through a plain function type: the entry's real type is the caller's to know.
  return BindWintabProc(binding)
             ? reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(binding.entry))
             : nullptr;
}
}  // namespace

bool BindWintabProc(WintabBinding& binding) {
  if (binding.entry) return true;
  if (!sWintab) {
    // A missing or broken library must show the user nothing.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // A failed load leaves the handle null, so the next call tries again.
    sWintab = LoadSystemLibrary("Wintab32.dll");
    // The error mode belongs to the whole process, so the earlier one is put back whether or not
    // the load worked.
    SetErrorMode(previous);
  }
  if (!sWintab) return false;
  binding.entry = binding.ordinal ? GetProcAddress(sWintab, MAKEINTRESOURCEA(binding.ordinal))
                                  : GetProcAddress(sWintab, binding.name);
  return binding.entry != nullptr;
}

HMODULE WintabModule() { return sWintab; }

// A caller cannot tell an absent library from an entry that itself answers 0.
uint32_t WTInfo(uint32_t category, uint32_t index, void* out) {
  auto proc = Bound<InfoProc>(WTInfoAEntry);
  return proc ? proc(category, index, out) : 0;
}

TabletContextHandle WTOpen(HWND window, TTabletContextRecord& request) {
  auto proc = Bound<OpenProc>(WTOpenAEntry);
  return proc ? proc(window, &request, TRUE) : nullptr;
}

int32_t WTClose(TabletContextHandle handle) {
  auto proc = Bound<HandleProc>(WTCloseEntry);
  return proc ? proc(handle) : 0;
}

int32_t WTPacket(TabletContextHandle handle, uint32_t serial, TTabletPacket& packet) {
  auto proc = Bound<PacketProc>(WTPacketEntry);
  return proc ? proc(handle, serial, &packet) : 0;
}

int32_t WTEnable(TabletContextHandle handle, bool enable) {
  auto proc = Bound<HandleFlagProc>(WTEnableEntry);
  return proc ? proc(handle, enable) : 0;
}

int32_t WTOverlap(TabletContextHandle handle, bool toTop) {
  auto proc = Bound<HandleFlagProc>(WTOverlapEntry);
  return proc ? proc(handle, toTop) : 0;
}

int32_t WTGet(TabletContextHandle handle, TTabletContextRecord& record) {
  auto proc = Bound<RecordProc>(WTGetAEntry);
  return proc ? proc(handle, &record) : 0;
}

int32_t WTSet(TabletContextHandle handle, TTabletContextRecord& record) {
  auto proc = Bound<RecordProc>(WTSetAEntry);
  return proc ? proc(handle, &record) : 0;
}

int32_t WTQueueSizeSet(TabletContextHandle handle) {
  auto proc = Bound<QueueProc>(WTQueueSizeSetEntry);
  return proc ? proc(handle, kTabletQueueSize) : 0;
}

namespace {
class TWintabService final : public ITabletService {
 public:
  uint32_t Info(uint32_t category, uint32_t index, void* out) override {
    return WTInfo(category, index, out);
  }
  int32_t Get(TabletContextHandle handle, TTabletContextRecord& record) override {
    return WTGet(handle, record);
  }
  int32_t Close(TabletContextHandle handle) override { return WTClose(handle); }
};
}  // namespace

// Built at the first call and shared from then on; it holds no state of its own.
ITabletService& SystemTablet() {
  static TWintabService tablet;
  return tablet;
}
