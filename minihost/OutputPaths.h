// Where a run's results go, decided before the run starts: a host names its
// document by the file's name, and the folders the results are written to
// exist (made when missing) before the first screenshot, so a run never ends
// half-way for want of a folder.
#pragma once

#include <string>

namespace minihost {

// The part of a path after its last slash or backslash.
std::string DocumentNameOf(const std::string& path);
// Makes the folder (and the folders above it) when missing; false with
// "cannot create <folder>" when it cannot, or when a file stands there.
bool PrepareOutputFolder(const std::string& folder, std::string& error);
// The same for the folder a result file is written into; a bare file name
// needs none.
bool PrepareFolderOf(const std::string& file, std::string& error);

}  // namespace minihost
