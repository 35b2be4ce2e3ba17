// The menu host library's functions that a menu module looks up by name in
// the module "Quorvel Library", and the test entries of our stand-in for it.
// Every function uses the C calling convention on both sides: the caller
// removes the arguments.
#pragma once

#include <cstdint>

extern "C" {
// Registers a product by its four-character code; the cell is the product's.
using QuorvelICCRegister = int(__cdecl*)(uint32_t productCode, uint32_t* cell);
// A command id for a new menu entry.
using QuorvelGetUniqueMenuItemID = int(__cdecl*)();

// Stand-in only: what ICCRegister was called with.
struct TQuorvelRegistration {
  int32_t calls;
  uint32_t lastProductCode;
  uint32_t* lastCell;
};
using QuorvelStandInRegistration = void(__cdecl*)(TQuorvelRegistration* out);
// Stand-in only: the id the next GetUniqueMenuItemID gives (the ones after it
// count up), and how many ids were handed out.
using QuorvelStandInSetNextId = void(__cdecl*)(int32_t next);
using QuorvelStandInIdsGiven = int32_t(__cdecl*)();
}

// The stand-in's first id when a test sets none.
constexpr int32_t kQuorvelFirstId = 40001;
