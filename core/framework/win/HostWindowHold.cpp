#include "core/host/HostWindowHold.h"

#include "core/host/win/HostWindow.h"

struct THostWindowHold::TState {
  THostWindowTakeOver takeOver;
};

THostWindowHold::THostWindowHold() : fState(std::make_unique<TState>()) {}
THostWindowHold::~THostWindowHold() = default;
