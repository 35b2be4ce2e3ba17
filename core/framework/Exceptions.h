// The module's exception classes. Everything thrown inside the module derives
// from std::exception and becomes a host result or a message box only at the
// boundary that calls into us.
#pragma once

#include <cstdint>
#include <exception>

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

// A rectangle or region that an operation cannot work with.
class XGeometryError : public std::exception {
 public:
  const char* what() const noexcept override { return "Geometry error"; }
};

// A lock that a tiled image cannot give (a cross-tile lock is open, or the
// rectangle is empty after clipping).
class XLock : public std::exception {
 public:
  const char* what() const noexcept override { return "Image lock error"; }
};

// A tile that has no buffer: it carries the tile's uniform value.
class XUnmapped : public std::exception {
 public:
  explicit XUnmapped(uint32_t value) : fValue(value) {}
  uint32_t Value() const { return fValue; }
  const char* what() const noexcept override { return "Unmapped tile"; }

 private:
  uint32_t fValue;
};

// A padded fetch that cannot pad the way it was asked to.
class XPadding : public std::exception {
 public:
  const char* what() const noexcept override { return "Padding error"; }
};
