// Replacing a file by another in one step, so that a reader (or the next run,
// after a failure half-way through a save) finds either the old content whole
// or the new content whole, never the new head before the old tail.
#pragma once

#include "core/framework/SystemFile.h"

#include <string>

// Moves `replacement` onto `target` (which need not exist). A failure is
// FFileException, and both files are then as they were.
void ReplaceSystemFile(const std::string& target, const std::string& replacement);
// Removes a file; a failure is left alone (there is nothing to report it to).
void RemoveSystemFile(const std::string& path) noexcept;
