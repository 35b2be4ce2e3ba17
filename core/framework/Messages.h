// Message boxes, the reports built on them, and string resources.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

// Kinds of ShowMessage: 0 error, 1 warning, anything else information.
enum : int32_t { kMessageError = 0, kMessageWarning = 1, kMessageInformation = 2 };

// Shows a box with an OK button. The emergency reserve is freed around it so
// that an out-of-memory report can still be shown; a box that cannot be shown
// is answered with the exclamation sound, seven times.
void ShowMessage(const std::string& text, int32_t kind);
// ShowMessage with the text of string row id.
void ShowMessageText(int32_t id, int32_t kind);

// An allocation failure shows string 15003; anything else its what().
void ReportException(const std::exception& e, int32_t kind);
// String 15002 in an information box.
void ReportUnknownException();
// True for an allocation failure: by type, or by either library's text.
bool IsAllocationFailure(const std::exception& e);

// The string row base + offset, at most 255 characters; empty when missing.
std::string LoadResString(int32_t base, int32_t offset);

// The virtual key at scan code 0x29 on the current layout, or Esc (27).
int32_t GetTildeKey();
// The character the key gives under the modifiers (4 Shift, 8 Ctrl, 32 Alt,
// 2 right button, 128 Caps Lock); 0 when it gives none.
char KeyCharacter(int32_t virtualKey, uint32_t modifiers);
// A text with "~" replaced by the character of the tilde key.
std::string ReplaceTilde(const std::string& text);
