// A mini host whose callbacks are bound as a plug-in call binds them, for
// tests of the host services outside a whole plug-in call.
#pragma once

#include "module/PlugInEntry.h"
#include "minihost/MiniHost.h"

struct TBoundHost {
  minihost::THost host;
  TTessaryFilter filter;

  TBoundHost() { Bind(); }
  ~TBoundHost() { filter.SetParameterBlock(nullptr); }
  // After changing the host's services or document.
  void Rebuild() {
    host.Build();
    Bind();
  }
  void Bind() { filter.SetParameterBlock(&host.Filter()); }
};
