// Copies between an image and a buffer of the caller's, piece by piece through
// the image's own iterator: a uniform tile reads as its value without being
// given storage, and a piece that meets std::bad_alloc is split and retried
// (tile pieces never split, so there the failure passes on with the pieces
// before it already copied).
//
// Destinations and sources address the top-left pixel of the rectangle and
// have the image's channel layout.
#pragma once

#include "core/image/Geometry.h"
#include "core/image/OfflineImage.h"

#include <cstdint>

// The rectangle lies inside the image.
void ReadImageArea8(IOfflineImage& image, const VRect& rect, const VPixelLock& destination);
void ReadImageArea16(IOfflineImage& image, const VRect& rect, const VPixelLock& destination);
// Creates tile storage where needed.
void WriteImageArea8(IOfflineImage& image, const VRect& rect, const VPixelLock& source);
void WriteImageArea16(IOfflineImage& image, const VRect& rect, const VPixelLock& source);

// What a padded read puts where the rectangle reaches beyond the image.
enum : int32_t {
  kPadRefuse = -3,     // XPadding unless the rectangle lies wholly inside
  kPadLeave = -2,      // the destination keeps what it held
  kPadClampToEdge = -1 // the nearest image pixel
  // 0..255: that value in every channel
};

// XPadding for a mode outside -3..255, and for kPadRefuse as above.
void ReadPaddedArea8(const VRect& rect, IOfflineImage& image, const VPixelLock& destination,
                     int32_t mode);
// Always clamps to the edge.
void ReadPaddedArea16(const VRect& rect, IOfflineImage& image, const VPixelLock& destination);

// Writes only the part of the source that lies inside the image.
void WriteClippedArea8(const VRect& rect, IOfflineImage& image, const VPixelLock& source);
void WriteClippedArea16(const VRect& rect, IOfflineImage& image, const VPixelLock& source);
