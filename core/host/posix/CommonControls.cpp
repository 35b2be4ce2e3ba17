#include "core/host/PlugIn.h"

void InitialiseCommonControls() {}  // no system window classes natively
