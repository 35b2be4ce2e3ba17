/*
 * Wraps a system file handle kept as an integer. Open reports failure by its result and an
 * optional error record, while the operations on an open file throw FFileException with the
 * system's error code. Read, Write and Seek share the one file pointer, which SetLength also
 * moves.
 */
#include "core/framework/SystemFile.h"

#include <windows.h>

namespace {
HANDLE H(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
[[noreturn]] void Fail() { throw FFileException{int32_t(GetLastError())}; }
}  // namespace

FSystemFile::~FSystemFile() {
  // Unlike Close, this ignores a failure, as a destructor must not throw.
  if (IsOpen()) CloseHandle(H(fHandle));
}

bool FSystemFile::Open(const std::string& path, uint32_t flags, FFileException* error) {
  DWORD access = (flags & 3) == modeRead ? GENERIC_READ
                 : (flags & 3) == modeWrite ? GENERIC_WRITE
                                            : GENERIC_READ | GENERIC_WRITE;
  DWORD disposition = OPEN_EXISTING;
  // modeCreate alone empties an existing file; with modeNoTruncate its content is kept. Without
  // modeCreate the file must exist.
  if (flags & modeCreate) disposition = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  // No sharing: two host instances must not write the preferences file at once.
  HANDLE h = CreateFileA(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) error->osError = int32_t(GetLastError());
    return false;
  }
  fHandle = reinterpret_cast<intptr_t>(h);
  return true;
}

uint32_t FSystemFile::Read(void* buffer, uint32_t count) {
  DWORD got = 0;
  if (!ReadFile(H(fHandle), buffer, count, &got, nullptr)) Fail();
  return got;
}

void FSystemFile::Write(const void* buffer, uint32_t count) {
  DWORD put = 0;
  if (!WriteFile(H(fHandle), buffer, count, &put, nullptr)) Fail();
  if (put != count) throw FFileException{ERROR_DISK_FULL};
}

int64_t FSystemFile::Seek(int64_t offset, Origin origin) {
  LARGE_INTEGER to, now;
  to.QuadPart = offset;
  DWORD method = origin == begin ? FILE_BEGIN : origin == current ? FILE_CURRENT : FILE_END;
  if (!SetFilePointerEx(H(fHandle), to, &now, method)) Fail();
  return now.QuadPart;
}

int64_t FSystemFile::GetPosition() { return Seek(0, current); }

void FSystemFile::SetLength(int64_t length) {
  int64_t at = GetPosition();
  Seek(length, begin);
  if (!SetEndOfFile(H(fHandle))) Fail();
  // The old position returns only if it lies before the new end. From 100, cutting to 40 leaves
  // the pointer at 40.
  if (at < length) Seek(at, begin);
}

int64_t FSystemFile::GetLength() {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(H(fHandle), &size)) Fail();
  return size.QuadPart;
}

void FSystemFile::Close() {
  if (!IsOpen()) return;
  HANDLE h = H(fHandle);
  // Forgotten before closing, so that the destructor does not close the handle again after a
  // failure.
  fHandle = kNone;
  if (!CloseHandle(h)) Fail();
}
