#include "hostmenu/MenuItemText.h"

#include "hostmenu/ReadableMemory.h"

#include <cstring>

namespace hostmenu {

namespace {
// The editor's item description: a block with a pointer to its text record
// at byte 36, or at byte 40 when that one is unusable. The record is a byte
// length and a pointer to UTF-16 text.
constexpr size_t kFirstRecordOffset = 36;
constexpr size_t kSecondRecordOffset = 40;
constexpr size_t kRecordSize = 8;
constexpr uint32_t kLongestText = 254;  // bytes

bool IsAligned(uintptr_t p) { return p % 4 == 0; }

uint32_t ReadWord(uintptr_t at) {
  uint32_t value;
  std::memcpy(&value, reinterpret_cast<const void*>(at), sizeof value);
  return value;
}

// The record pointer at the offset of the block, or 0 when it cannot be used.
uintptr_t RecordAt(uintptr_t block, size_t offset) {
  if (!IsReadableMemory(reinterpret_cast<const void*>(block), offset + 4)) return 0;
  const uintptr_t record = ReadWord(block + offset);
  if (!record || !IsAligned(record)) return 0;
  if (!IsReadableMemory(reinterpret_cast<const void*>(record), kRecordSize)) return 0;
  return record;
}
}  // namespace

void ReadOwnerDrawnText(uintptr_t itemData, char* buffer) {
  buffer[0] = '\0';
  if (!itemData || !IsAligned(itemData)) return;
  uintptr_t record = RecordAt(itemData, kFirstRecordOffset);
  if (!record) record = RecordAt(itemData, kSecondRecordOffset);
  if (!record) return;
  const uint32_t length = ReadWord(record);
  const uintptr_t text = ReadWord(record + 4);
  if (length % 2 != 0 || length > kLongestText || !text || !IsAligned(text)) return;
  if (!IsReadableMemory(reinterpret_cast<const void*>(text), length)) return;
  if (length == 0) return;
  const int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text), int(length / 2),
                                    buffer, int(kMenuTextSize - 1), nullptr, nullptr);
  buffer[n > 0 ? n : 0] = '\0';
}

void GetMenuItemText(HMENU menu, int position, char* buffer) {
  buffer[0] = '\0';
  if (!menu || position < 1) return;
  const UINT at = UINT(position - 1);
  if (GetMenuStringA(menu, at, buffer, int(kMenuTextSize), MF_BYPOSITION) > 0) return;
  buffer[0] = '\0';
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_DATA;
  if (!GetMenuItemInfoA(menu, at, TRUE, &info)) return;
  if (!(info.fType & MFT_OWNERDRAW) || (info.fType & (MFT_SEPARATOR | MFT_BITMAP))) return;
  ReadOwnerDrawnText(info.dwItemData, buffer);
}

bool IsMenuItemEnabled(HMENU menu, int position) {
  if (!menu || position < 1) return false;
  const UINT state = GetMenuState(menu, UINT(position - 1), MF_BYPOSITION);
  if (state == UINT(-1)) return false;
  return (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

}  // namespace hostmenu
