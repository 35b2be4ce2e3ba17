// Native stand-ins: message boxes go to a log that tests read, string rows
// come from the same list as the resource script, and the keyboard is a plain
// US layout.
#include "core/framework/Messages.h"
#include "core/framework/posix/NativeMessages.h"
#include "core/host/PlugIn.h"

#include <cctype>
#include <cstring>

namespace {
struct Row {
  int32_t id;
  const char* text;
};
const Row kRows[] = {
#define TESSARY_STRING(id, text) {id, text},
#include "resources/StringRows.inc"
#undef TESSARY_STRING
};
}  // namespace

std::vector<TNativeMessage>& NativeMessageLog() {
  static std::vector<TNativeMessage> log;
  return log;
}

void ShowMessage(const std::string& text, int32_t kind) {
  TReserveReleased reserve;
  NativeMessageLog().push_back({text, kind});
}

std::string LoadResString(int32_t base, int32_t offset) {
  int32_t id = base + offset;
  for (const Row& r : kRows)
    if (r.id == id) return std::string(r.text).substr(0, 255);
  return std::string();
}

int32_t GetTildeKey() { return 0xC0; }  // VK_OEM_3 on a US layout

char KeyCharacter(int32_t virtualKey, uint32_t modifiers) {
  bool shift = (modifiers & 4) != 0;
  bool caps = (modifiers & 128) != 0;
  if (virtualKey >= 'A' && virtualKey <= 'Z') {
    bool upper = shift != caps;
    return char(upper ? virtualKey : std::tolower(virtualKey));
  }
  if (virtualKey == 0xC0) return shift ? '~' : '`';
  if (virtualKey >= '0' && virtualKey <= '9' && !shift) return char(virtualKey);
  return 0;
}
