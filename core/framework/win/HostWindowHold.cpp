/*
 * Keeps a THostWindowTakeOver alive exactly as long as the hold object, inside a privately defined
 * state.
 */
#include "core/framework/HostWindowHold.h"

#include "core/framework/win/HostWindow.h"

struct THostWindowHold::TState {
  THostWindowTakeOver takeOver;
};

THostWindowHold::THostWindowHold() : fState(std::make_unique<TState>()) {}
THostWindowHold::~THostWindowHold() = default;

void GiveBackHostWindowNow() { GiveBackHeldHostWindow(); }
