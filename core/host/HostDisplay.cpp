/*
 * Shows 8-bit pixels, with or without masks, through the host's displayPixels callback. Each entry
 * point turns the caller's lock or rows into a pixel map on the stack, adds mask and overlay
 * pointers where it has them, and ends in one shared call that looks after the window origin. The
 * colour entry points give back paramErr before they touch the device context when the holder's
 * mode is outside the table. The map only points at the caller's pixels, so these must stay valid
 * until the call returns.
 */
#include "core/host/HostDisplay.h"

#include "core/host/HostServices.h"
#include "core/host/PlugIn.h"

namespace {

host::PSPixelMap BaseMap(int32_t version, const VShortRect& rect, int32_t mode, int32_t rowBytes,
                         int32_t colBytes, const void* base) {
  host::PSPixelMap map{};
  map.version = version;
  map.bounds = {rect.top, rect.left, rect.bottom, rect.right};
  map.imageMode = mode;
  map.rowBytes = rowBytes;
  map.colBytes = colBytes;
  // Samples of one pixel lie one byte apart, while colBytes is the step from one pixel to the
  // next.
  map.planeBytes = 1;
  map.baseAddr = const_cast<void*>(base);
  map.maskPhaseRow = 0;
  map.maskPhaseCol = 0;
  map.colorManagementOptions = 0;
  return map;
}

host::PSPixelMask MaskRecord(const TDisplayRows& rows) {
  return {nullptr, const_cast<uint8_t*>(rows.data), rows.rowStep, 1, 0};
}

int32_t DisplayMode(const TColourHolder& holder) {
  // The table has 14 entries, so any other mode gives -1 and the callers stop there. Mode 11 gives
  // 3, the same as mode 3.
  return holder.mode >= 0 && holder.mode < 14 ? PixelMapModePerMode[holder.mode] : -1;
}

int16_t Display(const host::PSPixelMap& map, const VShortRect& rect, void* context) {
  if (!HostCallbacks.displayPixels) return host::paramErr;
  const host::HVRect source{rect.top, rect.left, rect.bottom, rect.right};
  VPoint saved = SetDisplayWindowOrigin(context, {0, 0});
  // Stays paramErr when the host throws.
  int16_t result = host::paramErr;
  try {
    // The source keeps the coordinates of the map's bounds and only the destination moves: a
    // rect.top of 50 with a saved origin of 20 draws at row 30.
    result = HostCallbacks.displayPixels(&map, &source, rect.top - saved.v, rect.left - saved.h,
                                         context);
  } catch (...) {
    // The host's function is not ours to unwind through; the origin goes back.
  }
  SetDisplayWindowOrigin(context, saved);
  return result;
}

}  // namespace

int16_t DisplayGrayPixels(const VShortRect& rect, const TDisplayRows& pixels, void* context) {
  host::PSPixelMap map =
      BaseMap(1, rect, host::plugInModeGrayScale, pixels.rowStep, 1, pixels.data);
  return Display(map, rect, context);
}

int16_t DisplayPixels(const VShortRect& rect, const TColourHolder& holder, const VPixelLock& lock,
                      void* context) {
  int32_t mode = DisplayMode(holder);
  if (mode < 0) return host::paramErr;
  host::PSPixelMap map = BaseMap(1, rect, mode, lock.rowStep, lock.columnStep, lock.data);
  return Display(map, rect, context);
}

int16_t DisplayMaskedPixels(const VPixelLock& lock, const VShortRect& rect,
                            const TColourHolder& holder, const TDisplayRows& mask,
                            const VShortPoint* phase, void* context) {
  int32_t mode = DisplayMode(holder);
  if (mode < 0) return host::paramErr;
  host::PSPixelMask record = MaskRecord(mask);
  host::PSPixelMap map = BaseMap(1, rect, mode, lock.rowStep, lock.columnStep, lock.data);
  map.masks = &record;
  map.maskPhaseRow = phase ? phase->v : rect.top;
  map.maskPhaseCol = phase ? phase->h : rect.left;
  return Display(map, rect, context);
}

int16_t DisplayPixelsWithOverlays(const VShortRect& rect, const TDisplayRows* mask,
                                  const VPixelLock& lock, const TColourHolder& holder,
                                  host::PSPixelOverlay* overlays, void* context) {
  int32_t mode = DisplayMode(holder);
  if (mode < 0) return host::paramErr;
  // Declared outside the branch because map.masks points at it until Display returns.
  host::PSPixelMask record{};
  host::PSPixelMap map = BaseMap(2, rect, mode, lock.rowStep, lock.columnStep, lock.data);
  if (mask) {
    record = MaskRecord(*mask);
    map.masks = &record;
  }
  map.maskPhaseRow = rect.top;
  map.maskPhaseCol = rect.left;
  map.pixelOverlays = overlays;
  return Display(map, rect, context);
}
