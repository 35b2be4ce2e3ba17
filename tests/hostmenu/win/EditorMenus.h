// Menus the way an editor builds them, from a small description: plain
// items, submenus, grayed items, and owner-drawn items whose text is reached
// only through the editor's item description (a block with a pointer to a
// text record at byte 36 or 40; the record a byte length and a UTF-16 text).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TMenuSpec {
  std::string text;
  UINT id = 0;
  std::vector<TMenuSpec> items;
  bool popup = false;  // a submenu (of these items)
  bool grayed = false;
  uintptr_t ownerData = 0;  // owner-drawn with this item data when not 0
};

inline TMenuSpec Item(std::string text, UINT id) { return TMenuSpec{std::move(text), id, {}}; }
inline TMenuSpec Sub(std::string text, std::vector<TMenuSpec> items) {
  TMenuSpec s{std::move(text), 0, std::move(items)};
  s.popup = true;
  return s;
}
inline TMenuSpec Grayed(TMenuSpec s) {
  s.grayed = true;
  return s;
}
// An owner-drawn item with the item data.
inline TMenuSpec Drawn(UINT id, uintptr_t data) {
  TMenuSpec s;
  s.id = id;
  s.ownerData = data;
  return s;
}

// Owns the blocks, records and texts that owner-drawn items point to, and
// pages of memory with special protections; frees them all at the end.
class TItemDataStore {
 public:
  TItemDataStore() = default;
  TItemDataStore(const TItemDataStore&) = delete;
  TItemDataStore& operator=(const TItemDataStore&) = delete;
  ~TItemDataStore() {
    for (void* p : fPages) VirtualFree(p, 0, MEM_RELEASE);
  }

  // 4-byte aligned words that live as long as the store.
  uint32_t* Words(size_t count) {
    fWords.push_back(std::make_unique<uint32_t[]>(count));
    std::memset(fWords.back().get(), 0, count * 4);
    return fWords.back().get();
  }
  uintptr_t Text(const std::wstring& text) {
    uint32_t* words = Words(text.size() / 2 + 2);
    std::memcpy(words, text.data(), text.size() * sizeof(wchar_t));
    return reinterpret_cast<uintptr_t>(words);
  }
  // A text record: the byte length and the text pointer.
  uintptr_t Record(uint32_t byteLength, uintptr_t text) {
    uint32_t* r = Words(2);
    r[0] = byteLength;
    r[1] = uint32_t(text);
    return reinterpret_cast<uintptr_t>(r);
  }
  uintptr_t Record(const std::wstring& text) {
    return Record(uint32_t(text.size() * 2), Text(text));
  }
  // An item description block with the two record pointers.
  uintptr_t Block(uintptr_t at36, uintptr_t at40) {
    uint32_t* b = Words(12);
    b[9] = uint32_t(at36);
    b[10] = uint32_t(at40);
    return reinterpret_cast<uintptr_t>(b);
  }
  // The usual case: the text through the pointer at byte 36.
  uintptr_t Described(const std::string& text) {
    const uintptr_t block = Block(Record(Wide(text)), 0);
    fDrawnTexts[block] = Wide(text);
    return block;
  }
  // A committed page holding the bytes, then given the protection.
  uintptr_t Page(const void* bytes, size_t size, DWORD protection) {
    void* p = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!p) return 0;
    fPages.push_back(p);
    std::memcpy(p, bytes, size);
    DWORD old = 0;
    VirtualProtect(p, 4096, protection, &old);
    return reinterpret_cast<uintptr_t>(p);
  }
  // What an owner-drawn item shows on screen.
  std::wstring DrawnText(uintptr_t data) const {
    auto it = fDrawnTexts.find(data);
    return it == fDrawnTexts.end() ? L"?" : it->second;
  }
  static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

 private:
  std::vector<std::unique_ptr<uint32_t[]>> fWords;
  std::vector<void*> fPages;
  std::map<uintptr_t, std::wstring> fDrawnTexts;
};

// Fills the menu with the items of the description.
inline void FillMenu(HMENU menu, const std::vector<TMenuSpec>& items) {
  for (const TMenuSpec& s : items) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE;
    info.wID = s.id;
    info.fState = s.grayed ? MFS_GRAYED : MFS_ENABLED;
    std::string text = s.text;
    if (s.ownerData) {
      info.fType = MFT_OWNERDRAW;
      info.fMask |= MIIM_DATA;
      info.dwItemData = s.ownerData;
    } else {
      info.fType = MFT_STRING;
      info.fMask |= MIIM_STRING;
      info.dwTypeData = text.data();
    }
    if (s.popup || !s.items.empty()) {
      info.fMask |= MIIM_SUBMENU;
      info.hSubMenu = CreatePopupMenu();
      FillMenu(info.hSubMenu, s.items);
    }
    InsertMenuItemA(menu, UINT(GetMenuItemCount(menu)), TRUE, &info);
  }
}

inline HMENU BuildMenuBar(const std::vector<TMenuSpec>& tops) {
  HMENU bar = CreateMenu();
  FillMenu(bar, tops);
  return bar;
}
