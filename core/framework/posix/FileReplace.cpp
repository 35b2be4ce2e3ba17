#include "core/framework/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

void ReplaceSystemFile(const std::string& target, const std::string& replacement) {
  // rename replaces the target in one step within a file system.
  if (std::rename(replacement.c_str(), target.c_str()) != 0)
    throw FFileException{errno == EACCES || errno == EPERM ? 5 : errno == ENOSPC ? 112 : 31};
}

void RemoveSystemFile(const std::string& path) noexcept { ::unlink(path.c_str()); }
