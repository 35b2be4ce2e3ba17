/*
 * Turns an edit's text into a clamped number and picks the preview picture from the stored choke
 * and tolerance.
 */
#include "paths/CreatePathDialog.h"

#include "paths/PathPreference.h"
#include "paths/PathSettings.h"

int32_t GetPreviewBitmapId() {
  return PreviewBitmapId(PathPreference().choke, PathPreference().tolerance);
}

TEditValue ParseEditValue(const std::string& text, int32_t low, int32_t high) {
  int64_t value = 0;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digits = true;
    // Digits stop counting once value reaches 1000000000, so it peaks at 9999999999 and cannot
    // overflow 64 bits.
    if (value < 1000000000) value = value * 10 + (text[i] - '0');
  }
  if (!digits) value = 0;
  if (negative) value = -value;
  const int64_t clamped = value < low ? low : value > high ? high : value;
  return {int32_t(clamped), clamped != value};
}
