// Natively there is no host window to take over.
#include "core/framework/HostWindowHold.h"

struct THostWindowHold::TState {};

THostWindowHold::THostWindowHold() = default;
THostWindowHold::~THostWindowHold() = default;

void GiveBackHostWindowNow() {}
