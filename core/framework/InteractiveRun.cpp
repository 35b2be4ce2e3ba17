#include "core/framework/InteractiveRun.h"

#include "core/framework/Application.h"
#include "core/framework/File.h"
#include "core/framework/FileReplace.h"
#include "core/framework/Messages.h"
#include "core/framework/MouseSampler.h"
#include "core/framework/Preferences.h"
#include "core/framework/Tool.h"
#include "core/framework/HostWindowHold.h"

#include <memory>
#include <stdexcept>
#include <string>

bool LoadingPreferencesFile = false;

namespace {

IRunWindows* gRunWindows = nullptr;
bool gRunActive = false;

// Marks the run active for its whole length, tear-down included.
class TActiveRun {
 public:
  TActiveRun() { gRunActive = true; }
  ~TActiveRun() { gRunActive = false; }
  TActiveRun(const TActiveRun&) = delete;
  TActiveRun& operator=(const TActiveRun&) = delete;
};

constexpr int32_t kSignatureString = 1034;

// What is up so far, taken down in the fixed order however the run ends.
// Each step is guarded on its own: a failing step must not keep the next
// from running, and nothing may leave a destructor.
class TRunTearDown {
 public:
  explicit TRunTearDown(IRunWindows& windows) : fWindows(windows) {}
  ~TRunTearDown() {
    // Every step runs even when one before it fails.
    auto quietly = [](auto&& step) {
      try {
        step();
      } catch (...) {
      }
    };
    quietly([] {
      if (FTool::sCurrent) FTool::PopToTool(nullptr);
    });
    quietly([&] { fWindows.FreeDabCaches(); });
    quietly([] { StopMouseSampler(); });
    if (palettes) quietly([&] { fWindows.DestroyPalettes(); });
    quietly([] { GiveBackHostWindowNow(); });
    if (workWindow) quietly([&] { fWindows.DeleteWorkWindow(); });
  }
  TRunTearDown(const TRunTearDown&) = delete;
  TRunTearDown& operator=(const TRunTearDown&) = delete;

  bool workWindow = false;
  bool palettes = false;

 private:
  IRunWindows& fWindows;
};

// The preferences file's load result. A file that cannot be opened (there is
// none yet) counts as no signature; any other failure counts as damaged, so
// one bad file cannot fail every later run.
int32_t LoadPreferencesFile(const std::string& signature) {
  LoadingPreferencesFile = true;
  try {
    std::unique_ptr<FFile> file;
    try {
      file = std::make_unique<FFile>(GetUserDataFolder(), GetPreferencesFileName());
    } catch (const XFileError&) {
      return kPrefsNoSignature;
    }
    int32_t r = LoadPreferences(*file, signature, false);
    file->Close();
    return r;
  } catch (const XFileError&) {
    return kPrefsNoSignature;
  } catch (...) {
    return kPrefsFileError;
  }
}

constexpr uint32_t kResetWorkspace = 32777;

// The name a damaged or another version's preferences file is kept under.
std::string SetAsidePreferencesPath() { return GetUserDataFolder() + GetPreferencesFileName() + ".old"; }

// The run's save would write the reset settings over a file it could not
// read; moved aside first, its settings are not lost for good (another
// version may still want it, and a damaged one can be looked into). Only
// the last such file is kept; a failed move leaves it where it is.
void SetAsideUnreadPreferencesFile() {
  try {
    ReplaceSystemFile(SetAsidePreferencesPath(), GetUserDataFolder() + GetPreferencesFileName());
  } catch (...) {
  }
}

void AfterPreferencesLoad(int32_t r) {
  if (r == kPrefsLoaded) return;
  if (r == kPrefsNoSignature) {
    for (FPreference* p = FPreference::sFirst; p; p = p->Next()) p->FirstRun();
  } else {
    SetAsideUnreadPreferencesFile();
    ShowMessageText(r == kPrefsOtherSignature ? 1103 : 1101, kMessageWarning);
  }
  if (TheApplication) TheApplication->DoCommand(kResetWorkspace);
}

// Every failure of the save is caught: the run's result must stand, or a run
// the user applied would end as a failure and the host would drop the mask.
void SavePreferencesFile(const std::string& signature) {
  int32_t s = kPrefsFileError;
  try {
    FFile file(GetUserDataFolder(), GetPreferencesFileName(), true);
    s = SavePreferences(signature, file);
    file.Close();
  } catch (...) {
    s = kPrefsFileError;
  }
  if (s != 0) {
    try {
      ShowMessageText(1102, kMessageWarning);
    } catch (...) {
    }
  }
}

}  // namespace

void SetRunWindows(IRunWindows* windows) { gRunWindows = windows; }
IRunWindows* GetRunWindows() { return gRunWindows; }
bool InteractiveRunActive() { return gRunActive; }

int32_t RunInteractiveSession(IRunWindows& windows) {
  if (!windows.DisplayShowsEnoughColours()) return kRunNotApplied;
  TActiveRun active;
  TRunTearDown tearDown(windows);
  // Without a work window there is nothing to run in: the run ends as left
  // without applying, after what was made is taken down.
  if (!windows.CreateWorkWindow()) return kRunNotApplied;
  tearDown.workWindow = true;
  tearDown.palettes = true;
  windows.CreatePalettes();
  ResetStrokeRing();
  const std::string signature = LoadResString(kSignatureString, 0);
  AfterPreferencesLoad(LoadPreferencesFile(signature));
  windows.FitAndShowWorkWindow();
  const int32_t result = windows.RunMessageLoop();
  SavePreferencesFile(signature);
  return result;
}

int32_t TTessaryApplication::RunInteraction() {
  IRunWindows* windows = GetRunWindows();
  if (!windows) throw std::runtime_error("The Tessary work window is not available in this build.");
  return RunInteractiveSession(*windows);
}
