// The host's plug-in interface as this module uses it: parameter records,
// callback tables, document and channel descriptors, suites and result codes.
// Declared here from the interface's published field order and types; both the
// plug-in and our mini host include this one header. It needs no Windows header,
// so the portable code and the native tests use it too.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// Every function pointer the host and module exchange carries this calling convention. In a 32-bit
// Windows build, caller and callee must agree on who clears the stack, so a pointer declared
// without it would depend on the compiler's default setting.
#define HOSTAPI __cdecl
#else
#define HOSTAPI
#endif

namespace host {

using OSErr = int16_t;
using SPErr = int32_t;
using OSType = uint32_t;
using Boolean = uint8_t;  // a record's flag: one byte
// The suites' Boolean is the platform's BOOL: four bytes, the whole result
// register, where a record's Boolean is one byte.
using SPBoolean = int32_t;
using Fixed = int32_t;
using Ptr = char*;
// Declared but not defined, so a handle can only be passed around, not looked into. The separate
// record types also stop a Handle from being passed where a BufferID or a port is wanted, which
// void* would allow.
struct HandleRecord;
using Handle = HandleRecord*;
struct BufferRecord;
using BufferID = BufferRecord*;
// Ports are opaque too: pixels move only through the port callbacks, which take a port and a
// PixelMemoryDesc.
struct ChannelPortRecord;
using PIChannelPort = ChannelPortRecord*;

// Four-character codes as multi-character constants: 'PSAd' == 0x50534164.
constexpr OSType FourCC(const char (&s)[5]) {
  // The first character ends up in the top byte: "8BIM" gives 0x3842494D. Each char goes through
  // uint8_t first, because a signed char of 0x80 or more would otherwise spread its sign bit over
  // the bytes above it. The parameter's size of 5 is four characters and the terminator, so a
  // literal of another length does not compile.
  return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) |
         (OSType(uint8_t(s[2])) << 8) | OSType(uint8_t(s[3]));
}

// The vertical value comes first, here and in HVPoint, so a brace initialiser is {y, x}.
struct Point16 {
  int16_t v, h;
};
// Sixteen-bit coordinates stop at 32767. The filter record uses this form; the descriptors, ports
// and pixel maps use the 32-bit HVRect, and narrowing from one to the other can lose the high
// bits.
struct Rect16 {
  int16_t top, left, bottom, right;
};
struct HVPoint {
  int32_t v, h;
};
struct HVRect {
  int32_t top, left, bottom, right;
};
// Three 16-bit values make 6 bytes with no padding, so the background and foreground colours of
// the filter record lie directly one after the other.
struct RGBColor {
  uint16_t red, green, blue;
};
struct PlugInMonitor {
  Fixed gamma, redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY, ambient;
};
using FilterColor = uint8_t[4];
using LookUpTable = uint8_t[256];

// Result codes of the interface.
constexpr OSErr noErr = 0;
// Codes of the OSErr family must fit in 16 bits; the lowest one here, -30900, still does.
constexpr OSErr userCanceledErr = -128;
constexpr OSErr memFullErr = -108;
// ColourServices.cpp returns this itself when the host supplies no colour-services callback, so it
// does not prove that the host was called.
constexpr OSErr paramErr = -50;
constexpr OSErr errPlugInHostInsufficient = -30900;
constexpr OSErr filterBadParameters = -30100;
constexpr OSErr selectionBadParameters = -30700;
// Suite functions return the 32-bit SPErr, not OSErr. Storing such a result in an OSErr could cut
// a failure code whose low 16 bits are zero down to success.
constexpr SPErr kSPNoError = 0;
constexpr SPErr kSPOutOfMemoryError = -148;

// Host image modes.
enum : int32_t {
  // The values are also table indexes: SpaceOf in ColourServices.cpp looks the mode up in a table
  // and accepts 0..13. A new mode needs both that limit and the table extended.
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
  // The 16-bit modes have numbers of their own, so a comparison of modes also sees the depth: RGB
  // is 3 and RGB48 is 11, and ConvertColour sends a colour between those two through the host
  // instead of copying it.
  plugInModeGray16 = 10,
  plugInModeRGB48 = 11,
  plugInModeLab48 = 12,
  plugInModeCMYK64 = 13,
};

// Selectors.
enum : int16_t {
  // The two sets overlap: 1 is parameters for a filter but execute for a selection plug-in. A
  // selector therefore has a meaning only together with the plug-in kind.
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
// The answer is a position in the layersDescriptor list counted from 0: index 2 is the third layer
// from the head. IsTargetLayer treats a negative value as no target layer.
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

// Named ahead of its definition because the callback type needs it and the records that hold the
// callback come later.
struct ColorServicesInfo;
using ColorServicesProc = OSErr(HOSTAPI*)(ColorServicesInfo* info);

struct PSPixelMap;
using DisplayPixelsProc = OSErr(HOSTAPI*)(const PSPixelMap* source, const HVRect* srcRect,
                                          int32_t dstRow, int32_t dstCol, void* platformContext);

// A table of callbacks, headed by its version and the number of slots it holds. A buffer is known
// by its BufferID alone; its bytes are reached through the pointer that lockProc returns, and
// unlockProc ends the use of that pointer.
struct BufferProcs {
  int16_t bufferProcsVersion;
  int16_t numBufferProcs;
  // The result code and the new buffer come back separately: the code as the return value, the ID
  // through bufferID.
  OSErr(HOSTAPI* allocateProc)(int32_t size, BufferID* bufferID);
  Ptr(HOSTAPI* lockProc)(BufferID bufferID, Boolean moveHigh);
  void(HOSTAPI* unlockProc)(BufferID bufferID);
  void(HOSTAPI* freeProc)(BufferID bufferID);
  int32_t(HOSTAPI* spaceProc)();
};

// Shaped like the buffer table, but for handles, which can change size: setSizeProc may have to
// move the block, so a pointer from lockProc should not be carried across a resize.
struct HandleProcs {
  int16_t handleProcsVersion;
  int16_t numHandleProcs;
  // There is no result code here, unlike allocateProc: the returned handle is the only sign of
  // success or failure.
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
  // A property is answered either as a number through simpleProperty or as a handle through
  // complexProperty. IsTargetLayer wants a number and passes null for the handle.
  GetPropertyProc getPropertyProc;
  SetPropertyProc setPropertyProc;
};

// Pixel memory as the channel ports read and write it.
struct PixelMemoryDesc {
  // Address of the first sample's storage; bitOffset is added to it, and the two strides below
  // lead from there to the other samples.
  void* data;
  // Both strides are in bits, not bytes. A tightly packed 8-bit plane 100 pixels wide has colBits
  // 8 and rowBits 800; with 16-bit samples they are 16 and 1600.
  int32_t rowBits;
  int32_t colBits;
  // Picks one channel out of interleaved data: with four 8-bit channels colBits is 32, and the
  // second channel starts at bitOffset 8.
  int32_t bitOffset;
  int32_t depth;
};

// Two rectangles describe the scale by their ratio: a source of 200 by 200 and a destination of
// 100 by 100 read at half size, and equal sizes read without scaling.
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

// The port callbacks that come directly in the parameter records. They are separate from
// PSChannelPortsSuite3, which has to be acquired by name and has another slot order, so the two
// tables cannot stand in for each other.
struct ChannelPortProcs {
  int16_t channelPortProcsVersion;
  int16_t numChannelPortProcs;
  ReadPixelsProc readPixelsProc;
  WriteBasePixelsProc writeBasePixelsProc;
  // Takes a write port and hands back a read port through the first argument, for channels that
  // are known only by the port they are written to.
  ReadPortForWritePortProc readPortForWritePortProc;
};

// One channel of a host list, chained by next until null. The fields under each version comment
// may be read only when maxVersion reaches that version, since an older record can end before
// them.
struct ReadChannelDesc {
  int32_t minVersion;
  int32_t maxVersion;
  ReadChannelDesc* next;
  // The port for reading; it can be null, as in the descriptor that DocumentChannels.cpp builds
  // for a new selection, which has just a writePort.
  PIChannelPort port;
  HVRect bounds;
  // Bits per sample, not bytes: Is16Bit divides it by 8 and looks for more than 1.
  int32_t depth;
  HVPoint tileSize;
  HVPoint tileOrigin;
  // Not only the host writes this byte: FindTargetLayer copies it from the document's target
  // channels into the target layer's channels and clears it in other layers.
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
  // The start matches ReadChannelDesc up to tileOrigin, but there is no target or shown byte after
  // it, so channelType lies two bytes earlier. One type cannot be cast to the other; Substitute
  // copies the fields one by one for this reason.
  int32_t minVersion;
  int32_t maxVersion;
  WriteChannelDesc* next;
  // This port is for writing, although it sits where ReadChannelDesc has its read port. Substitute
  // therefore moves it to writePort.
  PIChannelPort port;
  HVRect bounds;
  int32_t depth;
  HVPoint tileSize;
  HVPoint tileOrigin;
  int16_t channelType;
  // Fills bytes 54 and 55, so contextInfo starts at 56 on i686, as it does in ReadChannelDesc.
  int16_t padding;
  void* contextInfo;
  const char* name;
};

// Declared up to the visible flag, the last field the module reads; later
// versions add more after it.
struct ReadLayerDesc {
  // Because the host's record may be longer than this one, layers have to be walked through next.
  // Pointer arithmetic or an array of this type would step by the wrong size.
  int32_t minVersion;
  int32_t maxVersion;
  // FindBackgroundLayer takes the visible layer before the target in this list as the one below
  // it, so the order runs from bottom to top.
  ReadLayerDesc* next;
  ReadChannelDesc* compositeChannelsList;
  // This and layerMask may be null for a layer that has no such channel; CopyFlags and ClearTarget
  // check before they write.
  ReadChannelDesc* transparency;
  ReadChannelDesc* layerMask;
  int32_t sheetID;
  const char* name;
  Boolean isPixelBased;
  const uint16_t* unicodeName;
  // Decides the background: hidden layers are passed over, and a hidden target layer has no
  // background at all.
  Boolean isVisible;
};

// The document as the host describes it. Every list in it is reached by pointer and belongs to the
// host, so what is taken from it must not outlive the run.
struct ReadImageDocumentDesc {
  int32_t minVersion;
  // Must be at least 2 before layersDescriptor is read; Layers makes this test for the code in
  // DocumentChannels.cpp.
  int32_t maxVersion;
  int32_t imageMode;
  int32_t depth;
  HVRect bounds;
  Fixed hResolution;
  Fixed vResolution;
  // The three tables are stored in the record itself, 768 bytes in all, which is why the first
  // channel pointer comes only at offset 808 on i686.
  LookUpTable redLUT;
  LookUpTable greenLUT;
  LookUpTable blueLUT;
  // The colour channels being edited. Their ports open the lists made by GetReadPorts and
  // GetWritePorts, and their flags are copied to the target layer's channels.
  ReadChannelDesc* targetCompositeChannels;
  ReadChannelDesc* targetTransparency;
  ReadChannelDesc* targetLayerMask;
  ReadChannelDesc* mergedCompositeChannels;
  ReadChannelDesc* mergedTransparency;
  ReadChannelDesc* alphaChannels;
  // Null when the document has no selection; the mask channel is then made from the selection
  // record's newSelection.
  ReadChannelDesc* selection;
  // version 1
  void* fileSpec;
  // version 2
  ReadLayerDesc* layersDescriptor;
  int32_t documentType;
  ReadImageDocumentDesc* next;
};

// One record carries both question and answer: the host overwrites colorComponents, so a caller
// who still needs the source colour must keep a copy.
struct ColorServicesInfo {
  int32_t infoSize;
  int16_t selector;
  int16_t sourceSpace;
  int16_t resultSpace;
  // resultInGamut tells something only when this flag is set, so the pair has to be tested in this
  // order.
  Boolean resultGamutInfoValid;
  Boolean resultInGamut;
  void* reservedSourceSpaceInfo;
  void* reservedResultSpaceInfo;
  // In sourceSpace units on the way in and resultSpace units on the way out. The array has four
  // entries for every space; a space with fewer components leaves the rest without meaning.
  int16_t colorComponents[4];
  void* reserved;
  union {
    // The selector decides which member counts: choosing a colour reads pickerPrompt, sampling
    // reads globalSamplePoint and a special colour reads specialColorID. A conversion uses none of
    // them.
    const uint8_t* pickerPrompt;  // a length-prefixed text
    Point16* globalSamplePoint;
    int32_t specialColorID;
  } selectorParameter;
};

enum : int16_t {
  // The picker and the conversion are the two selectors that ColourServices.cpp sends; both use
  // the same record and differ in the prompt.
  plugIncolorServicesChooseColor = 0,
  plugIncolorServicesConvertColor = 1,
  plugIncolorServicesSamplePoint = 2,
  plugIncolorServicesGetSpecialColor = 3,
};

enum : int16_t {
  plugIncolorServicesRGBSpace = 0,
  // The space whose first component is an angle: ColourServices.cpp turns 0..255 into degrees
  // before the call and back after it.
  plugIncolorServicesHSBSpace = 1,
  plugIncolorServicesCMYKSpace = 2,
  plugIncolorServicesLabSpace = 3,
  plugIncolorServicesGraySpace = 4,
  plugIncolorServicesHSLSpace = 5,
  plugIncolorServicesXYZSpace = 6,
  // Also what SpaceOf yields for a mode it does not know, so an unknown result mode reaches the
  // host as this value.
  plugIncolorServicesChosenSpace = -1,
};

// Masks form a chain through next. The strides here are in bytes, whereas PixelMemoryDesc counts
// in bits; a value copied between the two needs the factor 8.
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
  // Four single bytes share one 4-byte unit, so overlayAlgorithm follows at offset 20 without
  // padding.
  uint8_t r, g, b, opacity;
  int32_t overlayAlgorithm;
};

// Describes an image for displayPixels. A sample lies at baseAddr + row * rowBytes + column *
// colBytes + plane * planeBytes, counted from the top left of bounds. Interleaved 8-bit RGB has
// colBytes 3 and planeBytes 1; separate planes have colBytes 1 and planeBytes equal to the size of
// one plane.
struct PSPixelMap {
  // Says how far the record is filled: the mask fields count from version 1 and the overlay fields
  // from version 2.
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
  // Gives back a table of functions through suite, to be cast to the struct of exactly that name
  // and version. Each successful call is to be matched by one ReleaseSuite with the same two
  // values, after the last use of the table.
  SPErr(HOSTAPI* AcquireSuite)(const char* name, int32_t version, const void** suite);
  SPErr(HOSTAPI* ReleaseSuite)(const char* name, int32_t version);
  // Returns four bytes. Declared with the one-byte Boolean, the caller would look at only the low
  // byte of the result.
  SPBoolean(HOSTAPI* IsEqual)(const char* token1, const char* token2);
  // Blocks from here go back through FreeBlock, not through free or delete, because they come from
  // the host's allocator.
  SPErr(HOSTAPI* AllocateBlock)(int32_t size, void** block);
  SPErr(HOSTAPI* FreeBlock)(void* block);
  SPErr(HOSTAPI* ReallocateBlock)(void* block, int32_t newSize, void** newblock);
  SPErr(HOSTAPI* Undefined)();
};

// Suites acquired through the basic suite, by these exact names.
constexpr const char* kPSChannelPortsSuite = "Photoshop ChannelPorts Suite for Plug-ins";
// The number and PSChannelPortsSuite3 belong together: another version may order its slots
// differently, so changing the number alone would call the wrong functions.
constexpr int32_t kPSChannelPortsSuiteVersion3 = 3;
constexpr const char* kPSColorSpaceSuite = "Photoshop ColorSpace Suite for Plug-ins";
// Tied to PSColorSpaceSuite1 in the same way.
constexpr int32_t kPSColorSpaceSuiteVersion1 = 1;

// Channel ports, version 3, in the host's slot order. Rectangles and points
// are the host's 32-bit {top, left, bottom, right} and {v, h}.
// The module never calls the support, dependency and access slots, so they
// are declared by their place alone; a caller would first need their
// parameters.
using UncalledPortProc = SPErr(HOSTAPI*)();
// Calls go by slot position, not by name, so no member may be moved, removed or inserted,
// including those that are never called.
struct PSChannelPortsSuite3 {
  SPErr(HOSTAPI* CountLevels)(PIChannelPort port, int32_t* count);
  SPErr(HOSTAPI* GetDepth)(PIChannelPort port, int32_t level, int32_t* depth);
  SPErr(HOSTAPI* GetDataBounds)(PIChannelPort port, int32_t level, HVRect* bounds);
  SPErr(HOSTAPI* GetWriteLimit)(PIChannelPort port, int32_t level, HVRect* writeBounds);
  SPErr(HOSTAPI* GetTilingGrid)(PIChannelPort port, int32_t level, HVPoint* tileOrigin,
                                HVPoint* tileSize);
  UncalledPortProc GetSupportRect;
  UncalledPortProc GetDependentRect;
  UncalledPortProc CanRead;
  UncalledPortProc CanWrite;
  // rect is not const, so the host may change it; a caller who needs the requested rectangle
  // afterwards should pass a copy.
  SPErr(HOSTAPI* ReadPixelsFromLevel)(PIChannelPort port, int32_t level, HVRect* rect,
                                      const PixelMemoryDesc* destination);
  SPErr(HOSTAPI* WritePixelsToBaseLevel)(PIChannelPort port, HVRect* rect,
                                         const PixelMemoryDesc* source);
  SPErr(HOSTAPI* ReadScaledPixels)(PIChannelPort port, HVRect* readRect, const PSScaling* scaling,
                                   const PixelMemoryDesc* destination);
  // Takes no pixel memory: it only reports which level and rectangles a scaled read would use,
  // through the last three arguments.
  SPErr(HOSTAPI* FindSourceForScaledRead)(PIChannelPort port, const HVRect* readRect,
                                          const PSScaling* scaling, int32_t destinationDepth,
                                          int32_t* sourceLevel, HVRect* sourceRect,
                                          HVRect* scaledSourceRect);
  // Creates a port through the pointer, and Dispose takes the address of that same variable. A
  // port made here is the caller's to dispose of; ports from the document descriptors are not.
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
  // Converts in place: colours is both input and output, so the source values are lost unless they
  // were copied.
  SPErr(HOSTAPI* Convert8)(int16_t inputSpace, int16_t outputSpace, void* colours, int16_t count);
  SPErr(HOSTAPI* Convert16)(int16_t inputSpace, int16_t outputSpace, void* colours, int16_t count);
  SPErr(HOSTAPI* GetNativeSpace)(void* colorID, int16_t* nativeSpace);
  SPErr(HOSTAPI* IsBookColor)(void* colorID, Boolean* isBookColor);
  SPErr(HOSTAPI* ExtractColorName)(void* colorID, void** colorName);
  SPErr(HOSTAPI* PickColor)(void** colorID, const void* prompt);
  // count is the number of samples, not bytes: for 4 samples the input holds 4 bytes and the
  // output 8.
  SPErr(HOSTAPI* Convert8to16)(const uint8_t* input, uint16_t* output, int16_t count);
  // Input is unsigned because the top value 32768 is one more than int16_t can hold.
  SPErr(HOSTAPI* Convert16to8)(const uint16_t* input, uint8_t* output, int16_t count);
};

// The block the host shares with a filter between its calls. Offsets follow from the order and
// type of all earlier fields, so one changed type near the top shifts everything after it.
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
  // The distance in bytes from one row to the next, which can be more than width times planes;
  // rows are to be stepped by it, not by the width.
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
  PlugInMonitor monitor;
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
  // The same callback has another offset in the selection record (256 here, 40 there on i686), so
  // a pointer to one record must not be read as the other.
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
  // A pointer to one array of 256 bytes, not an array of pointers; the text is written through it
  // into memory of the host.
  uint8_t (*errorString)[256];
  ChannelPortProcs* channelPortProcs;
  ReadImageDocumentDesc* documentInfo;
  SPBasicSuite* sSPBasic;
  void* plugInRef;
  int32_t depth;
};

// The common front of the plug-in records, then the selection's own fields.
struct PISelectionParams {
  // Only the first three fields lie as in the filter record; from hostSig on the order differs.
  int32_t serialNumber;
  TestAbortProc abortProc;
  ProgressProc progressProc;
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
  ChannelPortProcs* channelPortProcs;
  void* descriptorParameters;
  uint8_t (*errorString)[256];
  PlugInMonitor monitor;
  void* platformData;
  int32_t reserved;
  ReadImageDocumentDesc* documentInfo;
  // Where a selection plug-in delivers its mask. Substitute reads it when the document has no
  // selection of its own.
  WriteChannelDesc* newSelection;
  Handle newPath;
  int32_t treatment;
  int32_t supportedTreatments;
  SPBasicSuite* sSPBasic;
  void* plugInRef;
  // Reserves the tail so that the record has the host's full size: 140 + 248 = 388 bytes on i686.
  char reservedBlock[248];
};

// Every record and suite above at the host's published offsets on i686, field
// by field (offset and size). Host and module share this one header, so a
// shifted field would pass every test of ours and fail only in a real host.
// A record declared shorter than the host's is pinned up to where it stops,
// and its size ends where the host's next field begins.
#if defined(__i386__)
#define HOST_FIELD_AT(T, f, at, size) \
  static_assert(offsetof(T, f) == (at) && sizeof(T::f) == (size), #T "::" #f " moved")

HOST_FIELD_AT(Point16, v, 0, 2);
HOST_FIELD_AT(Point16, h, 2, 2);
static_assert(sizeof(Point16) == 4);

HOST_FIELD_AT(Rect16, top, 0, 2);
HOST_FIELD_AT(Rect16, left, 2, 2);
HOST_FIELD_AT(Rect16, bottom, 4, 2);
HOST_FIELD_AT(Rect16, right, 6, 2);
static_assert(sizeof(Rect16) == 8);

HOST_FIELD_AT(HVPoint, v, 0, 4);
HOST_FIELD_AT(HVPoint, h, 4, 4);
static_assert(sizeof(HVPoint) == 8);

HOST_FIELD_AT(HVRect, top, 0, 4);
HOST_FIELD_AT(HVRect, left, 4, 4);
HOST_FIELD_AT(HVRect, bottom, 8, 4);
HOST_FIELD_AT(HVRect, right, 12, 4);
static_assert(sizeof(HVRect) == 16);

HOST_FIELD_AT(RGBColor, red, 0, 2);
HOST_FIELD_AT(RGBColor, green, 2, 2);
HOST_FIELD_AT(RGBColor, blue, 4, 2);
static_assert(sizeof(RGBColor) == 6);

HOST_FIELD_AT(PlugInMonitor, gamma, 0, 4);
HOST_FIELD_AT(PlugInMonitor, redX, 4, 4);
HOST_FIELD_AT(PlugInMonitor, redY, 8, 4);
HOST_FIELD_AT(PlugInMonitor, greenX, 12, 4);
HOST_FIELD_AT(PlugInMonitor, greenY, 16, 4);
HOST_FIELD_AT(PlugInMonitor, blueX, 20, 4);
HOST_FIELD_AT(PlugInMonitor, blueY, 24, 4);
HOST_FIELD_AT(PlugInMonitor, whiteX, 28, 4);
HOST_FIELD_AT(PlugInMonitor, whiteY, 32, 4);
HOST_FIELD_AT(PlugInMonitor, ambient, 36, 4);
// Ten 4-byte values.
static_assert(sizeof(PlugInMonitor) == 40);

HOST_FIELD_AT(BufferProcs, bufferProcsVersion, 0, 2);
HOST_FIELD_AT(BufferProcs, numBufferProcs, 2, 2);
HOST_FIELD_AT(BufferProcs, allocateProc, 4, 4);
HOST_FIELD_AT(BufferProcs, lockProc, 8, 4);
HOST_FIELD_AT(BufferProcs, unlockProc, 12, 4);
HOST_FIELD_AT(BufferProcs, freeProc, 16, 4);
HOST_FIELD_AT(BufferProcs, spaceProc, 20, 4);
// Two 2-byte counters and five 4-byte pointers: 4 + 20 = 24.
static_assert(sizeof(BufferProcs) == 24);

HOST_FIELD_AT(HandleProcs, handleProcsVersion, 0, 2);
HOST_FIELD_AT(HandleProcs, numHandleProcs, 2, 2);
HOST_FIELD_AT(HandleProcs, newProc, 4, 4);
HOST_FIELD_AT(HandleProcs, disposeProc, 8, 4);
HOST_FIELD_AT(HandleProcs, getSizeProc, 12, 4);
HOST_FIELD_AT(HandleProcs, setSizeProc, 16, 4);
HOST_FIELD_AT(HandleProcs, lockProc, 20, 4);
HOST_FIELD_AT(HandleProcs, unlockProc, 24, 4);
HOST_FIELD_AT(HandleProcs, recoverSpaceProc, 28, 4);
HOST_FIELD_AT(HandleProcs, disposeRegularHandleProc, 32, 4);
static_assert(sizeof(HandleProcs) == 36);

HOST_FIELD_AT(PropertyProcs, propertyProcsVersion, 0, 2);
HOST_FIELD_AT(PropertyProcs, numPropertyProcs, 2, 2);
HOST_FIELD_AT(PropertyProcs, getPropertyProc, 4, 4);
HOST_FIELD_AT(PropertyProcs, setPropertyProc, 8, 4);
static_assert(sizeof(PropertyProcs) == 12);

HOST_FIELD_AT(ChannelPortProcs, channelPortProcsVersion, 0, 2);
HOST_FIELD_AT(ChannelPortProcs, numChannelPortProcs, 2, 2);
HOST_FIELD_AT(ChannelPortProcs, readPixelsProc, 4, 4);
HOST_FIELD_AT(ChannelPortProcs, writeBasePixelsProc, 8, 4);
HOST_FIELD_AT(ChannelPortProcs, readPortForWritePortProc, 12, 4);
static_assert(sizeof(ChannelPortProcs) == 16);

HOST_FIELD_AT(PixelMemoryDesc, data, 0, 4);
HOST_FIELD_AT(PixelMemoryDesc, rowBits, 4, 4);
HOST_FIELD_AT(PixelMemoryDesc, colBits, 8, 4);
HOST_FIELD_AT(PixelMemoryDesc, bitOffset, 12, 4);
HOST_FIELD_AT(PixelMemoryDesc, depth, 16, 4);
static_assert(sizeof(PixelMemoryDesc) == 20);

HOST_FIELD_AT(PSScaling, sourceRect, 0, 16);
HOST_FIELD_AT(PSScaling, destinationRect, 16, 16);
static_assert(sizeof(PSScaling) == 32);

HOST_FIELD_AT(ReadChannelDesc, minVersion, 0, 4);
HOST_FIELD_AT(ReadChannelDesc, maxVersion, 4, 4);
HOST_FIELD_AT(ReadChannelDesc, next, 8, 4);
HOST_FIELD_AT(ReadChannelDesc, port, 12, 4);
HOST_FIELD_AT(ReadChannelDesc, bounds, 16, 16);
HOST_FIELD_AT(ReadChannelDesc, depth, 32, 4);
HOST_FIELD_AT(ReadChannelDesc, tileSize, 36, 8);
HOST_FIELD_AT(ReadChannelDesc, tileOrigin, 44, 8);
// Two one-byte flags fill 52 and 53, which lets the 2-byte channelType start at 54 without a gap.
// Widening Boolean would break this line first among the channel fields.
HOST_FIELD_AT(ReadChannelDesc, target, 52, 1);
HOST_FIELD_AT(ReadChannelDesc, shown, 53, 1);
HOST_FIELD_AT(ReadChannelDesc, channelType, 54, 2);
HOST_FIELD_AT(ReadChannelDesc, contextInfo, 56, 4);
HOST_FIELD_AT(ReadChannelDesc, name, 60, 4);
HOST_FIELD_AT(ReadChannelDesc, writePort, 64, 4);
HOST_FIELD_AT(ReadChannelDesc, alphaID, 68, 4);
HOST_FIELD_AT(ReadChannelDesc, unicodeName, 72, 4);
HOST_FIELD_AT(ReadChannelDesc, isEnabled, 76, 1);
// isEnabled takes one byte at 76, and three bytes of padding round the size up to a multiple of 4.
static_assert(sizeof(ReadChannelDesc) == 80);

HOST_FIELD_AT(WriteChannelDesc, minVersion, 0, 4);
HOST_FIELD_AT(WriteChannelDesc, maxVersion, 4, 4);
HOST_FIELD_AT(WriteChannelDesc, next, 8, 4);
HOST_FIELD_AT(WriteChannelDesc, port, 12, 4);
HOST_FIELD_AT(WriteChannelDesc, bounds, 16, 16);
HOST_FIELD_AT(WriteChannelDesc, depth, 32, 4);
HOST_FIELD_AT(WriteChannelDesc, tileSize, 36, 8);
HOST_FIELD_AT(WriteChannelDesc, tileOrigin, 44, 8);
// Offset 52, against 54 in ReadChannelDesc: the two descriptors part here and meet again at
// contextInfo.
HOST_FIELD_AT(WriteChannelDesc, channelType, 52, 2);
HOST_FIELD_AT(WriteChannelDesc, padding, 54, 2);
HOST_FIELD_AT(WriteChannelDesc, contextInfo, 56, 4);
HOST_FIELD_AT(WriteChannelDesc, name, 60, 4);
static_assert(sizeof(WriteChannelDesc) == 64);

HOST_FIELD_AT(ReadLayerDesc, minVersion, 0, 4);
HOST_FIELD_AT(ReadLayerDesc, maxVersion, 4, 4);
HOST_FIELD_AT(ReadLayerDesc, next, 8, 4);
HOST_FIELD_AT(ReadLayerDesc, compositeChannelsList, 12, 4);
HOST_FIELD_AT(ReadLayerDesc, transparency, 16, 4);
HOST_FIELD_AT(ReadLayerDesc, layerMask, 20, 4);
HOST_FIELD_AT(ReadLayerDesc, sheetID, 24, 4);
HOST_FIELD_AT(ReadLayerDesc, name, 28, 4);
HOST_FIELD_AT(ReadLayerDesc, isPixelBased, 32, 1);
HOST_FIELD_AT(ReadLayerDesc, unicodeName, 36, 4);
HOST_FIELD_AT(ReadLayerDesc, isVisible, 40, 1);
static_assert(sizeof(ReadLayerDesc) == 44);  // isVisible ends it, padded to 4

HOST_FIELD_AT(ReadImageDocumentDesc, minVersion, 0, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, maxVersion, 4, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, imageMode, 8, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, depth, 12, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, bounds, 16, 16);
HOST_FIELD_AT(ReadImageDocumentDesc, hResolution, 32, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, vResolution, 36, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, redLUT, 40, 256);
HOST_FIELD_AT(ReadImageDocumentDesc, greenLUT, 296, 256);
HOST_FIELD_AT(ReadImageDocumentDesc, blueLUT, 552, 256);
// 40 bytes of header and 3 * 256 bytes of tables give 808.
HOST_FIELD_AT(ReadImageDocumentDesc, targetCompositeChannels, 808, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, targetTransparency, 812, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, targetLayerMask, 816, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, mergedCompositeChannels, 820, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, mergedTransparency, 824, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, alphaChannels, 828, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, selection, 832, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, fileSpec, 836, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, layersDescriptor, 840, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, documentType, 844, 4);
HOST_FIELD_AT(ReadImageDocumentDesc, next, 848, 4);
static_assert(sizeof(ReadImageDocumentDesc) == 852);

HOST_FIELD_AT(ColorServicesInfo, infoSize, 0, 4);
HOST_FIELD_AT(ColorServicesInfo, selector, 4, 2);
HOST_FIELD_AT(ColorServicesInfo, sourceSpace, 6, 2);
HOST_FIELD_AT(ColorServicesInfo, resultSpace, 8, 2);
HOST_FIELD_AT(ColorServicesInfo, resultGamutInfoValid, 10, 1);
HOST_FIELD_AT(ColorServicesInfo, resultInGamut, 11, 1);
HOST_FIELD_AT(ColorServicesInfo, reservedSourceSpaceInfo, 12, 4);
HOST_FIELD_AT(ColorServicesInfo, reservedResultSpaceInfo, 16, 4);
HOST_FIELD_AT(ColorServicesInfo, colorComponents, 20, 8);
HOST_FIELD_AT(ColorServicesInfo, reserved, 28, 4);
HOST_FIELD_AT(ColorServicesInfo, selectorParameter, 32, 4);
// ColourServices.cpp checks this size as well and sends it in infoSize, so an added field would
// also change what the host is told.
static_assert(sizeof(ColorServicesInfo) == 36);

HOST_FIELD_AT(PSPixelMask, next, 0, 4);
HOST_FIELD_AT(PSPixelMask, maskData, 4, 4);
HOST_FIELD_AT(PSPixelMask, rowBytes, 8, 4);
HOST_FIELD_AT(PSPixelMask, colBytes, 12, 4);
HOST_FIELD_AT(PSPixelMask, maskDescription, 16, 4);
static_assert(sizeof(PSPixelMask) == 20);

HOST_FIELD_AT(PSPixelOverlay, next, 0, 4);
HOST_FIELD_AT(PSPixelOverlay, data, 4, 4);
HOST_FIELD_AT(PSPixelOverlay, rowBytes, 8, 4);
HOST_FIELD_AT(PSPixelOverlay, colBytes, 12, 4);
HOST_FIELD_AT(PSPixelOverlay, r, 16, 1);
HOST_FIELD_AT(PSPixelOverlay, g, 17, 1);
HOST_FIELD_AT(PSPixelOverlay, b, 18, 1);
HOST_FIELD_AT(PSPixelOverlay, opacity, 19, 1);
HOST_FIELD_AT(PSPixelOverlay, overlayAlgorithm, 20, 4);
static_assert(sizeof(PSPixelOverlay) == 24);

HOST_FIELD_AT(PSPixelMap, version, 0, 4);
HOST_FIELD_AT(PSPixelMap, bounds, 4, 16);
HOST_FIELD_AT(PSPixelMap, imageMode, 20, 4);
HOST_FIELD_AT(PSPixelMap, rowBytes, 24, 4);
HOST_FIELD_AT(PSPixelMap, colBytes, 28, 4);
HOST_FIELD_AT(PSPixelMap, planeBytes, 32, 4);
HOST_FIELD_AT(PSPixelMap, baseAddr, 36, 4);
HOST_FIELD_AT(PSPixelMap, mat, 40, 4);
HOST_FIELD_AT(PSPixelMap, masks, 44, 4);
HOST_FIELD_AT(PSPixelMap, maskPhaseRow, 48, 4);
HOST_FIELD_AT(PSPixelMap, maskPhaseCol, 52, 4);
HOST_FIELD_AT(PSPixelMap, pixelOverlays, 56, 4);
HOST_FIELD_AT(PSPixelMap, colorManagementOptions, 60, 4);
static_assert(sizeof(PSPixelMap) == 64);

HOST_FIELD_AT(SPBasicSuite, AcquireSuite, 0, 4);
HOST_FIELD_AT(SPBasicSuite, ReleaseSuite, 4, 4);
HOST_FIELD_AT(SPBasicSuite, IsEqual, 8, 4);
HOST_FIELD_AT(SPBasicSuite, AllocateBlock, 12, 4);
HOST_FIELD_AT(SPBasicSuite, FreeBlock, 16, 4);
HOST_FIELD_AT(SPBasicSuite, ReallocateBlock, 20, 4);
HOST_FIELD_AT(SPBasicSuite, Undefined, 24, 4);
static_assert(sizeof(SPBasicSuite) == 28);

HOST_FIELD_AT(PSChannelPortsSuite3, CountLevels, 0, 4);
HOST_FIELD_AT(PSChannelPortsSuite3, GetDepth, 4, 4);
HOST_FIELD_AT(PSChannelPortsSuite3, GetDataBounds, 8, 4);
HOST_FIELD_AT(PSChannelPortsSuite3, GetWriteLimit, 12, 4);
HOST_FIELD_AT(PSChannelPortsSuite3, GetTilingGrid, 16, 4);
// The slots that are never called are pinned too: losing one would move ReadPixelsFromLevel away
// from 36 and every later slot with it.
HOST_FIELD_AT(PSChannelPortsSuite3, GetSupportRect, 20, 4);
HOST_FIELD_AT(PSChannelPortsSuite3, GetDependentRect, 24, 4);
HOST_FIELD_AT(PSChannelPortsSuite3, CanRead, 28, 4);
HOST_FIELD_AT(PSChannelPortsSuite3, CanWrite, 32, 4);
HOST_FIELD_AT(PSChannelPortsSuite3, ReadPixelsFromLevel, 36, 4);
HOST_FIELD_AT(PSChannelPortsSuite3, WritePixelsToBaseLevel, 40, 4);
HOST_FIELD_AT(PSChannelPortsSuite3, ReadScaledPixels, 44, 4);
HOST_FIELD_AT(PSChannelPortsSuite3, FindSourceForScaledRead, 48, 4);
HOST_FIELD_AT(PSChannelPortsSuite3, New, 52, 4);
HOST_FIELD_AT(PSChannelPortsSuite3, Dispose, 56, 4);
// Fifteen pointers of 4 bytes.
static_assert(sizeof(PSChannelPortsSuite3) == 60);

HOST_FIELD_AT(PSColorSpaceSuite1, Make, 0, 4);
HOST_FIELD_AT(PSColorSpaceSuite1, Delete, 4, 4);
HOST_FIELD_AT(PSColorSpaceSuite1, StuffComponents, 8, 4);
HOST_FIELD_AT(PSColorSpaceSuite1, ExtractComponents, 12, 4);
HOST_FIELD_AT(PSColorSpaceSuite1, StuffXYZ, 16, 4);
HOST_FIELD_AT(PSColorSpaceSuite1, ExtractXYZ, 20, 4);
HOST_FIELD_AT(PSColorSpaceSuite1, Convert8, 24, 4);
HOST_FIELD_AT(PSColorSpaceSuite1, Convert16, 28, 4);
HOST_FIELD_AT(PSColorSpaceSuite1, GetNativeSpace, 32, 4);
HOST_FIELD_AT(PSColorSpaceSuite1, IsBookColor, 36, 4);
HOST_FIELD_AT(PSColorSpaceSuite1, ExtractColorName, 40, 4);
HOST_FIELD_AT(PSColorSpaceSuite1, PickColor, 44, 4);
HOST_FIELD_AT(PSColorSpaceSuite1, Convert8to16, 48, 4);
HOST_FIELD_AT(PSColorSpaceSuite1, Convert16to8, 52, 4);
// Fourteen pointers of 4 bytes.
static_assert(sizeof(PSColorSpaceSuite1) == 56);

HOST_FIELD_AT(PISelectionParams, serialNumber, 0, 4);
HOST_FIELD_AT(PISelectionParams, abortProc, 4, 4);
HOST_FIELD_AT(PISelectionParams, progressProc, 8, 4);
HOST_FIELD_AT(PISelectionParams, hostSig, 12, 4);
HOST_FIELD_AT(PISelectionParams, hostProc, 16, 4);
HOST_FIELD_AT(PISelectionParams, bufferProcs, 20, 4);
HOST_FIELD_AT(PISelectionParams, resourceProcs, 24, 4);
HOST_FIELD_AT(PISelectionParams, processEvent, 28, 4);
HOST_FIELD_AT(PISelectionParams, displayPixels, 32, 4);
HOST_FIELD_AT(PISelectionParams, handleProcs, 36, 4);
HOST_FIELD_AT(PISelectionParams, colorServices, 40, 4);
HOST_FIELD_AT(PISelectionParams, imageServicesProcs, 44, 4);
HOST_FIELD_AT(PISelectionParams, propertyProcs, 48, 4);
HOST_FIELD_AT(PISelectionParams, channelPortProcs, 52, 4);
HOST_FIELD_AT(PISelectionParams, descriptorParameters, 56, 4);
HOST_FIELD_AT(PISelectionParams, errorString, 60, 4);
HOST_FIELD_AT(PISelectionParams, monitor, 64, 40);
HOST_FIELD_AT(PISelectionParams, platformData, 104, 4);
HOST_FIELD_AT(PISelectionParams, reserved, 108, 4);
HOST_FIELD_AT(PISelectionParams, documentInfo, 112, 4);
HOST_FIELD_AT(PISelectionParams, newSelection, 116, 4);
HOST_FIELD_AT(PISelectionParams, newPath, 120, 4);
HOST_FIELD_AT(PISelectionParams, treatment, 124, 4);
HOST_FIELD_AT(PISelectionParams, supportedTreatments, 128, 4);
HOST_FIELD_AT(PISelectionParams, sSPBasic, 132, 4);
HOST_FIELD_AT(PISelectionParams, plugInRef, 136, 4);
HOST_FIELD_AT(PISelectionParams, reservedBlock, 140, 248);
static_assert(sizeof(PISelectionParams) == 388);

// The filter record's fields that both sides use.
static_assert(offsetof(FilterRecord, hostSig) == 120);
// Checking chosen fields still covers those before them: a changed size earlier in the record
// normally moves every offset after it, unless padding absorbs the change.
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
// The last declared field. No size is asserted for this record, so what is checked is where depth
// begins.
static_assert(offsetof(FilterRecord, depth) == 380);
#undef HOST_FIELD_AT
#endif
// The plug-in entry as the host calls it.
using PlugInEntryProc = void(HOSTAPI*)(int16_t selector, void* parameterBlock, intptr_t* data,
                                       int16_t* result);

}  // namespace host
