// Tablet pressure: the tablet interface's records as this program declares
// them, a tool's view of one tablet context, and the scaling of a packet's
// pressure to 0..100. The tablet itself is reached through a small service
// (the bound tablet library in the Windows build, none natively), so the
// arithmetic is tested in both builds with a fake.
#pragma once

#include <cstdint>

// Information categories and indices of the tablet interface.
enum : uint32_t {
  kTabletDefaultContext = 3,   // default digitizing context
  kTabletDevices = 100,        // + device number
  kTabletCursors = 200,        // + cursor number
  kDeviceNormalPressure = 15,  // axis record of the normal-pressure axis
  kCursorButtonMap = 7,        // 32 bytes: logical button of each physical one
  kCursorPressButton = 9,      // 1 byte: the physical normal-pressure button
  kCursorPressMarks = 10,      // release mark, press mark
};

// Context options and the packet layout every context of ours asks for.
enum : uint32_t {
  kContextSystemCursor = 1,
  kContextMessages = 4,
  // Cursor, buttons, x, y and normal pressure, in that order.
  kTabletPacketData = 0x20 | 0x40 | 0x80 | 0x100 | 0x400,
  kTabletPacketMode = 0,  // every field absolute
  kTabletQueueSize = 32,
  kNoPressButton = 255,
};

// The 172-byte ANSI context record of the tablet interface. Coordinates and
// the sensitivity fields (16.16 fixed point) are kept as the interface gives
// them.
struct TTabletContextRecord {
  char name[40];
  uint32_t options, status, locks, messageBase, device, packetRate;
  uint32_t packetData, packetMode, moveMask;
  uint32_t buttonDownMask, buttonUpMask;
  int32_t inOriginX, inOriginY, inOriginZ, inExtentX, inExtentY, inExtentZ;
  int32_t outOriginX, outOriginY, outOriginZ, outExtentX, outExtentY, outExtentZ;
  uint32_t sensitivityX, sensitivityY, sensitivityZ;
  int32_t systemMode;
  int32_t systemOriginX, systemOriginY, systemExtentX, systemExtentY;
  uint32_t systemSensitivityX, systemSensitivityY;
};
static_assert(sizeof(TTabletContextRecord) == 172);

// One axis of a device.
struct TTabletAxis {
  int32_t minimum, maximum;
  uint32_t units;
  uint32_t resolution;  // 16.16 fixed point
};
static_assert(sizeof(TTabletAxis) == 16);

// One packet as our contexts deliver it (the packet layout above).
struct TTabletPacket {
  uint32_t cursor;
  uint32_t buttons;  // bit n: button n held
  int32_t x, y;
  uint32_t normalPressure;
};
static_assert(sizeof(TTabletPacket) == 20);

using TabletContextHandle = void*;

// A tool's view of one tablet context and of the settings of the cursor that
// sent its latest packet.
struct TTabletContext {
  TabletContextHandle handle = nullptr;
  TTabletContextRecord context{};
  uint32_t cursor = 0;
  int32_t cursorRead = -1;  // -1: the first packet always reads its cursor
  uint8_t pressButton = kNoPressButton;
  int32_t markBase = 0;
  int32_t markRange = 0;
  int32_t pressureMinimum = 0;
  int32_t pressureRange = 0;
};

// What the pressure arithmetic asks of the tablet. Each call gives 0 when the
// tablet is not there.
class ITabletService {
 public:
  // The bytes written to out for this category and index.
  virtual uint32_t Info(uint32_t category, uint32_t index, void* out) = 0;
  // Fills record with the context's current settings.
  virtual int32_t Get(TabletContextHandle handle, TTabletContextRecord& record) = 0;
  virtual int32_t Close(TabletContextHandle handle) = 0;

 protected:
  ~ITabletService() = default;
};

// The bound tablet library (win/), or the native build's, which has no tablet
// (posix/).
ITabletService& SystemTablet();

// a * b / c with the product in 64 bits, rounded to the nearest integer with
// halves away from zero; -1 when c is 0 or the quotient does not fit in 32
// bits. The system's MulDiv, so that pressure is the same on every build.
int32_t MulDivRounded(int32_t a, int32_t b, int32_t c);

// A record for the default digitizing context, not opened: it only scales
// pressure. Its context stays zero when there is no tablet.
TTabletContext InitTabletContext(ITabletService& tablet = SystemTablet());

// Reads the press button, marks and pressure axis of the record's cursor.
void UpdateTabletCursorInfo(TTabletContext& record, ITabletService& tablet = SystemTablet());

// The packet's pressure on a scale of 0 to 100, not clamped: below the base it
// is negative, above the axis maximum more than 100; -1 when the range is 0.
// Reads the cursor's settings when the packet comes from another cursor than
// the one last read.
int32_t GetTabletPressure(TTabletContext& record, const TTabletPacket& packet,
                          ITabletService& tablet = SystemTablet());

// Closes the record's context when it holds one.
void CloseTabletContext(TTabletContext& record, ITabletService& tablet = SystemTablet());
