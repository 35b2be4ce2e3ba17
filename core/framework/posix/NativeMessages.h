// The native build's record of the message boxes it would have shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TNativeMessage {
  std::string text;
  int32_t kind;
};
std::vector<TNativeMessage>& NativeMessageLog();
