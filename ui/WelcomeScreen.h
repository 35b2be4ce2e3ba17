// The welcome screen: the maker's welcome-dialog library beside the module,
// loaded only for the call and freed on every way out. It is handed the
// title, the show-at-start choice and the local welcome page, and gives back
// the choice the user made.
#pragma once

#include <windows.h>

#include <cstdint>

// The library from the module's own folder, or null. Always by its full
// path: a bare name would follow the search order and could run another
// copy inside the host.
HMODULE LoadWelcomeLibrary();
// The welcome page beside the module into the buffer: 0, or -1 when the
// module's path or the page row is missing (the buffer then empty).
int32_t GetWelcomePagePath(char (&buffer)[260]);
// The library call on the flag. True unless the library answered; when it
// answered, the flag and the result are its answer. Without the library,
// its entry, the page or the title the flag stays and nothing is shown.
bool CallWelcomeDialog(uint8_t& flag);
// The dialog on the show-at-start flag, which takes the answer; the new
// flag's state.
bool RunWelcomeDialog();
