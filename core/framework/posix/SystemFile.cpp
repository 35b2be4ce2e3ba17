// Native file object on POSIX calls; errors are given as the Windows codes the
// rest of the program reports.
#include "core/framework/SystemFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int32_t WindowsCode(int e) {
  switch (e) {
    case ENOENT: return 2;    // file not found
    case ENOTDIR: return 3;   // path not found
    case EMFILE: return 4;    // too many open files
    case EACCES: case EPERM: case EISDIR: return 5;  // access denied
    case EBADF: return 6;     // invalid handle
    case ENOMEM: return 8;    // not enough memory
    case EROFS: return 19;    // write protected
    case ENOSPC: return 112;  // disk full
    case EINVAL: return 87;   // invalid parameter
    default: return 31;       // device not functioning
  }
}
// Reads errno, so it must come directly after the failed call, before another call can change it.
[[noreturn]] void Fail() { throw FFileException{WindowsCode(errno)}; }
}  // namespace

FSystemFile::~FSystemFile() {
  // Calls close directly rather than Close, which throws on failure; a destructor must not.
  if (IsOpen()) ::close(int(fHandle));
}

bool FSystemFile::Open(const std::string& path, uint32_t flags, FFileException* error) {
  int mode = (flags & 3) == modeRead ? O_RDONLY : (flags & 3) == modeWrite ? O_WRONLY : O_RDWR;
  // An existing file is emptied only with modeCreate and without modeNoTruncate.
  if (flags & modeCreate) mode |= O_CREAT | ((flags & modeNoTruncate) ? 0 : O_TRUNC);
  int fd = ::open(path.c_str(), mode, 0644);
  if (fd >= 0) {
    struct stat st;
    // POSIX opens a folder for reading without complaint, so one is turned away here and reported
    // as code 5.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      fd = -1;
      // Set after close, which may itself change errno.
      errno = EISDIR;
    }
  }
  if (fd < 0) {
    if (error) error->osError = WindowsCode(errno);
    return false;
  }
  fHandle = fd;
  return true;
}

uint32_t FSystemFile::Read(void* buffer, uint32_t count) {
  uint32_t total = 0;
  // read may give fewer bytes than asked, so it is repeated until count is reached or 0 marks the
  // end. With count 10 and reads of 6 and then 0, the result is 6.
  while (total < count) {
    ssize_t n = ::read(int(fHandle), static_cast<char*>(buffer) + total, count - total);
    if (n < 0) {
      // A signal interrupted the call before any byte came; nothing is lost by asking again.
      if (errno == EINTR) continue;
      Fail();
    }
    if (n == 0) break;
    total += uint32_t(n);
  }
  return total;
}

void FSystemFile::Write(const void* buffer, uint32_t count) {
  uint32_t total = 0;
  // A partial write goes on where it stopped: when 4 of 10 bytes are taken, the next call offers 6
  // from offset 4.
  while (total < count) {
    ssize_t n = ::write(int(fHandle), static_cast<const char*>(buffer) + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail();
    }
    total += uint32_t(n);
  }
}

int64_t FSystemFile::Seek(int64_t offset, Origin origin) {
  int whence = origin == begin ? SEEK_SET : origin == current ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(int(fHandle), off_t(offset), whence);
  if (r < 0) Fail();
  return int64_t(r);
}

int64_t FSystemFile::GetPosition() { return Seek(0, current); }

void FSystemFile::SetLength(int64_t length) {
  if (::ftruncate(int(fHandle), off_t(length)) != 0) Fail();
}

int64_t FSystemFile::GetLength() {
  struct stat st;
  if (::fstat(int(fHandle), &st) != 0) Fail();
  return int64_t(st.st_size);
}

void FSystemFile::Close() {
  if (!IsOpen()) return;
  int fd = int(fHandle);
  // Forgotten before the close, so that when Fail throws the object already counts as closed and
  // the destructor does not close the descriptor a second time.
  fHandle = kNone;
  if (::close(fd) != 0) Fail();
}
