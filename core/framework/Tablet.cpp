#include "core/framework/Tablet.h"

int32_t MulDivRounded(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t product = int64_t(a) * b;
  // Half the divisor, truncated, pushes the quotient away from zero before
  // the division truncates: nearest, halves away from zero.
  const int64_t half = (c < 0 ? -int64_t(c) : int64_t(c)) / 2;
  const int64_t q = (product + (product < 0 ? -half : half)) / c;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return int32_t(q);
}

namespace {
// Differences of device values in 32-bit two's complement, as the device's
// unsigned readings and signed marks meet.
int32_t Difference(uint32_t a, uint32_t b) { return int32_t(a - b); }
}  // namespace

TTabletContext InitTabletContext(ITabletService& tablet) {
  TTabletContext record;
  tablet.Info(kTabletDefaultContext, 0, &record.context);
  record.context.options = kContextMessages;
  record.context.packetData = kTabletPacketData;
  record.context.packetMode = kTabletPacketMode;
  return record;
}

void UpdateTabletCursorInfo(TTabletContext& record, ITabletService& tablet) {
  const uint32_t cursorCategory = kTabletCursors + record.cursor;
  uint8_t pressButton = kNoPressButton;
  tablet.Info(cursorCategory, kCursorPressButton, &pressButton);
  uint8_t map[32] = {};
  const uint32_t mapped = tablet.Info(cursorCategory, kCursorButtonMap, map);
  if (pressButton < mapped && pressButton < sizeof map) pressButton = map[pressButton];
  record.pressButton = pressButton;

  if (record.handle) tablet.Get(record.handle, record.context);

  // A device without a pressure axis writes nothing: both ranges are then 0,
  // so pressure is -1 rather than scaled by stack garbage or a lone mark.
  TTabletAxis axis{};
  const bool hasAxis =
      tablet.Info(kTabletDevices + record.context.device, kDeviceNormalPressure, &axis) != 0;
  record.pressureMinimum = axis.minimum;
  record.pressureRange = Difference(uint32_t(axis.maximum), uint32_t(axis.minimum));

  uint32_t marks[2] = {0, 0};  // release mark, press mark
  tablet.Info(cursorCategory, kCursorPressMarks, marks);
  record.markBase = int32_t(marks[1]);
  record.markRange = hasAxis ? Difference(uint32_t(axis.maximum), marks[1]) : 0;
}

int32_t GetTabletPressure(TTabletContext& record, const TTabletPacket& packet,
                          ITabletService& tablet) {
  record.cursor = packet.cursor;
  if (int32_t(packet.cursor) != record.cursorRead) {
    UpdateTabletCursorInfo(record, tablet);
    record.cursorRead = int32_t(packet.cursor);
  }
  // Button numbers beyond the 32 bits of the packet (255 above all) are never held.
  const bool pressed = record.pressButton < 32 && (packet.buttons >> record.pressButton & 1u);
  if (pressed)
    return MulDivRounded(Difference(packet.normalPressure, uint32_t(record.markBase)), 100,
                         record.markRange);
  return MulDivRounded(Difference(packet.normalPressure, uint32_t(record.pressureMinimum)), 100,
                       record.pressureRange);
}

void CloseTabletContext(TTabletContext& record, ITabletService& tablet) {
  if (!record.handle) return;
  tablet.Close(record.handle);
  record.handle = nullptr;
}
