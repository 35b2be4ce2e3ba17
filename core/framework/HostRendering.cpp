/*
 * Turns a view's kind, mode, channel mask and zoom into the pixels the host displays.
 * RenderRolesFor picks sources for the picture, its transparency and two overlay planes; MakeImage
 * opens those the document has; RenderImagePart walks the update area tile by tile, reads the
 * planes into buffers, alters the picture's bytes and passes them on with a mask and overlay
 * chain. The geometry helpers work out which part of an update lies over the image. Area
 * coordinates are drawing coordinates plus the scroll offset; channel count and image mode come
 * from globals, not from the request.
 */
#include "core/framework/HostRendering.h"

#include "core/host/ChannelImage.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostDisplay.h"
#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "core/image/AreaIterator.h"
#include "core/image/AreaTransfer.h"
#include "core/image/RasterRows.h"

#include <algorithm>
#include <memory>

int32_t ChannelMaskMaximum(int32_t imageMode) {
  switch (imageMode) {
    case host::plugInModeRGBColor:
    case host::plugInModeLabColor:
    case host::plugInModeRGB48:
    case host::plugInModeLab48:
      return 16;
    case host::plugInModeCMYKColor:
    case host::plugInModeCMYK64:
      return 32;
    default:
      return 1;
  }
}

int32_t ViewModeMaximum(int32_t plugInKind, bool hasBackgroundLayer) {
  return plugInKind == kPlugInKindFilter && hasBackgroundLayer ? kViewComposite : kViewCleanup;
}

namespace {
// A parameter whose range shrinks after construction: minimum, maximum and
// value kept in order, as the constructor would have left them.
void LimitMaximum(TParameter& p, int32_t maximum) {
  // The new maximum goes in first, since the minimum and both clamps depend on it.
  p.maximum = maximum;
  p.minimum = std::min(p.minimum, p.maximum);
  p.value = p.Clamp(p.value);
  p.defaultValue = p.Clamp(p.defaultValue);
}
}  // namespace

TViewParameters::TViewParameters(int32_t imageMode, int32_t plugInKind, bool hasBackgroundLayer)
    : highlighterOpacity(kHighlighterOpacityKey, 128, 0, 255),
      channelMask(kChannelMaskKey, 1, 0, 32),
      viewMode(kViewModeKey, kViewSingleLayer, 0, kViewCleanup) {
  LimitMaximum(channelMask, ChannelMaskMaximum(imageMode));
  // The constructor's maximum is 4, so for the filter with a background layer this call raises the
  // limit to 5 instead of lowering it.
  LimitMaximum(viewMode, ViewModeMaximum(plugInKind, hasBackgroundLayer));
}

void CycleViewMode(TParameter& p, bool backwards) {
  int32_t next;
  // The comparisons are <= and >= so that a value outside the range wraps too. With the range
  // 0..4, forward from 4 gives 0 and backwards from 0 gives 4.
  if (backwards)
    next = p.value <= p.minimum ? p.maximum : p.value - 1;
  else
    next = p.value >= p.maximum ? p.minimum : p.value + 1;
  p.SetValue(next);
}

TRenderRoles RenderRolesFor(int32_t kind, int32_t mode) {
  using S = ERenderSource;
  // For the filter the mask written so far acts as the picture's transparency. For the other kinds
  // the layer's own transparency has that place and the mask is laid over the picture as the
  // quick-mask plane.
  if (kind == kPlugInKindFilter) {
    switch (mode) {
      case kViewOriginal:
        return {S::kDocumentColour, S::kInitialMask, S::kDocumentSelection, S::kNone};
      case kViewSolidBackground:
        return {S::kCurrentColour, S::kNone, S::kDocumentSelection, S::kCurrentMask};
      // Both modes read the same images; they differ only later, when RenderImagePart quantizes
      // the mask for cleanup.
      case kViewMask:
      case kViewCleanup:
        return {S::kCurrentMask, S::kNone, S::kDocumentSelection, S::kNone};
      // The background is not a role: RenderImagePart adds it itself in composite mode.
      default:  // single layer, and the composite over the background
        return {S::kCurrentColour, S::kCurrentMask, S::kDocumentSelection, S::kNone};
    }
  }
  switch (mode) {
    case kViewOriginal:
      return {S::kDocumentColour, S::kLayerTransparency, S::kInitialMask, S::kNone};
    case kViewSolidBackground:
      return {S::kCurrentColour, S::kLayerTransparency, S::kNone, S::kCurrentMask};
    case kViewMask:
    case kViewCleanup:
      return {S::kCurrentMask, S::kLayerTransparency, S::kNone, S::kNone};
    default:  // the quick mask
      return {S::kCurrentColour, S::kLayerTransparency, S::kCurrentMask, S::kNone};
  }
}

int32_t SingleChannelOf(int32_t channelMask, int32_t channelCount) {
  int32_t channel;
  switch (channelMask) {
    case 2: channel = 0; break;
    case 4: channel = 1; break;
    case 8: channel = 2; break;
    case 16: channel = 3; break;
    default: return -1;
  }
  // Mask 16 on a three-channel document gives channel 3, which is not below 3, hence -1.
  // BlanksChannels is false for 16, so nothing is blanked either.
  return channel < channelCount ? channel : -1;
}

// Mask 1 stands for all channels and the other four for one channel each, so none of them needs
// blanking. Mask 0 does, and loses every colour channel.
bool BlanksChannels(int32_t m) { return m != 1 && m != 2 && m != 4 && m != 8 && m != 16; }

// Here columns counts bytes, not pixels: the caller multiplies by the column step to reach each
// sample.
void QuantizeForCleanup(int32_t rows, int32_t columns, uint8_t* first, int32_t rowStep) {
  for (int32_t v = 0; v < rows; ++v) {
    // Widening before the multiplication keeps a large row offset from overflowing 32 bits.
    uint8_t* p = first + intptr_t(v) * rowStep;
    for (int32_t h = 0; h < columns; ++h)
      if (p[h] != 0 && p[h] != 255) p[h] = 128;
  }
}

void BlankChannels(const VPixelLock& pixels, int32_t rows, int32_t columns, int32_t channelMask,
                   int32_t imageMode) {
  int32_t channels;
  uint8_t empty;
  switch (imageMode) {
    case host::plugInModeRGBColor:
    case host::plugInModeRGB48:
      channels = 3, empty = 0;
      break;
    case host::plugInModeLabColor:
    case host::plugInModeLab48:
      channels = 3, empty = 128;
      break;
    case host::plugInModeCMYKColor:
    case host::plugInModeCMYK64:
      channels = 4, empty = 255;
      break;
    default:
      return;
  }
  // Never past the pixel: a lock narrower than the mode keeps its own samples.
  channels = std::min(channels, pixels.columnStep);
  for (int32_t n = 0; n < channels; ++n) {
    // With mask 6 in RGB, n = 0 tests 2 and n = 1 tests 4, both set and kept; n = 2 tests 8, which
    // is clear, so the third channel is emptied.
    if (channelMask & (1 << (n + 1))) continue;
    for (int32_t v = 0; v < rows; ++v) {
      uint8_t* p = pixels.Bytes() + intptr_t(v) * pixels.rowStep + n;
      for (int32_t h = 0; h < columns; ++h) p[intptr_t(h) * pixels.columnStep] = empty;
    }
  }
}

void CompositeOverBackground(const VPixelLock& picture, const VPixelLock& background, int32_t rows,
                             int32_t columns, const VRasterRows& transparency,
                             const VRasterRows* backgroundTransparency) {
  if (backgroundTransparency) {
    // The coverage must be ready before the composition reads it. T = 128 over bgT = 128 gives 128
    // + 128 - 64, about 192. The caller's plane is overwritten and later serves as the mask.
    ScreenRows8(*backgroundTransparency, rows, columns, transparency);
    CompositeByCoverage8(picture, background, rows, columns, transparency, *backgroundTransparency);
  } else {
    BlendByMask8(picture, background, rows, columns, transparency);
  }
}

VPoint PictureExtent(const VPoint& documentSize, double zoom, const VPoint& viewSize) {
  const VRect zoomed = ZoomedBounds(VRect{0, 0, documentSize.v, documentSize.h}, zoom);
  return VPoint{std::max(0, std::min(zoomed.bottom, viewSize.v)),
                std::max(0, std::min(zoomed.right, viewSize.h))};
}

VRect ImageRectInDrawing(const VPoint& extent, const VPoint& offset) {
  // The scroll offset is never negative: the image never starts right of or
  // below the drawing's 0.
  auto edge = [](int32_t size, int32_t off) { return std::max(0, std::min(size - off, 32767)); };
  return VRect{0, 0, edge(extent.v, offset.v), edge(extent.h, offset.h)};
}

void SplitUpdateRegion(const XRegion& update, const VRect& imageRect, XRegion& image,
                       XRegion& background) {
  image = update;
  image.Intersect(imageRect);
  const XRect i(imageRect);
  // An empty image rectangle has no sides to build bands around, so the whole update is
  // background.
  if (update.IsEmpty() || i.IsEmpty()) {
    background = update;
    return;
  }
  // The four bands around the image rectangle, within the region's bounds.
  const XRect b = update.Bounds();
  // The top and bottom bands take the full width and the side bands only the image's rows, so no
  // two overlap. For bounds 0, 0, 100, 100 and an image 0, 0, 60, 80, the bottom band is 60, 0,
  // 100, 100, the right one is 0, 80, 60, 100, and the other two are empty.
  const VRect bands[4] = {
      {b.top, b.left, std::min(b.bottom, i.top), b.right},
      {std::max(b.top, i.bottom), b.left, b.bottom, b.right},
      {std::max(b.top, i.top), b.left, std::min(b.bottom, i.bottom), std::min(b.right, i.left)},
      {std::max(b.top, i.top), std::max(b.left, i.right), std::min(b.bottom, i.bottom), b.right},
  };
  background.SetEmpty();
  for (const VRect& band : bands) {
    if (XRect(band).IsEmpty()) continue;
    // Each band cuts a fresh copy of the update, because Intersect changes the region in place;
    // holes in the update stay out of the background.
    XRegion part = update;
    part.Intersect(band);
    background.Include(part);
  }
}

VRect BackgroundFrameRect(const VPoint& viewSize, const VPoint& offset) {
  // For a view of 200 by 300 scrolled down by 50 this gives -51, -1, 151, 301.
  return VRect{-1 - offset.v, -1 - offset.h, viewSize.v + 1 - offset.v, viewSize.h + 1 - offset.h};
}

TOverlayColour OverlayColourOf(int32_t c) {
  // The lowest byte is red: 0xFF8040 gives red 64, green 128 and blue 255.
  uint32_t u = uint32_t(c);
  return {uint8_t(u & 0xFF), uint8_t((u >> 8) & 0xFF), uint8_t((u >> 16) & 0xFF)};
}

namespace {

using TImage = std::unique_ptr<TReadChannelImage>;

host::ReadImageDocumentDesc* DocumentInfo() { return HostCallbacks.documentInfo; }

// The image of a source, or none where the document does not have it.
TImage MakeImage(ERenderSource source, int32_t channel, double zoom) {
  host::ReadImageDocumentDesc* d = DocumentInfo();
  switch (source) {
    case ERenderSource::kNone:
      return nullptr;
    case ERenderSource::kDocumentColour:
      if (!d || !d->targetCompositeChannels) return nullptr;
      return std::make_unique<TInColourHostImage>(zoom);
    case ERenderSource::kCurrentColour:
      if (!d || !d->targetCompositeChannels) return nullptr;
      // Without a composite write port the input colour stands in, so the view still has a
      // picture. A channel of -1 selects the constructors that read all channels.
      if (HasCompositeWritePort())
        return channel >= 0 ? std::make_unique<TReadOutColourHostImage>(channel, zoom)
                            : std::make_unique<TReadOutColourHostImage>(zoom);
      return channel >= 0 ? std::make_unique<TInColourHostImage>(channel, zoom)
                          : std::make_unique<TInColourHostImage>(zoom);
    case ERenderSource::kInitialMask: {
      host::ReadChannelDesc* m = GetMaskChannel();
      if (!m || !m->port) return nullptr;
      return std::make_unique<TInOpacityHostImage>(zoom);
    }
    case ERenderSource::kCurrentMask: {
      host::ReadChannelDesc* m = GetMaskChannel();
      // The current mask needs the write port, while the initial mask above needs the read port;
      // either can be missing without the other.
      if (!m || !m->writePort) return nullptr;
      return std::make_unique<TReadOutOpacityHostImage>(zoom);
    }
    case ERenderSource::kDocumentSelection:
      if (!d || !d->selection || !d->selection->port) return nullptr;
      return std::make_unique<TInSelectionHostImage>(zoom);
    case ERenderSource::kLayerTransparency:
      if (!d || !d->targetTransparency || !d->targetTransparency->port) return nullptr;
      return std::make_unique<TInTransparencyHostImage>(zoom);
  }
  return nullptr;
}

// One image's pixels over a piece, in a buffer of our own: a piece that the
// image covers only in part (a channel with smaller data bounds) reads 0
// beyond its data instead of pixels that a lock would not hold.
std::unique_ptr<TRasterBuffer> ReadPiece(IOfflineImage& image, const VRect& piece) {
  auto buffer = std::make_unique<TRasterBuffer>(piece, image.channelCount);
  ReadPaddedArea8(piece, image, buffer->Lock(), 0);
  return buffer;
}

host::PSPixelOverlay Overlay(const TRasterBuffer& plane, const TOverlayColour& c, uint8_t opacity,
                             host::PSPixelOverlay* next) {
  // The overlay only borrows the plane's bytes and the next link, so both must live until the
  // display call is done.
  return host::PSPixelOverlay{next, plane.Data(), plane.Lock().rowStep, 1,
                              c.red, c.green, c.blue, opacity, 0};
}

}  // namespace

bool TRendering::RenderImagePart(const XRegion& imagePart, const TRenderRequest& q,
                                 IHighlightSource* highlights, void* context) {
  const TRenderRoles roles = RenderRolesFor(q.plugInKind, q.viewMode);
  const int32_t single = SingleChannelOf(q.channelMask, DocumentChannelCount);
  const double zoom = q.zoom;

  // Only the picture can be narrowed to a single channel; the planes are opened with -1.
  TImage picture = MakeImage(roles.picture, single, zoom);
  // A missing picture ends the render, whereas any other missing image just leaves out its effect.
  if (!picture) return false;
  TImage transparency = MakeImage(roles.transparency, -1, zoom);
  TImage quickMask = MakeImage(roles.quickMask, -1, zoom);
  TImage solid = MakeImage(roles.solid, -1, zoom);
  TImage background, backgroundTransparency;
  if (q.viewMode == kViewComposite && transparency && GetBackgroundColourChannels()) {
    background = std::make_unique<TBackgroundColourHostImage>(zoom);
    if (GetBackgroundTransparencyChannel())
      backgroundTransparency = std::make_unique<TBackgroundTransparencyHostImage>(zoom);
  }
  // Blanking applies to the current colour only, so the original and mask views ignore it. A
  // single-channel picture has nothing left to blank.
  const bool blank = roles.picture == ERenderSource::kCurrentColour && single < 0 &&
                     BlanksChannels(q.channelMask);
  const TColourHolder holder{picture->channelCount, picture->imageMode};
  // The highlighters are scaled to the images' own extent, so they sit on
  // the picture up to its far edge.
  const VPoint extent = PictureExtent(q.documentSize, zoom, q.viewSize);
  const host::PSScaling scaling{{0, 0, q.documentSize.v, q.documentSize.h},
                                {0, 0, extent.v, extent.h}};

  // The pieces are walked in area coordinates, on the images' own tile grid.
  XRegion area;
  // Drawing coordinates are moved into area coordinates here and back again when the display
  // rectangle is made.
  for (const XRect& r : imagePart.Rects())
    area.Include(VRect{r.top + q.scrollOffset.v, r.left + q.scrollOffset.h,
                       r.bottom + q.scrollOffset.v, r.right + q.scrollOffset.h});
  area.Intersect(VRect{0, 0, extent.v, extent.h});
  ITileRegionIterator pieces(area, picture->TileSize());
  while (pieces.Next()) {
    const XRect piece = pieces;
    const int32_t rows = piece.Height(), columns = piece.Width();
    auto pixels = ReadPiece(*picture, piece);
    std::unique_ptr<TRasterBuffer> tPlane = transparency ? ReadPiece(*transparency, piece) : nullptr;

    // Planes and overlays belong to one piece and are declared out here, because the chain points
    // into them until the display call at the end of the loop.
    std::unique_ptr<TRasterBuffer> keepPlane, dropPlane, sPlane, mPlane;
    host::PSPixelOverlay overlays[4];
    host::PSPixelOverlay* chain = nullptr;
    if (q.highlighterOpacity > 0 && highlights) {
      keepPlane = std::make_unique<TRasterBuffer>(piece, 1);
      dropPlane = std::make_unique<TRasterBuffer>(piece, 1);
      highlights->ReadHighlight(true, *keepPlane, scaling);
      highlights->ReadHighlight(false, *dropPlane, scaling);
      // The value is above 0 here, and the upper cut at 255 makes it fit the byte.
      const uint8_t opacity = uint8_t(std::min(q.highlighterOpacity, 255));
      overlays[0] = Overlay(*keepPlane, q.keep, opacity, chain);
      // Each overlay links to the one added before it, so the head is the last one added: solid,
      // quick mask, drop, then keep when all are present.
      chain = &overlays[0];
      overlays[1] = Overlay(*dropPlane, q.drop, opacity, chain);
      chain = &overlays[1];
    }
    if (quickMask) {
      sPlane = ReadPiece(*quickMask, piece);
      overlays[2] = Overlay(*sPlane, q.quickMask, kQuickMaskOpacity, chain);
      chain = &overlays[2];
    }
    if (solid) {
      mPlane = ReadPiece(*solid, piece);
      overlays[3] = Overlay(*mPlane, q.solid, kSolidOpacity, chain);
      chain = &overlays[3];
    }
    if (q.viewMode == kViewCleanup)
      QuantizeForCleanup(rows, columns * pixels->Lock().columnStep, pixels->Data(),
                         pixels->Lock().rowStep);

    const TRasterBuffer* maskPlane = tPlane.get();
    std::unique_ptr<TRasterBuffer> bgPixels, bgPlane;
    if (background && tPlane) {
      bgPixels = ReadPiece(*background, piece);
      VPixelLock under = bgPixels->Lock();
      // The picture holds one channel but the background pixel holds them all. Moving the start
      // makes the wanted sample the first: mask 8 gives single = 2, so blending reads the third
      // sample.
      if (single >= 0) under.data = OffsetPointer(under.data, single);
      if (backgroundTransparency) {
        bgPlane = ReadPiece(*backgroundTransparency, piece);
        const VRasterRows coverage = bgPlane->Rows();
        CompositeOverBackground(pixels->Lock(), under, rows, columns, tPlane->Rows(), &coverage);
        // The coverage has replaced the background's transparency in this plane, so the host must
        // mask by it and no longer by the layer's transparency alone.
        maskPlane = bgPlane.get();
      } else {
        CompositeOverBackground(pixels->Lock(), under, rows, columns, tPlane->Rows(), nullptr);
        maskPlane = nullptr;  // opaque
      }
    }
    // This runs after the composition, which would otherwise bring the background's samples back
    // into the hidden channels.
    if (blank) BlankChannels(pixels->Lock(), rows, columns, q.channelMask, DocumentImageMode);

    // The 16-bit casts rely on the caller's region lying within the 32767 limit that
    // ImageRectInDrawing sets.
    const VShortRect rect{int16_t(piece.top - q.scrollOffset.v),
                          int16_t(piece.left - q.scrollOffset.h),
                          int16_t(piece.bottom - q.scrollOffset.v),
                          int16_t(piece.right - q.scrollOffset.h)};
    TDisplayRows maskRows{};
    if (maskPlane) maskRows = TDisplayRows{maskPlane->Data(), maskPlane->Lock().rowStep};
    DisplayPixelsWithOverlays(rect, maskPlane ? &maskRows : nullptr, pixels->Lock(), holder, chain,
                              context);
  }
  return true;
}
