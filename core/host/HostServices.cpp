/*
 * Reads document properties from the host and holds the tables that translate an image mode.
 * Failed reads of the mode and title throw, while the layer index read gives its result code back.
 * The title arrives as a handle, is copied into a string and is then kept for the run.
 */
#include "core/host/HostServices.h"

#include "base/HostErrors.h"
#include "base/RunTime.h"
#include "core/host/PlugIn.h"

#include <stdexcept>

// All three tables are indexed by image mode, 0 to 13. Modes 10 to 13 repeat the entries of 1, 3,
// 9 and 4: mode 12 has 3 channels, colour space 3 and pixel map mode 9.
const int32_t ChannelsPerMode[14] = {1, 1, 1, 3, 4, 3, 3, 1, 1, 3, 1, 3, 3, 4};
const int32_t ColourSpacePerMode[14] = {4, 4, 4, 0, 2, 5, 1, 4, 4, 3, 4, 0, 3, 2};
const int32_t PixelMapModePerMode[14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 3, 9, 4};

int32_t GetDocumentModeProperty() {
  if (!HostCallbacks.getProperty) throw XPlugInError(host::paramErr);
  intptr_t value = 0;
  CheckHostResult(HostCallbacks.getProperty(HostCallbacks.hostSig, host::propImageMode, 0, &value,
                                            nullptr));
  return int32_t(value);
}

namespace {
// The title of the current run: valid while the run time that read it lives.
std::string gTitle;
int32_t gTitleRun = -1;
}  // namespace

std::string ReadDocumentTitle() {
  if (!HostCallbacks.getProperty) throw XPlugInError(host::paramErr);
  host::Handle handle = nullptr;
  CheckHostResult(HostCallbacks.getProperty(HostCallbacks.hostSig, host::propTitle, 0, nullptr,
                                            &handle));
  if (!handle) return std::string();
  host::HandleProcs* procs = HostCallbacks.handleProcs;
  std::string title;
  try {
    if (procs && procs->getSizeProc && procs->lockProc) {
      int32_t size = procs->getSizeProc(handle);
      const char* text = procs->lockProc(handle, 0);
      // The length comes from the handle's size, so no closing zero is needed.
      if (text && size > 0) title.assign(text, size_t(size));
      if (procs->unlockProc) procs->unlockProc(handle);
    }
  } catch (...) {
    // The copy can run out of memory, and the handle must be disposed on that way out too.
    if (procs && procs->disposeProc) procs->disposeProc(handle);
    throw;
  }
  if (procs && procs->disposeProc) procs->disposeProc(handle);
  return title;
}

const std::string& GetDocumentTitle() {
  int32_t run = TRunTime::Started() ? TRunTime::StartCount() : -1;
  if (run < 0 || run != gTitleRun) {
    // The title is read before the run is noted, so after a throw the next call reads again.
    // Outside a run the number is -1 and each call reads afresh.
    gTitle = ReadDocumentTitle();
    gTitleRun = run;
  }
  return gTitle;
}

int16_t GetTargetLayerIndexProperty(int32_t& index) {
  host::PropertyProcs* procs = HostCallbacks.propertyProcs;
  if (!procs || !procs->getPropertyProc) return host::paramErr;
  intptr_t value = 0;
  int16_t result =
      procs->getPropertyProc(host::kVendorSignature, host::propTargetLayerIndex, 0, &value, nullptr);
  // On failure the caller's index keeps its old value.
  if (result == 0) index = int32_t(value);
  return result;
}
