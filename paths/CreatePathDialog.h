// The Make Work Path dialog: source, choke and tolerance, worked directly on
// the path settings object, so Cancel keeps what the user changed there
// (the caller does not save it).
#pragma once

#include <cstdint>
#include <string>

// Runs the dialog modally; true when it closed with OK.
bool RunCreatePathDialog();

// The preview picture for the current settings.
int32_t GetPreviewBitmapId();

// An edit's text as the value it stands for: digits read as a decimal number
// (text that is no number gives 0), clamped to low..high.
struct TEditValue {
  int32_t value;
  bool clamped;  // the text stood for another value: beep and show the clamped one
};
TEditValue ParseEditValue(const std::string& text, int32_t low, int32_t high);
