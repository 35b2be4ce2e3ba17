// The real module, loaded once per test suite the way a host loads it, with
// its plug-ins found from their property lists.
#pragma once

#include "minihost/win/PlugInModule.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

class TLoadedModuleTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sModule = new minihost::TPlugInModule;
    std::string error;
    ASSERT_TRUE(sModule->Load("Tessary.8bf", error)) << error;
  }
  static void TearDownTestSuite() {
    delete sModule;
    sModule = nullptr;
  }
  // The entry of the plug-in with this menu name, or none.
  static host::PlugInEntryProc Entry(const char* name) {
    const minihost::TLoadedPlugIn* p = sModule->Find(name);
    return p ? p->entry : nullptr;
  }
  // A string row of the module itself.
  static std::string ModuleString(UINT id) {
    char text[256] = {};
    int n = LoadStringA(static_cast<HMODULE>(sModule->Handle()), id, text, sizeof text);
    return std::string(text, n > 0 ? size_t(n) : 0);
  }
  static inline minihost::TPlugInModule* sModule = nullptr;
};
