/*
 * Makes a work path out of a mask and hands it to the host. RunMakeWorkPath settles the source,
 * the dialog and the saved settings, then BuildHostPath traces the mask into contours, writes them
 * as a path resource into a host handle and stores that handle in the selection record. A cancel
 * comes back as -128, while a missing source or a failed build travels on as an exception.
 */
#include "paths/MakeWorkPath.h"

#include "core/framework/Cursor.h"
#include "base/Exceptions.h"
#include "core/framework/File.h"
#include "core/framework/Messages.h"
#include "core/host/ChannelImage.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostMemory.h"
#include "core/host/PlugIn.h"
#include "paths/CreatePathDialog.h"
#include "paths/MaskTracer.h"
#include "paths/PathPreference.h"
#include "paths/PathResource.h"
#include "paths/PathSettings.h"

#include <stdexcept>

namespace {
constexpr int32_t kCannotCompleteString = 1002;
constexpr int32_t kNoSourceString = 1010;
constexpr int32_t kSignatureString = 1034;
constexpr int32_t kGreyMode = 1;

// Null both without document information and without a selection, so callers need only one test.
host::ReadChannelDesc* SelectionChannel() {
  return HostCallbacks.documentInfo ? HostCallbacks.documentInfo->selection : nullptr;
}

int16_t TraceIntoSelectionRecord() {
  TPathPreference& settings = PathPreference();
  host::ReadChannelDesc* source = settings.source == TPathPreference::kSourceSelection
                                      ? SelectionChannel()
                                      : GetFilterMaskChannel();
  // Tested again here because BuildHostPath can be called without the source check and fallback of
  // RunMakeWorkPath.
  if (!source) throw std::runtime_error(LoadResString(kNoSourceString, 0));
  const host::HVRect& bounds = HostCallbacks.documentInfo->bounds;
  const int32_t height = bounds.bottom - bounds.top;
  const int32_t width = bounds.right - bounds.left;
  // A document without pixels has no fraction to give a position as.
  if (height <= 0 || width <= 0) throw std::runtime_error(LoadResString(kCannotCompleteString, 0));
  TContourSet contours;
  {
    TReadChannelImage image(source, 1, kGreyMode);
    contours = TraceMaskContours(image, PathTraceLevel(settings.choke),
                                 PathTolerancePixels(settings.tolerance));
  }
  // WritePathResource is given no length, so the handle must have the size computed from these
  // same contours.
  const size_t size = PathResourceSize(contours);
  THostHandleOwner handle(NewHostHandle(int32_t(size)));
  uint8_t* bytes = static_cast<uint8_t*>(handle.Lock());
  WritePathResource(contours, height, width, bytes);
  handle.Unlock();
  // Release ends the owner's hold on the handle, which from here on belongs to the record. It
  // comes after the last step that builds the data, so the record is never given a half-written
  // path.
  SelectionRecordPtr->newPath = handle.Release();
  SelectionRecordPtr->treatment = kMakeWorkPathTreatment;
  return 0;
}
}  // namespace

int16_t BuildHostPath() {
  TWaitCursor wait;
  try {
    return TraceIntoSelectionRecord();
  } catch (const XCancel&) {
    // The trace throws this before the record is touched, so a cancel leaves the record's path and
    // treatment as they were.
    return -128;
  } catch (const std::runtime_error&) {
    ShowMessageText(kCannotCompleteString, kMessageError);
    throw;
  }
}

int32_t RunMakeWorkPath() {
  const bool hasChannel = GetFilterMaskChannel() != nullptr;
  const bool hasSelection = SelectionChannel() != nullptr;
  if (!hasChannel && !hasSelection) throw std::runtime_error(LoadResString(kNoSourceString, 0));
  FFile file(GetUserDataFolder(), GetPreferencesFileName(), true);
  const std::string signature = LoadResString(kSignatureString, 0);
  ReadPathPreference(file, signature);
  TPathPreference& settings = PathPreference();
  // The saved source may be absent from this document. The check above proved that at least one
  // exists, so switching to the other cannot end on a missing one.
  if (settings.source == TPathPreference::kSourceChannel && !hasChannel)
    settings.source = TPathPreference::kSourceSelection;
  else if (settings.source == TPathPreference::kSourceSelection && !hasSelection)
    settings.source = TPathPreference::kSourceChannel;
  // Leaving here skips the write below, so choices from a cancelled dialog are not saved.
  if (!RunCreatePathDialog()) return -128;
  // Saved before the path is built, so the settings stay even when it fails.
  WritePathPreference(file, signature);
  return BuildHostPath();
}
