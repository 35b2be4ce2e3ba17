// One tablet packet as the work window hands it to the current tool.
#pragma once

#include <cstdint>

struct TTabletPacket {
  int32_t cursor;
  int32_t buttons;
  int32_t x;
  int32_t y;
  int32_t normalPressure;
};
