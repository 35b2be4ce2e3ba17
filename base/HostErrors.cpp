/*
 * Turns integer result codes into typed exceptions. Host codes go through a table to system error
 * codes, from which XOSError::what() finds its text; suite codes are kept as they come and get
 * fixed English texts.
 */
#include "base/HostErrors.h"

const THostErrorMapping HostErrorTable[12] = {
    {-128, 1223}, {-19, 30},  {-20, 29},  {-23, 110},  {-34, 39},   {-36, 1117},
    {-43, 2},     {-46, 108}, {-45, 6009}, {-50, 87},  {-108, 8},   {-109, 6},
};

namespace {
int32_t MapHostCode(int16_t hostCode) {
  for (const THostErrorMapping& m : HostErrorTable)
    if (m.hostCode == hostCode) return m.osCode;
  // An unlisted code is only widened: -43 becomes 2, but -1 stays -1.
  return hostCode;
}
}  // namespace

XPlugInError::XPlugInError(int16_t hostCode) : XOSError(MapHostCode(hostCode)) {}

void CheckHostResult(int16_t code) {
  if (code == 0) return;
  // Cancelling and lack of memory are tested before the table is searched, so callers can catch
  // them by type.
  if (code == -128) throw XCancel();
  if (code == -108) throw std::bad_alloc();
  throw XPlugInError(code);
}

namespace suites {

const char* generic_exception::what() const noexcept {
  switch (Code()) {
    case '!IMP': return "Suite is unimplemented";
    case 'BkRg': return "Block size out of range";
    case 'Parm': return "Bad parameter";
    case 'fbar': return "Logic error";
    case 'intr': return "Operation interrupted";
    case 'stop': return "User canceled";
    default: return "Unknown suite error";
  }
}

user_canceled::user_canceled() : generic_exception('stop') {}

}  // namespace suites

void CheckSuiteError(int32_t error) {
  if (error == 0) return;
  if (error == -148) throw suites::bad_alloc();
  // Both spellings end as 'stop', the code that user_canceled's constructor sets.
  if (error == 'STOP' || error == 'stop') throw suites::user_canceled();
  throw suites::generic_exception(error);
}
