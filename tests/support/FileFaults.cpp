/*
 * Closes the descriptor directly, while the file object still holds its number.
 */
#include "tests/support/FileFaults.h"

#if !defined(_WIN32)
#include <unistd.h>

void CloseSystemHandleUnderneath(intptr_t handle) { ::close(int(handle)); }
#endif
