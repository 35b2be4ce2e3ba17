// The native build has no window system and so no message loop: the loop's
// operations refuse rather than pretend that messages were handled.
#include "core/framework/Application.h"

#include <stdexcept>

void FApplication::Quit(int32_t code) { fQuitCode = code; }

int32_t FApplication::Run() { throw std::logic_error("no message loop in the native build"); }

bool FApplication::PumpMessage() { throw std::logic_error("no message loop in the native build"); }

bool FApplication::PreTranslateMessage(tagMSG&) { return false; }

bool FApplication::RouteAfterWindows(tagMSG&) { return false; }

void FApplication::CarryOut(const TRouting&, int32_t, int32_t) {}

bool TTessaryApplication::PreTranslateMessage(tagMSG& message) {
  return FApplication::PreTranslateMessage(message);
}
