#include "ui/WelcomeScreen.h"

#include "core/framework/HelpLinks.h"
#include "core/framework/Messages.h"
#include "core/framework/Shell.h"
#include "core/framework/Tutorial.h"

#include <cstring>
#include <string>

namespace {

// The library's entry: title, show at start (0 or 1), page path; non-zero
// to show the screen at the next start. The caller removes the arguments.
using TWelcomeDialogEntry = uint32_t(__cdecl*)(const char* title, uint32_t showAtStart,
                                               const char* page);

// The loaded library, freed once whichever way the call ends.
class TWelcomeLibrary {
 public:
  explicit TWelcomeLibrary(HMODULE module) : fModule(module) {}
  ~TWelcomeLibrary() {
    if (fModule) FreeLibrary(fModule);
  }
  TWelcomeLibrary(TWelcomeLibrary&& other) noexcept : fModule(other.fModule) { other.fModule = nullptr; }
  TWelcomeLibrary(const TWelcomeLibrary&) = delete;
  TWelcomeLibrary& operator=(const TWelcomeLibrary&) = delete;
  TWelcomeLibrary& operator=(TWelcomeLibrary&&) = delete;

  explicit operator bool() const { return fModule != nullptr; }
  TWelcomeDialogEntry Entry() const {
    return reinterpret_cast<TWelcomeDialogEntry>(
        reinterpret_cast<void*>(GetProcAddress(fModule, "doWelcomeDialog")));
  }

 private:
  HMODULE fModule;
};

}  // namespace

HMODULE LoadWelcomeLibrary() {
  const std::string path = WelcomeLibraryPath(ModulePath());
  if (path.empty()) return nullptr;
  // A missing or broken library shows the user nothing.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetErrorMode(previous);
  return module;
}

int32_t GetWelcomePagePath(char (&buffer)[260]) {
  buffer[0] = '\0';
  const std::string path = WelcomePagePath(ModulePath(), LoadResString(kWelcomePage, 0));
  if (path.empty()) return -1;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return 0;
}

namespace {
// The library call; true when the library answered into the flag.
bool AskWelcomeLibrary(uint8_t& flag) {
  TWelcomeLibrary library(LoadWelcomeLibrary());
  if (!library) return false;
  const TWelcomeDialogEntry entry = library.Entry();
  if (!entry) return false;
  char page[260];
  if (GetWelcomePagePath(page) != 0) return false;
  const std::string title = LoadResString(kWelcomeTitle, 0);
  if (title.empty()) return false;
  flag = entry(title.c_str(), flag ? 1 : 0, page) != 0 ? 1 : 0;
  return true;
}
}  // namespace

bool CallWelcomeDialog(uint8_t& flag) { return AskWelcomeLibrary(flag) ? flag != 0 : true; }

bool RunWelcomeDialog() {
  uint8_t flag = ShowWelcomeAtStart == 1 ? 1 : 0;
  // Without an answer the flag keeps its value, also one that counts as off.
  if (AskWelcomeLibrary(flag)) ShowWelcomeAtStart = flag ? 1 : 0;
  return ShowWelcomeAtStart == 1;
}
