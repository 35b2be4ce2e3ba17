/*
 * Treats a path as plain text, split at its last slash of either kind, and asks the file system
 * through error codes, so a folder that cannot be made comes back as false with a reason.
 */
#include "minihost/OutputPaths.h"

#include <filesystem>
#include <system_error>

namespace minihost {

std::string DocumentNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool PrepareOutputFolder(const std::string& folder, std::string& error) {
  if (folder.empty()) return true;
  std::error_code ec;
  const std::filesystem::path p(folder);
  if (std::filesystem::is_directory(p, ec)) return true;
  ec.clear();
  std::filesystem::create_directories(p, ec);
  if (ec || !std::filesystem::is_directory(p, ec)) {
    error = "cannot create " + folder;
    return false;
  }
  return true;
}

bool PrepareFolderOf(const std::string& file, std::string& error) {
  const size_t slash = file.find_last_of("/\\");
  // No slash means the current folder and a slash at 0 the root, neither of which needs making.
  if (slash == std::string::npos || slash == 0) return true;
  return PrepareOutputFolder(file.substr(0, slash), error);
}

}  // namespace minihost
