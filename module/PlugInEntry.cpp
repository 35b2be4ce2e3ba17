/*
 * Carries each host call from an entry function through TPlugIn::Main to the method for its
 * selector. Main publishes the host's record in globals, tests the host, starts the run time,
 * notes the document's mode and channel count and runs DoSelector. An exception from the selector
 * becomes a 16-bit result there, and on the way out the run time stops before the record is
 * dropped. The plug-in object lives for one call, so the methods share state through globals such
 * as HostCallbacks, DocumentImageMode and PlugInFinished.
 */
#include "module/PlugInEntry.h"

#include "base/Exceptions.h"
#include "base/HostErrors.h"
#include "base/RunTime.h"
#include "core/framework/Application.h"
#include "core/framework/Cursor.h"
#include "core/framework/HostWindowHold.h"
#include "core/framework/InteractiveRun.h"
#include "core/framework/Messages.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "core/host/HostServices.h"
#include "core/host/HostSuites.h"
#include "core/image/AreaTransfer.h"
#include "core/image/RasterRows.h"

#include <memory>
#include <new>
#include <stdexcept>

namespace {
// The application object's interactive run (it exists while the run time runs).
int32_t RunTheInteraction() {
  if (!TheApplication) throw std::logic_error("no application object");
  return TheApplication->RunInteraction();
}

// Image modes each plug-in accepts.
bool FilterAcceptsMode(int32_t mode) {
  switch (mode) {
    case 1: case 3: case 4: case 8: case 9: case 10: case 11: case 12: case 13: return true;
    default: return false;
  }
}
// The filter's set without 8: mode 9 passes both tests, mode 8 passes the filter's alone.
bool SelectionAcceptsMode(int32_t mode) { return mode != 8 && FilterAcceptsMode(mode); }

// Ends the selector with a text from the resources: Main's std::exception handler shows it as a
// warning and makes the result 1.
[[noreturn]] void ThrowStringError(int32_t row) { throw std::runtime_error(LoadResString(row, 0)); }

void SetWatchSuspension() {
  if (HostCallbacks.propertyProcs && HostCallbacks.propertyProcs->setPropertyProc)
    (void)HostCallbacks.propertyProcs->setPropertyProc(HostCallbacks.hostSig,
                                                       host::propWatchSuspension, 0, 1, nullptr);
}

// The callbacks both records carry under the same names.
template <class Record>
void SetHostCallbacks(const Record& r, host::AdvanceStateProc advanceState) {
  // getProperty is left alone, since each caller picks it after this call; advanceState is a
  // parameter because TSelection passes null for it.
  HostCallbacks.hostSig = r.hostSig;
  HostCallbacks.advanceState = advanceState;
  HostCallbacks.colorServices = r.colorServices;
  HostCallbacks.processEvent = r.processEvent;
  HostCallbacks.displayPixels = r.displayPixels;
  HostCallbacks.abortProc = r.abortProc;
  HostCallbacks.progressProc = r.progressProc;
  HostCallbacks.bufferProcs = r.bufferProcs;
  HostCallbacks.channelPortProcs = r.channelPortProcs;
  HostCallbacks.documentInfo = r.documentInfo;
  HostCallbacks.propertyProcs = r.propertyProcs;
  HostCallbacks.handleProcs = r.handleProcs;
  HostCallbacks.basicSuite = r.sSPBasic;
}

// Keeps the low 16 bits and reads them as signed: -1 stays -1, 40000 becomes -25536 and 65536
// becomes 0, which counts as success.
int16_t Low16(int32_t v) { return int16_t(uint16_t(uint32_t(v) & 0xFFFFu)); }

}  // namespace

// ---------------------------------------------------------------------------
// Shared entry

void TPlugIn::About() { ShowMessage(LoadResString(1000, 0), kMessageInformation); }

void TPlugIn::Main(int16_t selector, void* parameterBlock, intptr_t* /*data*/, int16_t* result) {
  // A call from inside our own run's loop: the running call's record, run
  // time and windows stay as they are.
  if (InteractiveRunActive()) {
    if (result) *result = host::paramErr;
    return;
  }
  if (selector == 0) {
    About();
    return;
  }
  SetParameterBlock(parameterBlock);
  if (IsHostInsufficient()) {
    *result = host::errPlugInHostInsufficient;
    SetParameterBlock(nullptr);
    return;
  }
  // Stays 1 until the selector or a handler sets it, so a call that breaks off midway reports
  // failure.
  int16_t r = 1;
  // The closing steps run however the call ends, also when reporting a
  // failure fails itself: a run time left running would carry this call's
  // objects into the next one.
  struct TClosing {
    TPlugIn& plugIn;
    int16_t& r;
    int16_t* result;
    ~TClosing() {
      // A non-zero result ends the plug-in's work whatever DoSelector put in PlugInFinished; a
      // zero result leaves that choice standing.
      if (r != 0) PlugInFinished = true;
      *result = r;
      FreeEmergencyReserve();
      // The run time stops while the host callbacks are still set, so objects destroyed here can
      // still reach them. Each step has its own try: a failed stop must not keep the record in
      // place, and an exception leaving this destructor would end the process.
      try {
        StopRunTime();
      } catch (...) {
      }
      try {
        plugIn.SetParameterBlock(nullptr);
      } catch (...) {
      }
    }
  } closing{*this, r, result};
  try {
    StartRunTime();
    AllocateEmergencyReserve();
    try {
      // Set before DoSelector because Prepare and Execute test the mode. Without documentInfo the
      // mode is asked for as a property.
      DocumentImageMode = HostCallbacks.documentInfo ? HostCallbacks.documentInfo->imageMode
                                                     : GetDocumentModeProperty();
      // The range test guards the table index: modes 0 to 13 are looked up, while -1 or 14 gives 0
      // channels.
      DocumentChannelCount =
          (DocumentImageMode >= 0 && DocumentImageMode < 14) ? ChannelsPerMode[DocumentImageMode] : 0;
      r = Low16(DoSelector(selector));
    } catch (const XPlugInError& e) {
      // Code 0 ends the call quietly: no message, result 0, and PlugInFinished as DoSelector left
      // it.
      if (e.Code() != 0) ReportException(e, kMessageInformation);
      r = Low16(e.Code());
    } catch (const std::exception& e) {
      ReportException(e, kMessageWarning);
      r = 1;
    } catch (...) {
      ReportUnknownException();
      r = 1;
    }
  } catch (const std::exception& e) {
    // The run time could not start (nothing of the call ran), or the report
    // of the selector's failure failed: one more try, with the result 1.
    ReportException(e, kMessageWarning);
    r = 1;
  } catch (...) {
    ReportUnknownException();
    r = 1;
  }
}

// ---------------------------------------------------------------------------
// Filter

void TFilter::SetParameterBlock(void* block) {
  FilterRecordPtr = static_cast<host::FilterRecord*>(block);
  // A finished call's callbacks point into a record the host may have freed.
  if (!FilterRecordPtr) {
    HostCallbacks = THostCallbacks{};
    return;
  }
  host::FilterRecord& r = *FilterRecordPtr;
  SetHostCallbacks(r, r.advanceState);
  // The property suite's getter wins; the record's older field is used where the suite or its
  // getter is missing.
  HostCallbacks.getProperty = r.propertyProcs && r.propertyProcs->getPropertyProc
                                  ? r.propertyProcs->getPropertyProc
                                  : r.getPropertyObsolete;
  ComputeFilterRect(r, FilterRect, DocumentOrigin);
  PlugInKind = kPlugInKindFilter;
  r.inputPadding = -1;
  r.outputPadding = -1;
  r.maskPadding = -1;
}

bool TFilter::IsHostInsufficient() {
  // A host that passes no record gives us nothing to work with.
  if (!FilterRecordPtr) return true;
  return HostCallbacks.hostSig == host::FourCC("PSAd") || !HostCallbacks.progressProc ||
         !HostCallbacks.advanceState || !HostCallbacks.displayPixels || !HostCallbacks.bufferProcs;
}

// PlugInFinished is set before the method runs, so a change made during the run stands. Selector 2
// leaves the flag as it was.
int32_t TFilter::DoSelector(int16_t selector) {
  switch (selector) {
    case 1: PlugInFinished = false; return Parameters();
    case 2: return Prepare();
    case 3: PlugInFinished = false; return Start();
    case 4: PlugInFinished = false; return Continue();
    case 5: PlugInFinished = true; return Finish();
    default: PlugInFinished = true; return host::filterBadParameters;
  }
}

namespace {
// Makes the three rectangles zero wide by moving right onto left: left 10, right 200 becomes 10 to
// 10. Top and bottom stay.
void EmptyFilterRects() {
  host::FilterRecord& r = *FilterRecordPtr;
  r.inRect.right = r.inRect.left;
  r.outRect.right = r.outRect.left;
  r.maskRect.right = r.maskRect.left;
}
}  // namespace

int32_t TTessaryFilter::Prepare() {
  if (!FilterAcceptsMode(DocumentImageMode)) ThrowStringError(1005);
  if (!GetMaskChannel()) ThrowStringError(1011);
  FilterRecordPtr->bufferSpace = 262144;
  return 0;
}

int32_t TTessaryFilter::Start() {
  SetWatchSuspension();
  THostWindowHold hostWindow;
  // The result waits in a local because the rectangles must be emptied after the run but before
  // hostWindow is destroyed at the return.
  int32_t result = RunTheInteraction();
  // The host asks for no pixels; then the host window comes back.
  EmptyFilterRects();
  return result;
}

int32_t TTessaryFilter::Continue() {
  EmptyFilterRects();
  return 0;
}

// ---------------------------------------------------------------------------
// Selection plug-ins

void TSelection::SetParameterBlock(void* block) {
  SelectionRecordPtr = static_cast<host::PISelectionParams*>(block);
  if (!SelectionRecordPtr) {
    HostCallbacks = THostCallbacks{};
    return;
  }
  host::PISelectionParams& r = *SelectionRecordPtr;
  SetHostCallbacks(r, nullptr);
  // There is no older getter to fall back on here: without the suite this is null and
  // IsHostInsufficient refuses the host.
  HostCallbacks.getProperty = r.propertyProcs ? r.propertyProcs->getPropertyProc : nullptr;
  DocumentOrigin = {0, 0};
  if (r.documentInfo) {
    const host::HVRect& b = r.documentInfo->bounds;
    FilterRect = {b.top, b.left, b.bottom, b.right};
  } else {
    FilterRect = {0, 0, 0, 0};
  }
  PlugInKind = kPlugInKindSelection;
  // Writing the document's selection channel writes the new selection.
  if (r.documentInfo && r.documentInfo->selection && r.documentInfo->selection->maxVersion >= 1 &&
      !r.documentInfo->selection->writePort && r.newSelection)
    r.documentInfo->selection->writePort = r.newSelection->port;
}

bool TSelection::IsHostInsufficient() {
  if (!SelectionRecordPtr) return true;
  // Unlike the filter's test, this one asks for documentInfo, a property getter and newSelection;
  // advanceState is not tested because SetParameterBlock sets it to null.
  return !HostCallbacks.documentInfo || HostCallbacks.hostSig == host::FourCC("PSAd") ||
         !HostCallbacks.getProperty || !HostCallbacks.progressProc || !HostCallbacks.displayPixels ||
         !HostCallbacks.bufferProcs || !SelectionRecordPtr->newSelection;
}

int32_t TSelection::DoSelector(int16_t selector) {
  PlugInFinished = true;
  if (selector == 1) return Execute();
  return host::selectionBadParameters;
}

namespace {
// The run starts from the current selection, cut to the selection's own
// bounds, or with everything selected when there is none.
void CopyExistingSelection(IOfflineImage& output) {
  host::ReadChannelDesc* mask = GetMaskChannel();
  std::unique_ptr<TInOpacityHostImage> selection;
  if (mask && mask->port) selection = std::make_unique<TInOpacityHostImage>();
  std::unique_ptr<IAreaIterator> cells =
      std::make_unique<ITileRectIterator>(output, output.TileSize());
  while (cells->Next()) {
    const XRect cell = *cells;
    VPixelLock lock = LockPixels8(output, cell, true);
    if (!selection) {
      FillRect8(lock, 255, cell.Height(), cell.Width());
    } else {
      XRect overlap = IntersectRects(cell, *selection);
      if (overlap.IsEmpty()) {
        FillRect8(lock, 0, cell.Height(), cell.Width());
      } else {
        // The read starts at the overlap's place inside the cell: a cell at top 128, left 0 and an
        // overlap at top 200, left 50 give row 72, column 50.
        ReadImageArea8(*selection, overlap,
                       PixelAt8(lock, overlap.top - cell.top, overlap.left - cell.left));
        // The read filled the overlap alone; the rest of the cell must be set to 0 or it would not
        // count as unselected.
        FillOutsideRect8(lock, 0, cell.Height(), cell.Width(),
                         RectRelativeTo(overlap, {cell.top, cell.left}));
      }
    }
    output.Unlock8(cell);
  }
}
}  // namespace

int32_t TTessarySelection::Execute() {
  if (!SelectionAcceptsMode(DocumentImageMode)) ThrowStringError(1005);
  SetWatchSuspension();
  TWaitCursor wait;  // the remembered cursor comes back however this ends
  TOutOpacityHostImage output;
  CopyExistingSelection(output);
  // Declared last, so the window hold ends first at the return, then output, then the wait cursor.
  THostWindowHold hostWindow;
  return RunTheInteraction();
}

// ---------------------------------------------------------------------------
// Entries

void TessaryFilterEntry(int16_t selector, void* block, intptr_t* data, int16_t* result) {
  TTessaryFilter plugIn;
  plugIn.Main(selector, block, data, result);
}

void TessarySelectionEntry(int16_t selector, void* block, intptr_t* data, int16_t* result) {
  TTessarySelection plugIn;
  plugIn.Main(selector, block, data, result);
}

// Goes through the same steps in Main as the other two, but its About is empty, so selector 0
// shows nothing, and its Execute throws, so selector 1 ends with a warning and the result 1.
void MakeWorkPathSelectionEntry(int16_t selector, void* block, intptr_t* data, int16_t* result) {
  TMakeWorkPathSelection plugIn;
  plugIn.Main(selector, block, data, result);
}
