// The operating system's message text for an error code (empty when the system
// has none). The Windows side asks the system; the native build has a seam.
#pragma once

#include <cstdint>
#include <string>

std::string SystemErrorText(int32_t code);
