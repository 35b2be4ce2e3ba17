// Our mini host: the host side of the plug-in interface over an in-memory
// document. Tests use it in-process (natively and under Wine); the Windows
// host program uses it to run the real module on an image file.
//
// Every service can be left out (to make the host insufficient) and the
// buffer procedures can be made to fail on demand.
#pragma once

#include "core/host/HostApi.h"
#include "minihost/Channel.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace minihost {

// The callbacks that can be made to fail on demand.
enum class ECallback : int32_t {
  kAcquireSuite,
  kReleaseSuite,
  kPortCountLevels,
  kPortDepth,
  kPortDataBounds,
  kPortWriteLimit,
  kPortTilingGrid,
  kPortRead,
  kPortWrite,
  kPortReadScaled,
  kPortFindSource,
  kPortNew,
  kPortDispose,
  kConvert8To16,
  kConvert16To8,
  kColourServices,
  kDisplayPixels,
  kGetProperty,
  kSetProperty,
  kAllocateBuffer,
  kLockBuffer,
  kNewHandle,
  kCount
};

struct TSuiteCall {
  bool acquire;
  std::string name;
  int32_t version;
  host::SPErr result;
};

// One call of a colour-space sample conversion.
struct TConversionCall {
  bool to16;
  const void* source;
  void* destination;
  int16_t count;
};

// One overlay of a recorded call: its record and its plane over the source
// rectangle, row by row.
struct TRecordedOverlay {
  uint8_t r, g, b, opacity;
  int32_t algorithm;
  std::vector<uint8_t> plane;
};

// One display-pixels call as the host saw it. The mask record is copied; the
// overlay chain is kept as the pointers it was made of. With the host's
// recording of display data on, the call also keeps copies of what the
// pointers showed, over the source rectangle, row by row: the picture (the
// map's column bytes a pixel), the mask plane and each overlay in chain
// order, and the colours the host's rule composes from them.
struct TDisplayCall {
  host::PSPixelMap map;
  bool hasMask;
  host::PSPixelMask mask;
  std::vector<const host::PSPixelOverlay*> overlays;
  host::HVRect sourceRect;
  int32_t destinationRow;
  int32_t destinationColumn;
  void* context;

  bool recorded = false;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> maskPlane;  // empty without a mask
  std::vector<TRecordedOverlay> overlayPlanes;
  std::vector<uint32_t> shown;     // 0xRRGGBB
  int32_t Width() const { return sourceRect.right - sourceRect.left; }
  int32_t Height() const { return sourceRect.bottom - sourceRect.top; }
};

// One of the plug-in's own ports as it stood when copied: the number of its
// making (the first port the plug-in made from this host is 1), its depth
// and bounds, its samples row by row over the bounds, and how often the
// plug-in had read it (plain and scaled reads alike).
struct TPortCopy {
  int32_t serial = 0;
  int32_t depth = 0;
  host::HVRect bounds{};
  int32_t reads = 0;
  std::vector<uint16_t> samples;
  uint16_t Sample(int32_t v, int32_t h) const;  // 0 outside the bounds
  int64_t CountSet() const;                     // samples that are not 0
};

// Which services the host gives the plug-in.
struct THostServices {
  host::OSType signature = host::FourCC("8BIM");
  bool abortProc = true;
  bool progressProc = true;
  bool advanceState = true;
  bool colorServices = true;
  bool processEvent = true;
  bool displayPixels = true;
  bool bufferProcs = true;
  bool handleProcs = true;
  bool propertyProcs = true;
  bool channelPortProcs = true;
  bool documentInfo = true;
  bool basicSuite = true;
  bool newSelection = true;           // selection record's new-selection channel
  bool obsoleteGetProperty = false;   // the filter record's older get-property
};

// One layer of the document. The host lists layers bottom first; 'tgly'
// gives the target's position in that list. Layers other than the target
// are uniform: their colour and opacity at 8-bit scale, widened for 16 bits.
struct TLayer {
  std::string name = "Layer 1";
  bool visible = true;
  bool hasLayerMask = false;  // the target's follows targetLayerMask instead
  std::array<uint8_t, 4> colour{0, 0, 0, 0};
  uint8_t opacity = 255;
};

// The document the host has open.
struct TDocument {
  int32_t mode = host::plugInModeRGBColor;
  int32_t depth = 8;
  int32_t width = 64;
  int32_t height = 48;
  std::string title = "Untitled-1";
  // Which channel the filter may write its mask into.
  bool targetLayerMask = false;
  bool targetTransparency = true;
  bool targetAlpha = false;
  bool hasSelection = false;
  int32_t targetLayerIndex = 0;

  int32_t alphaChannels = 1;
  int32_t targetAlphaIndex = 0;  // the one targeted when targetAlpha
  // Empty: one visible layer, the target.
  std::vector<TLayer> layers;
  // The selection's data bounds; none: the document's.
  std::optional<host::HVRect> selectionBounds;
  // Documents are tiled at 128 x 128, a moderate size: the local colour
  // spread works over each tile grown by 64 pixels on every side, which small
  // tiles would make mostly margin. The plug-in's own ports (the keep/drop
  // areas' one-bit bitmaps) take the same grid.
  host::HVPoint tileSize{128, 128};
  // Pixels in the host's scale (0..255, or 0..32768 at 16 bits), row by row;
  // empty: the defaults (colour of the layer, opacity, masks full, selection
  // empty). Colour is interleaved, the mode's channel count a pixel.
  std::vector<uint16_t> colour;
  std::vector<uint16_t> transparency;
  std::vector<uint16_t> layerMask;
  std::vector<uint16_t> selection;  // over the selection's bounds
};

// Colour channels of a host image mode (0 for a mode out of range).
int32_t ChannelsOfMode(int32_t mode);

// The host's filter record geometry (16-bit fields as the host gives them).
struct TFilterGeometry {
  host::Rect16 filterRect{0, 0, 48, 64};
  host::Point16 floatCoord{0, 0};
  host::Point16 wholeSize{48, 64};
};

class THost {
 public:
  THost();
  ~THost();
  THost(const THost&) = delete;
  THost& operator=(const THost&) = delete;

  // The host whose callbacks are live (the newest one); when it ends, the one
  // that was current before it is again.
  static THost* Current();

  THostServices services;
  TDocument document;
  TFilterGeometry geometry;

  // Off: a writable channel's read and write ports are one plane, so reads
  // show what the plug-in wrote. On, as a real host: the read ports keep the
  // document as Build made it and every writable plane has a write port of
  // its own, a copy; results are read from the write ports either way.
  bool keepOriginals = false;

  // Builds the filter record, the selection record and the document
  // descriptor afresh from the services and the document.
  void Build();
  host::FilterRecord& Filter() { return *fFilter; }
  host::PISelectionParams& Selection() { return *fSelection; }
  host::ReadImageDocumentDesc& DocumentInfo() { return *fDocumentInfo; }

  // One call of a plug-in entry; the result cell starts at `untouched`, so a
  // test can see whether the plug-in wrote it.
  static constexpr int16_t kUntouched = 0x7A7A;
  int16_t CallFilter(host::PlugInEntryProc entry, int16_t selector);
  int16_t CallSelection(host::PlugInEntryProc entry, int16_t selector);

  // Recorded host activity.
  int32_t watchSuspensionSets = 0;
  std::vector<host::OSType> propertiesAsked;

  // Buffer procedures: buffers live, and allocation failures on demand.
  int32_t LiveBuffers() const;
  int32_t bufferAllocations = 0;
  int32_t failBufferAllocationsFrom = -1;  // allocation number from which all fail; -1 never
  host::OSErr bufferFailure = host::memFullErr;

  // Handles given out and not disposed.
  int32_t LiveHandles() const;
  // A live handle's bytes; none for a handle the host does not know.
  std::optional<std::vector<uint8_t>> HandleBytes(host::Handle handle) const;
  // The bytes of the selection record's new-path handle; none without one.
  std::optional<std::vector<uint8_t>> NewPathBytes() const;
  // Misuses of the host's services that a real host would punish (freeing a
  // buffer or disposing a handle it did not hand out), oldest first.
  std::vector<std::string> hostErrors;
  // Current lock depth of a buffer (locks nest).
  int32_t BufferLocks(host::BufferID id) const;

  // Failing on demand: after `skip` more successful calls, the next `times`
  // calls of the callback fail with `code` (a buffer lock or a new handle
  // gives null instead).
  void FailCalls(ECallback which, int32_t code, int32_t times = 1, int32_t skip = 0);
  int32_t Calls(ECallback which) const;

  // The basic suite gives the channel-ports suite (version 3) and the
  // colour-space suite (version 1); uses are counted per name.
  int32_t SuiteUses(const std::string& name) const;
  std::vector<TSuiteCall> suiteCalls;

  // Colour-space sample conversions, one record a call.
  std::vector<TConversionCall> conversions;

  // Colour services: every request as it arrived, and the picker's prompts.
  // Each picker call takes the next scripted answer (in the request's result
  // space); an empty answer, or none left, is the user cancelling.
  std::vector<host::ColorServicesInfo> colourRequests;
  std::vector<std::string> pickerPrompts;
  std::deque<std::optional<std::array<int16_t, 4>>> pickerAnswers;

  // Channels behind the channel-ports suite. Build makes the document's
  // channels afresh (layer mask and transparency full, alpha and selections
  // empty) and stops serving those made before it (their memory is kept
  // until the build after, so no new port takes an old one's address);
  // NewChannel adds more. The plug-in's own ports come from the suite's New
  // (depth 1, 8 or 16, on the document's tile grid) and go at its Dispose.
  // Every port call can fail, or answer user-cancel ('stop'), on demand
  // through FailCalls.
  TChannel& NewChannel(const host::HVRect& bounds, int32_t depth,
                       host::HVPoint tileSize = {64, 64}, uint16_t fill = 0);
  TChannel* Channel(host::PIChannelPort port) const;  // null for an unknown port
  int32_t LivePlugInPorts() const;
  // The live plug-in ports of a depth (0: every depth), oldest first; only
  // their numbers and reads without `samples`.
  std::vector<TPortCopy> CopyPlugInPorts(int32_t depth, bool samples = true) const;
  // The new-selection channel of the selection record.
  TChannel& NewSelectionChannel() const;
  // The layers as the document descriptor lists them, bottom first.
  std::vector<host::ReadLayerDesc*> LayerDescriptors() const;

  // Reads are clipped to this rectangle as well, as a host that serves less
  // than it was asked for.
  std::optional<host::HVRect> readLimit;
  // Plain reads serve at most this many rows from the top of the rectangle
  // asked (0: no such limit), as a host that hands a large read over in
  // pieces and is asked again for the rest.
  int32_t rowsPerRead = 0;
  // Every port read takes this long, as a slow host's does (long operations
  // under test then outlast their progress's quiet first second).
  int32_t readDelayMs = 0;

  // Display-pixels calls, oldest first. In the Windows build the host also
  // draws each map into the device context.
  std::vector<TDisplayCall> displays;
  // Keeps copies of each call's pixels, mask and overlays (TDisplayCall).
  bool recordDisplayData = false;

  struct Impl;

 private:
  void BuildDocument();

  std::unique_ptr<Impl> fImpl;
  THost* fPrevious;
  host::FilterRecord* fFilter;
  host::PISelectionParams* fSelection;
  host::ReadImageDocumentDesc* fDocumentInfo;
};

}  // namespace minihost
