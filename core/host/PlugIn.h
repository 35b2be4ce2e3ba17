// The host's side of one plug-in call: its callbacks and records, the
// document's mode and rectangles, the run-time start and stop, and the
// emergency memory reserve. The selector handling sits in the module
// (module/PlugInEntry.h).
#pragma once

#include "core/host/HostApi.h"
#include "core/image/Geometry.h"

#include <cstddef>
#include <cstdint>

// The host's callbacks of the current call. They stay after the call; only
// the record pointers are cleared.
struct THostCallbacks {
  host::OSType hostSig = 0;
  host::AdvanceStateProc advanceState = nullptr;
  host::ColorServicesProc colorServices = nullptr;
  host::ProcessEventProc processEvent = nullptr;
  host::DisplayPixelsProc displayPixels = nullptr;
  host::TestAbortProc abortProc = nullptr;
  host::ProgressProc progressProc = nullptr;
  host::BufferProcs* bufferProcs = nullptr;
  host::ChannelPortProcs* channelPortProcs = nullptr;
  host::ReadImageDocumentDesc* documentInfo = nullptr;
  host::PropertyProcs* propertyProcs = nullptr;
  host::HandleProcs* handleProcs = nullptr;
  host::SPBasicSuite* basicSuite = nullptr;
  // The property procedures' get-property when given, else the filter
  // record's older one.
  host::GetPropertyProc getProperty = nullptr;
};

enum : int32_t { kPlugInKindFilter = 3, kPlugInKindSelection = 5 };

extern void* ModuleHandle;
extern bool RunTimeStarted;
extern bool PlugInFinished;
extern int32_t PlugInKind;
extern THostCallbacks HostCallbacks;
extern host::FilterRecord* FilterRecordPtr;
extern host::PISelectionParams* SelectionRecordPtr;
extern VRect FilterRect;
extern VPoint DocumentOrigin;
extern int32_t DocumentImageMode;
extern int32_t DocumentChannelCount;
extern void* EmergencyReserve;

// The filter's working rectangle and document origin from its record.
void ComputeFilterRect(const host::FilterRecord& record, VRect& filterRect, VPoint& origin);

// Starts the run time when it is not running: the suite bindings start empty,
// the static objects are built and the common controls initialised.
void StartRunTime();
void StopRunTime();
// Registers the system's common window classes (a platform seam: nothing to
// do in the native build).
void InitialiseCommonControls();

void AllocateEmergencyReserve();
void FreeEmergencyReserve();
size_t EmergencyReserveSize();
// Frees the reserve for a scope (a message box that must show even when memory
// ran out) and allocates it again at the scope's end, also when it throws.
class TReserveReleased {
 public:
  TReserveReleased() { FreeEmergencyReserve(); }
  ~TReserveReleased() {
    try {
      AllocateEmergencyReserve();
    } catch (...) {
    }
  }
  TReserveReleased(const TReserveReleased&) = delete;
  TReserveReleased& operator=(const TReserveReleased&) = delete;
};
// The allocation the reserve uses; tests replace it to make it fail.
using TReserveAllocator = void* (*)(size_t size);
extern TReserveAllocator EmergencyReserveAllocator;
