// What a view of the document shows and how it is put together: the display
// parameters of one view, the choice of images by plug-in kind and view mode,
// the pixel arithmetic applied to a piece before the host sees it, and the
// render that hands the host one tile cell of the update region at a time
// with its mask plane and overlay chain. The window side (ui/HostView) only
// supplies the region, the device context and the painted areas.
#pragma once

#include "core/framework/Parameter.h"
#include "core/host/HostApi.h"
#include "core/image/Geometry.h"
#include "core/image/OfflineImage.h"
#include "core/image/RasterBuffer.h"
#include "core/image/Region.h"

#include <cstdint>

enum : int32_t {
  kViewOriginal = 0,
  kViewSolidBackground = 1,
  kViewSingleLayer = 2,  // the quick mask for the selection plug-ins
  kViewMask = 3,
  kViewCleanup = 4,
  kViewComposite = 5,
};

// Parameter keys of a view.
constexpr uint32_t kHighlighterOpacityKey = 1041;
constexpr uint32_t kChannelMaskKey = host::FourCC("Chan");
constexpr uint32_t kViewModeKey = host::FourCC("VwMd");

// 16 for RGB and Lab, 32 for CMYK (8 and 16 bits); 1 for every other mode,
// so grey and duotone documents always show all channels.
int32_t ChannelMaskMaximum(int32_t imageMode);
// 5 for the filter on a document with a background layer, else 4.
int32_t ViewModeMaximum(int32_t plugInKind, bool hasBackgroundLayer);

// The display parameters of one view.
class TViewParameters {
 public:
  TViewParameters(int32_t imageMode, int32_t plugInKind, bool hasBackgroundLayer);
  TViewParameters(const TViewParameters&) = delete;
  TViewParameters& operator=(const TViewParameters&) = delete;

  TParameter highlighterOpacity;  // 1041, 128, 0..255
  TParameter channelMask;         // 'Chan', 1
  TParameter viewMode;            // 'VwMd', 2
};

// Forward the maximum wraps to the minimum, backwards the minimum to the
// maximum, otherwise one step; observers are told when the value changed.
void CycleViewMode(TParameter& viewMode, bool backwards);

// The images a render can read.
enum class ERenderSource : int32_t {
  kNone,
  kDocumentColour,     // the target layer's colour as the host holds it
  kCurrentColour,      // as this run has written it
  kInitialMask,        // the mask channel as it was when the run began
  kCurrentMask,        // the mask written so far
  kDocumentSelection,
  kLayerTransparency,
};

// Picture (the pixel map), transparency plane T (its mask), quick-mask plane
// S and solid-background plane M.
struct TRenderRoles {
  ERenderSource picture, transparency, quickMask, solid;
  friend bool operator==(const TRenderRoles&, const TRenderRoles&) = default;
};
// A mode outside 0..5 (or 5 for a selection plug-in) shows as mode 2.
TRenderRoles RenderRolesFor(int32_t plugInKind, int32_t viewMode);

// The channel a single-channel mask shows (2, 4, 8, 16: channel 0 to 3), or
// -1 for all channels. A channel past the document's count shows all
// channels: "channel 3 alone" of a three-channel document does not exist.
int32_t SingleChannelOf(int32_t channelMask, int32_t channelCount);
// Every mask other than 1, 2, 4, 8 and 16 blanks the channels whose bit
// 2^(n + 1) is clear.
bool BlanksChannels(int32_t channelMask);

// Every byte from 1 to 254 becomes 128, so any partial mask value stands out;
// 0 and 255 stay.
void QuantizeForCleanup(int32_t rows, int32_t columns, uint8_t* first, int32_t rowStep);
// Each colour channel n whose mask bit 2^(n + 1) is clear becomes the mode's
// empty value: 0 in RGB, 128 in Lab (channels 0 to 2), 255 in CMYK (0 to 3);
// other modes are left alone.
void BlankChannels(const VPixelLock& pixels, int32_t rows, int32_t columns, int32_t channelMask,
                   int32_t imageMode);
// The picture over the background by the plane T. With a background
// transparency, the coverage T + bgT - T x bgT / 255 replaces bgT in place
// and the picture is composed by coverage; without one the picture is blended
// opaque. The background lock's column step may exceed the picture's: the
// picture's channels are taken from the background's first ones.
void CompositeOverBackground(const VPixelLock& picture, const VPixelLock& background, int32_t rows,
                             int32_t columns, const VRasterRows& transparency,
                             const VRasterRows* backgroundTransparency);

// How far the zoomed images reach in view pixels {height, width}, never past
// the view's extent. Their bounds round down where the view's extent rounds
// up, so at a fractional zoom the view's last partial row and column lie
// beyond them and show as background rather than as images reading 0.
VPoint PictureExtent(const VPoint& documentSize, double zoom, const VPoint& viewSize);
// The image part of a view in drawing coordinates: the picture's extent in
// view pixels, cut at 32767 in each direction (the host's rectangles are 16
// bits), moved by the scroll offset (area = drawing + offset).
VRect ImageRectInDrawing(const VPoint& pictureExtent, const VPoint& scrollOffset);
// The update region divided into its part over the image and the rest.
void SplitUpdateRegion(const XRegion& update, const VRect& imageRect, XRegion& image,
                       XRegion& background);
// The one-pixel frame just outside the view's extent, in drawing coordinates.
VRect BackgroundFrameRect(const VPoint& viewSize, const VPoint& scrollOffset);

// The painted keep and drop areas, read scaled into an 8-bit buffer over the
// buffer's rectangle. The view's side reads the engine's areas; a render
// without a source shows no highlighters.
class IHighlightSource {
 public:
  virtual void ReadHighlight(bool keep, TRasterBuffer& destination,
                             const host::PSScaling& scaling) = 0;

 protected:
  ~IHighlightSource() = default;
};

struct TOverlayColour {
  uint8_t red, green, blue;
};
// The red, green and blue bytes of a colour reference.
TOverlayColour OverlayColourOf(int32_t colourReference);

struct TRenderRequest {
  int32_t plugInKind;
  int32_t viewMode;
  int32_t channelMask;
  int32_t highlighterOpacity;
  double zoom;
  VPoint viewSize;      // the document in view pixels {height, width}
  VPoint scrollOffset;  // area coordinates minus drawing coordinates
  VPoint documentSize;  // {height, width} in document pixels
  TOverlayColour solid, quickMask, keep, drop;
};

// The overlay opacities that are not the highlighters'.
constexpr uint8_t kQuickMaskOpacity = 128;
constexpr uint8_t kSolidOpacity = 255;

// A base without data: the render of the image part of a view.
class TRendering {
 public:
  // Reads the images the request's roles name, at its zoom, for every tile
  // cell of the region (drawing coordinates) within the picture's extent and
  // hands each piece to the host's display. False when there is no picture
  // to show (no mask channel in a mask mode): nothing was drawn.
  static bool RenderImagePart(const XRegion& imagePart, const TRenderRequest& request,
                              IHighlightSource* highlights, void* context);
};
