#include "core/framework/FileReplace.h"

#include <windows.h>

void ReplaceSystemFile(const std::string& target, const std::string& replacement) {
  // Write-through: the move is on disk when the call returns, not only the
  // directory entry in the cache.
  if (!MoveFileExA(replacement.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw FFileException{int32_t(GetLastError())};
}

void RemoveSystemFile(const std::string& path) noexcept { DeleteFileA(path.c_str()); }
