// The framework's file object: one open operating-system file. Failures throw
// FFileException, the framework's own file exception (not a std::exception);
// FFile and the current-file wrappers decide what each failure becomes.
#pragma once

#include <cstdint>
#include <string>

struct FFileException {
  int32_t osError;  // operating-system error code of the failed operation
};

class FSystemFile {
 public:
  // Open flags, with the framework's own values (the open forms combine them).
  enum : uint32_t {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeBinary = 0x8000,
  };
  enum Origin { begin = 0, current = 1, end = 2 };

  FSystemFile() = default;
  ~FSystemFile();  // closes quietly when still open
  FSystemFile(const FSystemFile&) = delete;
  FSystemFile& operator=(const FSystemFile&) = delete;

  // Returns false and fills the exception record on failure.
  bool Open(const std::string& path, uint32_t flags, FFileException* error);
  uint32_t Read(void* buffer, uint32_t count);
  void Write(const void* buffer, uint32_t count);
  int64_t Seek(int64_t offset, Origin origin);
  int64_t GetPosition();
  void SetLength(int64_t length);
  int64_t GetLength();
  void Close();
  bool IsOpen() const { return fHandle != kNone; }
  // The operating system's handle (a descriptor natively), for what the
  // framework does not wrap.
  intptr_t SystemHandle() const { return fHandle; }

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t fHandle = kNone;
};
