// The module's exception classes. Everything thrown inside the module derives
// from std::exception and becomes a host result or a message box only at the
// boundary that calls into us.
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>

// An operating-system error code; what() is the system's text for it.
class XOSError : public std::exception {
 public:
  explicit XOSError(int32_t code) : fCode(code) {}
  XOSError(const XOSError&) = default;
  XOSError& operator=(const XOSError&) = default;
  int32_t Code() const { return fCode; }
  // Each call replaces the text that the previous one returned: the text lives
  // in one string shared by every XOSError of the module.
  const char* what() const noexcept override;

 private:
  int32_t fCode;
};

// A failed file operation, or a damaged record (-50 bad magic, -39 cut short).
class XFileError : public XOSError {
 public:
  explicit XFileError(int32_t code) : XOSError(code) {}
};

// The user cancelled: ERROR_CANCELLED.
class XCancel : public XOSError {
 public:
  static constexpr int32_t kCode = 1223;
  XCancel() : XOSError(kCode) {}
};

// A failed region call of the system, with its last-error code (0 when a
// region cannot be created at all); what() is the system's text for it.
class XGeometryError : public XOSError {
 public:
  explicit XGeometryError(int32_t code) : XOSError(code) {}
};

// A lock that a tiled image cannot give (a cross-tile lock is open, the
// rectangle is empty after clipping, or a bitmap lock spans tiles).
class XLock : public std::runtime_error {
 public:
  XLock() : std::runtime_error("Lock exception") {}
};

// A lock without allocation met a tile without storage. It carries the
// tile's uniform value, one sample per channel (8-bit samples widened), 0
// beyond the channel count; readers use it as the piece's pixels.
class XUnmapped : public XLock {
 public:
  XUnmapped(uint16_t v0, uint16_t v1, uint16_t v2, uint16_t v3) : fValues{v0, v1, v2, v3} {}
  const uint16_t* Values() const { return fValues; }
  uint16_t Value(int32_t channel) const { return fValues[channel]; }

 private:
  uint16_t fValues[4];
};

// A padded read that was told to refuse a rectangle reaching beyond the image.
class XPadding : public std::runtime_error {
 public:
  XPadding() : std::runtime_error("Padding exception") {}
};
