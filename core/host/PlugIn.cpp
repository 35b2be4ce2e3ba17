#include "core/host/PlugIn.h"

#include "base/RunTime.h"
#include "core/host/HostMemory.h"
#include "core/host/HostSuites.h"

#include <new>

void* ModuleHandle = nullptr;
bool RunTimeStarted = false;
bool PlugInFinished = true;  // the first call of the module starts afresh
int32_t PlugInKind = 0;
THostCallbacks HostCallbacks;
host::FilterRecord* FilterRecordPtr = nullptr;
host::PISelectionParams* SelectionRecordPtr = nullptr;
VRect FilterRect = {0, 0, 0, 0};
VPoint DocumentOrigin = {0, 0};
int32_t DocumentImageMode = 0;
int32_t DocumentChannelCount = 0;
void* EmergencyReserve = nullptr;

namespace {
// The image model's tiles live in the host's buffers. Installed with the
// call's host state, which every program that binds a host links.
[[maybe_unused]] const bool gHostBuffersInstalled = (SetImageAllocator(&HostBufferAllocator()), true);

size_t gReserveSize = 0;

void* DefaultReserveAllocator(size_t size) { return ::operator new(size); }
}  // namespace

TReserveAllocator EmergencyReserveAllocator = DefaultReserveAllocator;

// ---------------------------------------------------------------------------
// Emergency reserve

void FreeEmergencyReserve() {
  if (!EmergencyReserve) return;
  ::operator delete(EmergencyReserve);
  EmergencyReserve = nullptr;
  gReserveSize = 0;
}

void AllocateEmergencyReserve() {
  FreeEmergencyReserve();
  size_t size = 131072;
  while (size >= 4096) {
    try {
      EmergencyReserve = EmergencyReserveAllocator(size);
      gReserveSize = size;
      return;
    } catch (const std::bad_alloc&) {
      size = size * 3 / 4;
    }
  }
}

size_t EmergencyReserveSize() { return EmergencyReserve ? gReserveSize : 0; }

// ---------------------------------------------------------------------------
// Run time

void StartRunTime() {
  if (!RunTimeStarted) {
    // Each run binds the host's suites afresh: a table from an earlier run
    // may belong to a host that has moved on.
    ResetSuiteBindings();
    TRunTime::Start();
    RunTimeStarted = true;
    InitialiseCommonControls();
  }
}

void StopRunTime() {
  if (PlugInFinished && RunTimeStarted) {
    TRunTime::Stop();
    RunTimeStarted = false;
  }
}

// ---------------------------------------------------------------------------
// Filter record

void ComputeFilterRect(const host::FilterRecord& rec, VRect& filterRect, VPoint& origin) {
  // All arithmetic on the record's 16-bit fields, sign-extended afterwards.
  int16_t a = int16_t(rec.filterRect.top - rec.floatCoord.v);
  int16_t b = int16_t(rec.filterRect.left - rec.floatCoord.h);
  int16_t wTop = a, wLeft = b;
  int16_t wBottom = int16_t(a + rec.wholeSize.v), wRight = int16_t(b + rec.wholeSize.h);
  int16_t fTop = rec.filterRect.top > wTop ? rec.filterRect.top : wTop;
  int16_t fLeft = rec.filterRect.left > wLeft ? rec.filterRect.left : wLeft;
  int16_t fBottom = rec.filterRect.bottom < wBottom ? rec.filterRect.bottom : wBottom;
  int16_t fRight = rec.filterRect.right < wRight ? rec.filterRect.right : wRight;
  origin = {int32_t(int16_t(fTop - a)), int32_t(int16_t(fLeft - b))};
  filterRect = {0, 0, int32_t(fBottom) - int32_t(fTop), int32_t(fRight) - int32_t(fLeft)};
}
