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
// The next `count` boxes fail to show: ShowMessage throws std::bad_alloc, as
// a box that cannot be built would, and logs nothing.
void FailNativeMessages(int32_t count);
// Adds a row after the module's, spelled as the module's rows are (a test
// program's own rows).
void AddNativeStringRow(int32_t id, const char* spelled);
