/*
 * Publishes the application object through TheApplication while it lives and keeps failing idle
 * work from breaking the message loop. The class statics lie outside the object, so building
 * another one only counts up sConstructions.
 */
#include "core/framework/Application.h"

#include "core/framework/Messages.h"
#include "core/framework/MessageRouting.h"

#include <exception>

FApplication* TheApplication = nullptr;

FApplication::FApplication() { TheApplication = this; }

FApplication::~FApplication() {
  // An object that is no longer the registered one must not clear its successor's pointer.
  if (TheApplication == this) TheApplication = nullptr;
}

bool FApplication::InitInstance() { return true; }

bool FApplication::OnIdle(int32_t count) {
  // The framework keeps no idle housekeeping of its own: idle work is Idle().
  try {
    return Idle();
  } catch (const std::exception& e) {
    // Reporting may throw as well, and that second failure is dropped.
    try {
      ReportException(e, kMessageWarning);
    } catch (...) {
    }
  } catch (...) {
    try {
      ShowMessage("Unknown exception caught in FApplication::OnIdle()!", kMessageWarning);
    } catch (...) {
    }
  }
  return false;
}

int32_t TTessaryApplication::sConstructions = 0;
int32_t TTessaryApplication::sRememberedOpacity = 0;
int32_t TTessaryApplication::sRememberedViewMode = 0;
uint8_t TTessaryApplication::sTabletPressureEnabled = 0;

TTessaryApplication::TTessaryApplication() { ++sConstructions; }

bool TTessaryApplication::HandleApplicationCommand(uint32_t id) { return id == kHelpCommand; }
