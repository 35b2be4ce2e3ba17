// Native stand-ins: message boxes go to a log that tests read, string rows
// come from the same list as the resource script, and the keyboard is a plain
// US layout.
#include "core/framework/Messages.h"
#include "core/framework/posix/NativeMessages.h"
#include "core/host/PlugIn.h"

#include <cctype>
#include <cstring>
#include <new>

namespace {
struct Row {
  int32_t id;
  const char* text;
};
// Each text as the resource script spells it (quotes doubled), read as the
// resource compiler reads it.
const Row kRows[] = {
#define TESSARY_STRING(id, text) {id, #text},
#include "resources/StringRows.inc"
#undef TESSARY_STRING
};
std::string ScriptText(const char* spelled) {
  std::string s(spelled);
  std::string out;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    char c = s[i];
    if (c == '"' && s[i + 1] == '"') {
      out += '"';
      ++i;
    } else if (c == '\\' && i + 2 < s.size()) {
      char e = s[++i];
      out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    } else {
      out += c;
    }
  }
  return out;
}
}  // namespace

std::vector<TNativeMessage>& NativeMessageLog() {
  static std::vector<TNativeMessage> log;
  return log;
}

namespace {
int32_t gFailingMessages = 0;
}  // namespace

void FailNativeMessages(int32_t count) { gFailingMessages = count; }

void ShowMessage(const std::string& text, int32_t kind) {
  TReserveReleased reserve;
  if (gFailingMessages > 0) {
    --gFailingMessages;
    throw std::bad_alloc();
  }
  NativeMessageLog().push_back({text, kind});
}

std::vector<Row>& AddedRows() {
  static std::vector<Row> rows;
  return rows;
}

void AddNativeStringRow(int32_t id, const char* spelled) { AddedRows().push_back({id, spelled}); }

std::string LoadResString(int32_t base, int32_t offset) {
  int32_t id = base + offset;
  for (const Row& r : kRows)
    if (r.id == id) return ScriptText(r.text).substr(0, 255);
  for (const Row& r : AddedRows())
    if (r.id == id) return ScriptText(r.text).substr(0, 255);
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
  if (virtualKey == ' ') return ' ';
  if (virtualKey == 0xBB) return shift ? '+' : '=';
  if (virtualKey >= '0' && virtualKey <= '9' && !shift) return char(virtualKey);
  return 0;
}
