/*
 * Loads a module and lists the plug-ins its PiPL resources describe: Load enumerates the
 * resources, and OnPropertyList adds each one whose property list parses and whose entry point is
 * exported.
 */
#include "minihost/win/PlugInModule.h"

#include <windows.h>

namespace minihost {

namespace {
struct Enumeration {
  HMODULE module;
  std::vector<TLoadedPlugIn>* out;
  std::string* error;
};

// Returns TRUE even for a resource it cannot use, so that one bad plug-in does not end the
// enumeration.
BOOL CALLBACK OnPropertyList(HMODULE module, LPCSTR, LPSTR name, LONG_PTR param) {
  auto* e = reinterpret_cast<Enumeration*>(param);
  try {
    HRSRC res = FindResourceA(module, name, "PiPL");
    HGLOBAL data = res ? LoadResource(module, res) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) return TRUE;
    TLoadedPlugIn p;
    // A resource named by a string instead of a number gets id 0.
    p.resourceId = IS_INTRESOURCE(name) ? int32_t(reinterpret_cast<uintptr_t>(name)) : 0;
    std::string why;
    if (!ParsePropertyList(static_cast<const uint8_t*>(bytes), SizeofResource(module, res), p.info,
                           why)) {
      *e->error += "property list " + std::to_string(p.resourceId) + ": " + why + "\n";
      return TRUE;
    }
    p.entry = reinterpret_cast<host::PlugInEntryProc>(
        reinterpret_cast<void*>(GetProcAddress(module, p.info.entryPoint.c_str())));
    if (!p.entry) {
      *e->error += "entry point " + p.info.entryPoint + " missing\n";
      return TRUE;
    }
    e->out->push_back(p);
  } catch (...) {
    // An enumeration callback must not let an exception into the system.
  }
  return TRUE;
}
}  // namespace

bool TPlugInModule::Load(const std::string& path, std::string& error) {
  HMODULE m = LoadLibraryA(path.c_str());
  if (!m) {
    error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  fModule = m;
  Enumeration e{m, &fPlugIns, &error};
  EnumResourceNamesA(m, "PiPL", &OnPropertyList, reinterpret_cast<LONG_PTR>(&e));
  if (fPlugIns.empty() && error.empty()) error = "no plug-ins in " + path;
  // OnPropertyList appends its complaints to error, so true can come with text there when only
  // some plug-ins were usable.
  return !fPlugIns.empty();
}

// The entry pointers in fPlugIns point into the module and must not be called after this.
TPlugInModule::~TPlugInModule() {
  if (fModule) FreeLibrary(static_cast<HMODULE>(fModule));
}

const TLoadedPlugIn* TPlugInModule::Find(const std::string& name) const {
  for (const TLoadedPlugIn& p : fPlugIns)
    if (p.info.name == name) return &p;
  return nullptr;
}

}  // namespace minihost
