// A plug-in module loaded as a host loads it: the DLL, and its plug-ins found
// by reading its property-list resources.
#pragma once

#include "core/host/HostApi.h"
#include "minihost/PropertyList.h"

#include <string>
#include <vector>

namespace minihost {

struct TLoadedPlugIn {
  int32_t resourceId = 0;
  TPlugInInfo info;
  host::PlugInEntryProc entry = nullptr;
};

class TPlugInModule {
 public:
  // Loads the module; false with a reason on failure.
  bool Load(const std::string& path, std::string& error);
  ~TPlugInModule();
  TPlugInModule() = default;
  TPlugInModule(const TPlugInModule&) = delete;
  TPlugInModule& operator=(const TPlugInModule&) = delete;

  const std::vector<TLoadedPlugIn>& PlugIns() const { return fPlugIns; }
  const TLoadedPlugIn* Find(const std::string& name) const;
  void* Handle() const { return fModule; }

 private:
  void* fModule = nullptr;
  std::vector<TLoadedPlugIn> fPlugIns;
};

}  // namespace minihost
