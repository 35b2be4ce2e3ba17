// The plug-in entry: per-call host bindings, the sufficiency test of the host,
// selector dispatch with its result and finished rules, the run-time start and
// stop, and the emergency memory reserve.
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

class TPlugIn {
 public:
  virtual ~TPlugIn() = default;
  virtual void About();
  virtual void SetParameterBlock(void* parameterBlock) = 0;
  virtual bool IsHostInsufficient() = 0;
  virtual int32_t DoSelector(int16_t selector) = 0;
  virtual void Main(int16_t selector, void* parameterBlock, intptr_t* data, int16_t* result);
};

class TFilter : public TPlugIn {
 public:
  void SetParameterBlock(void* parameterBlock) override;
  bool IsHostInsufficient() override;
  int32_t DoSelector(int16_t selector) override;
  virtual int32_t Parameters() { return 0; }
  virtual int32_t Prepare() = 0;
  virtual int32_t Start() = 0;
  virtual int32_t Continue() = 0;
  virtual int32_t Finish() { return 0; }
};

class TSelection : public TPlugIn {
 public:
  void SetParameterBlock(void* parameterBlock) override;
  bool IsHostInsufficient() override;
  int32_t DoSelector(int16_t selector) override;
  virtual int32_t Execute() = 0;
};

class TTessaryFilter : public TFilter {
 public:
  int32_t Prepare() override;
  int32_t Start() override;
  int32_t Continue() override;
};

class TTessarySelection : public TSelection {
 public:
  int32_t Execute() override;
};

class TMakeWorkPathSelection : public TSelection {
 public:
  void About() override {}
  int32_t Execute() override;
};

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

// The three entries, shared by the module's exports and the in-process tests.
void TessaryFilterEntry(int16_t selector, void* block, intptr_t* data, int16_t* result);
void TessarySelectionEntry(int16_t selector, void* block, intptr_t* data, int16_t* result);
void MakeWorkPathSelectionEntry(int16_t selector, void* block, intptr_t* data, int16_t* result);
