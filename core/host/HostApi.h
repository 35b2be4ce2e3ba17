// The host's plug-in interface as this module uses it: parameter records,
// callback tables, document and channel descriptors, suites and result codes.
// Declared here from the interface's published field order and types; both the
// plug-in and our mini host include this one header. It needs no Windows header,
// so the portable code and the native tests use it too.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define HOSTAPI __cdecl
#else
#define HOSTAPI
#endif

namespace host {

using OSErr = int16_t;
using SPErr = int32_t;
using OSType = uint32_t;
using Boolean = uint8_t;
using Fixed = int32_t;
using Ptr = char*;
struct HandleRecord;
using Handle = HandleRecord*;
struct BufferRecord;
using BufferID = BufferRecord*;
struct ChannelPortRecord;
using PIChannelPort = ChannelPortRecord*;

// Four-character codes as multi-character constants: 'PSAd' == 0x50534164.
constexpr OSType FourCC(const char (&s)[5]) {
  return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) |
         (OSType(uint8_t(s[2])) << 8) | OSType(uint8_t(s[3]));
}

struct Point16 {
  int16_t v, h;
};
struct Rect16 {
  int16_t top, left, bottom, right;
};
struct HVPoint {
  int32_t v, h;
};
struct HVRect {
  int32_t top, left, bottom, right;
};
struct RGBColor {
  uint16_t red, green, blue;
};
using FilterColor = uint8_t[4];
using LookUpTable = uint8_t[256];

// Result codes of the interface.
constexpr OSErr noErr = 0;
constexpr OSErr userCanceledErr = -128;
constexpr OSErr memFullErr = -108;
constexpr OSErr paramErr = -50;
constexpr OSErr errPlugInHostInsufficient = -30900;
constexpr OSErr filterBadParameters = -30100;
constexpr OSErr selectionBadParameters = -30700;
constexpr SPErr kSPNoError = 0;
constexpr SPErr kSPOutOfMemoryError = -148;

// Host image modes.
enum : int32_t {
  plugInModeBitmap = 0,
  plugInModeGrayScale = 1,
  plugInModeIndexedColor = 2,
  plugInModeRGBColor = 3,
  plugInModeCMYKColor = 4,
  plugInModeHSLColor = 5,
  plugInModeHSBColor = 6,
  plugInModeMultichannel = 7,
  plugInModeDuotone = 8,
  plugInModeLabColor = 9,
  plugInModeGray16 = 10,
  plugInModeRGB48 = 11,
  plugInModeLab48 = 12,
  plugInModeCMYK64 = 13,
};

// Selectors.
enum : int16_t {
  filterSelectorAbout = 0,
  filterSelectorParameters = 1,
  filterSelectorPrepare = 2,
  filterSelectorStart = 3,
  filterSelectorContinue = 4,
  filterSelectorFinish = 5,
  selectionSelectorAbout = 0,
  selectionSelectorExecute = 1,
};

// Property keys.
constexpr OSType kVendorSignature = FourCC("8BIM");
constexpr OSType propTitle = FourCC("titl");
constexpr OSType propImageMode = FourCC("mode");
constexpr OSType propTargetLayerIndex = FourCC("tgly");
constexpr OSType propWatchSuspension = FourCC("wtch");

// Callbacks.
using TestAbortProc = Boolean(HOSTAPI*)();
using ProgressProc = void(HOSTAPI*)(int32_t done, int32_t total);
using HostProc = void(HOSTAPI*)(int16_t selector, intptr_t* data);
using ProcessEventProc = void(HOSTAPI*)(void* event);
using AdvanceStateProc = OSErr(HOSTAPI*)();
using GetPropertyProc = OSErr(HOSTAPI*)(OSType signature, OSType key, int32_t index,
                                        intptr_t* simpleProperty, Handle* complexProperty);
using SetPropertyProc = OSErr(HOSTAPI*)(OSType signature, OSType key, int32_t index,
                                        intptr_t simpleProperty, Handle complexProperty);

struct ColorServicesInfo;
using ColorServicesProc = OSErr(HOSTAPI*)(ColorServicesInfo* info);

struct PSPixelMap;
using DisplayPixelsProc = OSErr(HOSTAPI*)(const PSPixelMap* source, const HVRect* srcRect,
                                          int32_t dstRow, int32_t dstCol, void* platformContext);

struct BufferProcs {
  int16_t bufferProcsVersion;
  int16_t numBufferProcs;
  OSErr(HOSTAPI* allocateProc)(int32_t size, BufferID* bufferID);
  Ptr(HOSTAPI* lockProc)(BufferID bufferID, Boolean moveHigh);
  void(HOSTAPI* unlockProc)(BufferID bufferID);
  void(HOSTAPI* freeProc)(BufferID bufferID);
  int32_t(HOSTAPI* spaceProc)();
};

struct HandleProcs {
  int16_t handleProcsVersion;
  int16_t numHandleProcs;
  Handle(HOSTAPI* newProc)(int32_t size);
  void(HOSTAPI* disposeProc)(Handle h);
  int32_t(HOSTAPI* getSizeProc)(Handle h);
  OSErr(HOSTAPI* setSizeProc)(Handle h, int32_t newSize);
  Ptr(HOSTAPI* lockProc)(Handle h, Boolean moveHigh);
  void(HOSTAPI* unlockProc)(Handle h);
  void(HOSTAPI* recoverSpaceProc)(int32_t size);
  void(HOSTAPI* disposeRegularHandleProc)(Handle h);
};

struct PropertyProcs {
  int16_t propertyProcsVersion;
  int16_t numPropertyProcs;
  GetPropertyProc getPropertyProc;
  SetPropertyProc setPropertyProc;
};

// Pixel memory as the channel ports read and write it.
struct PixelMemoryDesc {
  void* data;
  int32_t rowBits;
  int32_t colBits;
  int32_t bitOffset;
  int32_t depth;
};

struct PSScaling {
  HVRect sourceRect;
  HVRect destinationRect;
};

using ReadPixelsProc = OSErr(HOSTAPI*)(PIChannelPort port, const PSScaling* scaling,
                                       const HVRect* writeRect, const PixelMemoryDesc* destination,
                                       HVRect* wroteRect);
using WriteBasePixelsProc = OSErr(HOSTAPI*)(PIChannelPort port, const HVRect* writeRect,
                                            const PixelMemoryDesc* source);
using ReadPortForWritePortProc = OSErr(HOSTAPI*)(PIChannelPort* readPort, PIChannelPort writePort);

struct ChannelPortProcs {
  int16_t channelPortProcsVersion;
  int16_t numChannelPortProcs;
  ReadPixelsProc readPixelsProc;
  WriteBasePixelsProc writeBasePixelsProc;
  ReadPortForWritePortProc readPortForWritePortProc;
};

struct ReadChannelDesc {
  int32_t minVersion;
  int32_t maxVersion;
  ReadChannelDesc* next;
  PIChannelPort port;
  HVRect bounds;
  int32_t depth;
  HVPoint tileSize;
  HVPoint tileOrigin;
  Boolean target;
  Boolean shown;
  int16_t channelType;
  void* contextInfo;
  const char* name;
  // version 1
  PIChannelPort writePort;
  // version 2
  uint32_t alphaID;
  const uint16_t* unicodeName;
  // version 3
  Boolean isEnabled;
};

// The new-selection channel of the selection record.
struct WriteChannelDesc {
  int32_t minVersion;
  int32_t maxVersion;
  WriteChannelDesc* next;
  PIChannelPort port;
  HVRect bounds;
  int32_t depth;
  HVPoint tileSize;
  HVPoint tileOrigin;
  int16_t channelType;
  int16_t padding;
  void* contextInfo;
  const char* name;
};

struct ReadLayerDesc {
  int32_t minVersion;
  int32_t maxVersion;
  ReadLayerDesc* next;
  ReadChannelDesc* compositeChannelsList;
  ReadChannelDesc* transparency;
  ReadChannelDesc* layerMask;
  const char* name;
  const uint16_t* unicodeName;
  Boolean isVisible;  // the byte right after the two name pointers
  Boolean isPixelBased;
  int16_t reserved;
  int32_t sheetID;
};

struct ReadImageDocumentDesc {
  int32_t minVersion;
  int32_t maxVersion;
  int32_t imageMode;
  int32_t depth;
  HVRect bounds;
  Fixed hResolution;
  Fixed vResolution;
  LookUpTable redLUT;
  LookUpTable greenLUT;
  LookUpTable blueLUT;
  ReadChannelDesc* targetCompositeChannels;
  ReadChannelDesc* targetTransparency;
  ReadChannelDesc* targetLayerMask;
  ReadChannelDesc* mergedCompositeChannels;
  ReadChannelDesc* mergedTransparency;
  ReadChannelDesc* alphaChannels;
  ReadChannelDesc* selection;
  // version 1
  void* fileSpec;
  // version 2
  ReadLayerDesc* layersDescriptor;
  int32_t documentType;
  ReadImageDocumentDesc* next;
};

struct ColorServicesInfo {
  int32_t infoSize;
  int16_t selector;
  int16_t sourceSpace;
  int16_t resultSpace;
  Boolean resultGamutInfoValid;
  Boolean resultInGamut;
  void* reservedSourceSpaceInfo;
  void* reservedResultSpaceInfo;
  int16_t colorComponents[4];
  void* reserved;
  union {
    const uint8_t* pickerPrompt;  // a length-prefixed text
    Point16* globalSamplePoint;
    int32_t specialColorID;
  } selectorParameter;
};

enum : int16_t {
  plugIncolorServicesChooseColor = 0,
  plugIncolorServicesConvertColor = 1,
  plugIncolorServicesSamplePoint = 2,
  plugIncolorServicesGetSpecialColor = 3,
};

enum : int16_t {
  plugIncolorServicesRGBSpace = 0,
  plugIncolorServicesHSBSpace = 1,
  plugIncolorServicesCMYKSpace = 2,
  plugIncolorServicesLabSpace = 3,
  plugIncolorServicesGraySpace = 4,
  plugIncolorServicesHSLSpace = 5,
  plugIncolorServicesXYZSpace = 6,
  plugIncolorServicesChosenSpace = -1,
};

struct PSPixelMask {
  PSPixelMask* next;
  void* maskData;
  int32_t rowBytes;
  int32_t colBytes;
  int32_t maskDescription;
};

struct PSPixelOverlay {
  PSPixelOverlay* next;
  void* data;
  int32_t rowBytes;
  int32_t colBytes;
  uint8_t r, g, b, opacity;
  int32_t overlayAlgorithm;
};

struct PSPixelMap {
  int32_t version;
  HVRect bounds;
  int32_t imageMode;
  int32_t rowBytes;
  int32_t colBytes;
  int32_t planeBytes;
  void* baseAddr;
  // version 1
  PSPixelMask* mat;
  PSPixelMask* masks;
  int32_t maskPhaseRow;
  int32_t maskPhaseCol;
  // version 2
  PSPixelOverlay* pixelOverlays;
  uint32_t colorManagementOptions;
};

// The basic suite through which every other suite is acquired.
struct SPBasicSuite {
  SPErr(HOSTAPI* AcquireSuite)(const char* name, int32_t version, const void** suite);
  SPErr(HOSTAPI* ReleaseSuite)(const char* name, int32_t version);
  // A one-byte result: a host returning a Boolean leaves the rest of the
  // result register undefined.
  Boolean(HOSTAPI* IsEqual)(const char* token1, const char* token2);
  SPErr(HOSTAPI* AllocateBlock)(int32_t size, void** block);
  SPErr(HOSTAPI* FreeBlock)(void* block);
  SPErr(HOSTAPI* ReallocateBlock)(void* block, int32_t newSize, void** newblock);
  SPErr(HOSTAPI* Undefined)();
};

// Suites acquired through the basic suite, by these exact names.
constexpr const char* kPSChannelPortsSuite = "Photoshop ChannelPorts Suite for Plug-ins";
constexpr int32_t kPSChannelPortsSuiteVersion3 = 3;
constexpr const char* kPSColorSpaceSuite = "Photoshop ColorSpace Suite for Plug-ins";
constexpr int32_t kPSColorSpaceSuiteVersion1 = 1;

// Channel ports, version 3, in the host's slot order. Rectangles and points
// are the host's 32-bit {top, left, bottom, right} and {v, h}.
struct PSChannelPortsSuite3 {
  SPErr(HOSTAPI* CountLevels)(PIChannelPort port, int32_t* count);
  SPErr(HOSTAPI* GetDepth)(PIChannelPort port, int32_t level, int32_t* depth);
  SPErr(HOSTAPI* GetDataBounds)(PIChannelPort port, int32_t level, HVRect* bounds);
  SPErr(HOSTAPI* GetWriteLimit)(PIChannelPort port, int32_t level, HVRect* writeBounds);
  SPErr(HOSTAPI* GetTilingGrid)(PIChannelPort port, int32_t level, HVPoint* tileOrigin,
                                HVPoint* tileSize);
  SPErr(HOSTAPI* GetDependentLayers)(PIChannelPort port, int32_t level, int32_t* dependency);
  SPErr(HOSTAPI* ReadPixelsFromLevel)(PIChannelPort port, int32_t level, HVRect* rect,
                                      const PixelMemoryDesc* destination);
  SPErr(HOSTAPI* WritePixelsToBaseLevel)(PIChannelPort port, HVRect* rect,
                                         const PixelMemoryDesc* source);
  SPErr(HOSTAPI* ReadScaledPixels)(PIChannelPort port, HVRect* readRect, const PSScaling* scaling,
                                   const PixelMemoryDesc* destination);
  SPErr(HOSTAPI* FindSourceForScaledRead)(PIChannelPort port, const HVRect* readRect,
                                          const PSScaling* scaling, int32_t destinationDepth,
                                          int32_t* sourceLevel, HVRect* sourceRect,
                                          PSScaling* sourceScaling);
  SPErr(HOSTAPI* New)(PIChannelPort* port, const HVRect* rect, int32_t depth, Boolean globalScope);
  SPErr(HOSTAPI* Dispose)(PIChannelPort* port);
};

// Colour space, version 1, in the host's slot order; the module uses only the
// sample conversions (16-bit samples 0..32768), the others keep their slots.
struct PSColorSpaceSuite1 {
  SPErr(HOSTAPI* Make)(void** colorID);
  SPErr(HOSTAPI* Delete)(void** colorID);
  SPErr(HOSTAPI* StuffComponents)(void* colorID, int16_t space, uint8_t c0, uint8_t c1, uint8_t c2,
                                  uint8_t c3);
  SPErr(HOSTAPI* ExtractComponents)(void* colorID, int16_t space, uint8_t* c0, uint8_t* c1,
                                    uint8_t* c2, uint8_t* c3, Boolean* inGamut);
  SPErr(HOSTAPI* StuffXYZ)(void* colorID, void* xyz);
  SPErr(HOSTAPI* ExtractXYZ)(void* colorID, void* xyz);
  SPErr(HOSTAPI* Convert8)(int16_t inputSpace, int16_t outputSpace, void* colours, int16_t count);
  SPErr(HOSTAPI* Convert16)(int16_t inputSpace, int16_t outputSpace, void* colours, int16_t count);
  SPErr(HOSTAPI* GetNativeSpace)(void* colorID, int16_t* nativeSpace);
  SPErr(HOSTAPI* IsBookColor)(void* colorID, Boolean* isBookColor);
  SPErr(HOSTAPI* ExtractColorName)(void* colorID, void** colorName);
  SPErr(HOSTAPI* PickColor)(void** colorID, const void* prompt);
  SPErr(HOSTAPI* Convert8to16)(const uint8_t* input, uint16_t* output, int16_t count);
  SPErr(HOSTAPI* Convert16to8)(const uint16_t* input, uint8_t* output, int16_t count);
};

struct FilterRecord {
  int32_t serialNumber;
  TestAbortProc abortProc;
  ProgressProc progressProc;
  Handle parameters;
  Point16 imageSize;
  int16_t planes;
  Rect16 filterRect;
  RGBColor background;
  RGBColor foreground;
  int32_t maxSpace;
  int32_t bufferSpace;
  Rect16 inRect;
  int16_t inLoPlane;
  int16_t inHiPlane;
  Rect16 outRect;
  int16_t outLoPlane;
  int16_t outHiPlane;
  void* inData;
  int32_t inRowBytes;
  void* outData;
  int32_t outRowBytes;
  Boolean isFloating;
  Boolean haveMask;
  Boolean autoMask;
  Rect16 maskRect;
  void* maskData;
  int32_t maskRowBytes;
  FilterColor backColor;
  FilterColor foreColor;
  OSType hostSig;
  HostProc hostProc;
  int16_t imageMode;
  Fixed imageHRes;
  Fixed imageVRes;
  Point16 floatCoord;
  Point16 wholeSize;
  struct {
    Fixed gamma, redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY, ambient;
  } monitor;
  void* platformData;
  BufferProcs* bufferProcs;
  void* resourceProcs;
  ProcessEventProc processEvent;
  DisplayPixelsProc displayPixels;
  HandleProcs* handleProcs;
  Boolean supportsDummyChannels;
  Boolean supportsAlternateLayouts;
  int16_t wantLayout;
  int16_t filterCase;
  int16_t dummyPlaneValue;
  void* premiereHook;
  AdvanceStateProc advanceState;
  Boolean supportsAbsolute;
  Boolean wantsAbsolute;
  GetPropertyProc getPropertyObsolete;
  Boolean cannotUndo;
  Boolean supportsPadding;
  int16_t inputPadding;
  int16_t outputPadding;
  int16_t maskPadding;
  char samplingSupport;
  char reservedByte;
  Fixed inputRate;
  Fixed maskRate;
  ColorServicesProc colorServices;
  int16_t inLayerPlanes, inTransparencyMask, inLayerMasks, inInvertedLayerMasks, inNonLayerPlanes;
  int16_t outLayerPlanes, outTransparencyMask, outLayerMasks, outInvertedLayerMasks,
      outNonLayerPlanes;
  int16_t absLayerPlanes, absTransparencyMask, absLayerMasks, absInvertedLayerMasks,
      absNonLayerPlanes;
  int16_t inPreDummyPlanes, inPostDummyPlanes, outPreDummyPlanes, outPostDummyPlanes;
  int32_t inColumnBytes, inPlaneBytes, outColumnBytes, outPlaneBytes;
  void* imageServicesProcs;
  PropertyProcs* propertyProcs;
  int16_t inTileHeight, inTileWidth;
  Point16 inTileOrigin;
  int16_t absTileHeight, absTileWidth;
  Point16 absTileOrigin;
  int16_t outTileHeight, outTileWidth;
  Point16 outTileOrigin;
  int16_t maskTileHeight, maskTileWidth;
  Point16 maskTileOrigin;
  void* descriptorParameters;
  uint8_t (*errorString)[256];
  ChannelPortProcs* channelPortProcs;
  ReadImageDocumentDesc* documentInfo;
  SPBasicSuite* sSPBasic;
  void* plugInRef;
  int32_t depth;
};

struct PISelectionParams {
  int32_t serialNumber;
  TestAbortProc abortProc;
  ProgressProc progressProc;
  void* descriptorParameters;
  uint8_t (*errorString)[256];
  ChannelPortProcs* channelPortProcs;
  ReadImageDocumentDesc* documentInfo;
  SPBasicSuite* sSPBasic;
  void* plugInRef;
  int32_t supportedTreatments;
  int32_t treatment;
  WriteChannelDesc* newSelection;
  Handle newPath;
  int16_t pathsPresent;
  int16_t reserved;
  OSType hostSig;
  HostProc hostProc;
  BufferProcs* bufferProcs;
  void* resourceProcs;
  ProcessEventProc processEvent;
  DisplayPixelsProc displayPixels;
  HandleProcs* handleProcs;
  ColorServicesProc colorServices;
  void* imageServicesProcs;
  PropertyProcs* propertyProcs;
  int16_t platformDataVersion;
  int16_t reserved2;
  void* platformData;
  Boolean newPathFillRule;
  Boolean reserved3[3];
};

// The records shared with a host, pinned for i686: host and module include
// this one header, so nothing else would catch a shifted field.
#if defined(__i386__)
static_assert(offsetof(FilterRecord, hostSig) == 120);
static_assert(offsetof(FilterRecord, hostProc) == 124);
static_assert(offsetof(FilterRecord, imageMode) == 128);
static_assert(offsetof(FilterRecord, displayPixels) == 204);
static_assert(offsetof(FilterRecord, handleProcs) == 208);
static_assert(offsetof(FilterRecord, advanceState) == 224);
static_assert(offsetof(FilterRecord, colorServices) == 256);
static_assert(offsetof(FilterRecord, propertyProcs) == 320);
static_assert(offsetof(FilterRecord, channelPortProcs) == 364);
static_assert(offsetof(FilterRecord, documentInfo) == 368);
static_assert(offsetof(FilterRecord, sSPBasic) == 372);
static_assert(offsetof(FilterRecord, plugInRef) == 376);
static_assert(offsetof(FilterRecord, depth) == 380);
static_assert(sizeof(HandleProcs) == 36);
static_assert(sizeof(PropertyProcs) == 12);
static_assert(sizeof(PSPixelMask) == 20);
static_assert(sizeof(ColorServicesInfo) == 36);
static_assert(sizeof(SPBasicSuite) == 28);
static_assert(sizeof(PSPixelMap) == 64);
static_assert(offsetof(ReadLayerDesc, isVisible) == 32);
#endif

// The plug-in entry as the host calls it.
using PlugInEntryProc = void(HOSTAPI*)(int16_t selector, void* parameterBlock, intptr_t* data,
                                       int16_t* result);

}  // namespace host
