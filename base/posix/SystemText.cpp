// Native stand-in: the few Windows error texts the portable tests look at.
#include "base/SystemText.h"

std::string SystemErrorText(int32_t code) {
  switch (code) {
    case 2: return "The system cannot find the file specified.\r\n";
    case 3: return "The system cannot find the path specified.\r\n";
    case 5: return "Access is denied.\r\n";
    case 8: return "Not enough memory resources are available to process this command.\r\n";
    case 87: return "The parameter is incorrect.\r\n";
    case 1223: return "The operation was canceled by the user.\r\n";
    default: return std::string();
  }
}
