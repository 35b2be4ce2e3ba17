// The interactive run's order, its preferences file and its tear-down,
// through a recording stand-in for the windows above the core.
#include "core/framework/InteractiveRun.h"

#include "core/framework/Application.h"
#include "core/framework/File.h"
#include "core/framework/Messages.h"
#include "core/framework/Preferences.h"
#include "module/PlugInEntry.h"
#include "tests/support/Boxes.h"
#include "tests/support/PreferenceFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs RunInteractiveSession against fake windows and a fake preference setting, which both append
// their names to this one list, so a test can compare the whole sequence of a run with a list of
// strings. A test prepares the preferences file and the switches on the fakes, runs the session,
// then checks the log, the returned code, the boxes shown and the files left on disk. The list is
// shared by the whole file and only grows during a run, so it has to be emptied before a sequence
// is compared.
std::vector<std::string> gCalls;

// The defaults describe a run that succeeds: enough colours, a window made and a loop that returns
// 0. A test changes only the part it is about.
class TRecordingWindows : public IRunWindows {
 public:
  bool enoughColours = true;
  bool windowMade = true;
  std::function<int32_t()> loop = [] { return 0; };

  // The comma operator logs the step first and then yields the flag, so a refused step still
  // appears in the log.
  bool DisplayShowsEnoughColours() override { return Note("display"), enoughColours; }
  bool CreateWorkWindow() override { return Note("work window"), windowMade; }
  void CreatePalettes() override { Note("palettes"); }
  void FitAndShowWorkWindow() override { Note("fit and show"); }
  int32_t RunMessageLoop() override {
    // Logged before the loop is called, so the entry is there even when the loop throws.
    Note("loop");
    return loop();
  }
  void FreeDabCaches() override { Note("dab caches"); }
  void DestroyPalettes() override { Note("destroy palettes"); }
  void DeleteWorkWindow() override { Note("delete work window"); }

 private:
  static void Note(const char* what) { gCalls.push_back(what); }
};

// A setting of the run: notes what the run asks of it, writes one record.
class TRecordingPreference : public FPreference {
 public:
  static constexpr uint32_t kKey = 'IRtT';
  uint32_t value = 7;
  bool throwOnRead = false;
  bool throwOnWrite = false;

  void FirstRun() override { gCalls.push_back("first run"); }
  // Only logs and leaves value alone, so a changed value comes from a record that was read or from
  // the test itself.
  void Reset() override { gCalls.push_back("reset"); }
  void ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool) override {
    // Records with another key or length are skipped before the throw and the log, so neither can
    // be caused by a record that is not this setting's.
    if (key != kKey || length != 4) return;
    // Thrown before value is assigned and before the log entry, which is why the failing case
    // expects no "read" step.
    if (throwOnRead) throw std::bad_alloc();
    value = GetRecordU32(payload);
    gCalls.push_back("read " + std::to_string(value));
  }
  void WriteRecords() override {
    // Thrown before the record is written, so a save that reaches this setting fails part way.
    if (throwOnWrite) throw std::runtime_error("the disk is full");
    WritePreferenceValue(kKey, int32_t(value));
  }
};

class InteractiveRun : public testing::Test {
 protected:
  // The environment variable has to be set before the folder is asked for, since fPath is built
  // from the answer. The members already exist when SetUp runs, so clearing the log here also
  // drops whatever their construction logged.
  void SetUp() override {
#if !defined(_WIN32)
    // Natively the per-user folder is a scratch folder of this test's.
    setenv("TESSARY_APPDATA", TestFileFolder("tessary-run-test").c_str(), 1);
#endif
    fPath = GetUserDataFolder() + GetPreferencesFileName();
    // remove_all takes a file, a whole folder or nothing at all; one of the tests puts a folder at
    // this path.
    std::filesystem::remove_all(fPath);
    gCalls.clear();
  }
  void TearDown() override {
    std::filesystem::remove_all(fPath);
    std::filesystem::remove_all(fPath + ".old");
  }

  std::string Signature() const { return LoadResString(1034, 0); }
  // The signature record comes first and the setting's single 32-bit value follows, four bytes
  // long as ReadRecord requires.
  void WriteSignedFile(const std::string& signature, uint32_t value) {
    WriteTestFile(fPath, TRecordBytes()
                             .Record(kSignatureKey, signature)
                             .Record(TRecordingPreference::kKey, {value})
                             .Bytes());
  }
  std::vector<std::string> Calls() const { return gCalls; }

  std::string fPath;
  TTessaryApplication application;  // whose Reset Workspace the run calls
  TRecordingWindows windows;
  // No test hands this object to the run: that it exists is enough for the load and the save to
  // reach it.
  TRecordingPreference setting;
  TBoxWatch boxes;
};

const std::vector<std::string> kTearDown = {"dab caches", "destroy palettes", "delete work window"};

// The first list is taken by value, so it can be extended and returned without touching the
// caller's, and calls can be nested.
std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(InteractiveRun, RunsItsStepsInOrderAndKeepsTheLoopsResult) {
  for (int32_t code : {0, 1110}) {
    SCOPED_TRACE(code);
    WriteSignedFile(Signature(), 41);
    gCalls.clear();
    windows.loop = [&] {
      EXPECT_TRUE(LoadingPreferencesFile);
      // Changed while the loop runs, so the save must come after the loop to catch it: 42 for code
      // 0 and 1152 for code 1110, neither of them the 41 that was loaded.
      setting.value = 42 + uint32_t(code);
      return code;
    };
    EXPECT_EQ(RunInteractiveSession(windows), code);
    EXPECT_EQ(Calls(), Then({"display", "work window", "palettes", "reset", "read 41", "fit and show", "loop"},
                            kTearDown));
    // The file now holds what the run left.
    setting.value = 0;
    // The value was zeroed just before, so the number compared below can only come from the file.
    FFile file(GetUserDataFolder(), GetPreferencesFileName());
    EXPECT_EQ(LoadPreferences(file, Signature(), false), kPrefsLoaded);
    EXPECT_EQ(setting.value, 42u + uint32_t(code));
  }
}

TEST_F(InteractiveRun, PreferencesOutcomesGiveTheirBoxAndResetTheWorkspace) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    // What the load asks of the setting: the engine resets every object
    // before it reads an opened file, the run resets the workspace after a
    // load that did not succeed.
    std::vector<std::string> load;
    int32_t box;                    // 0 none; else the file is kept aside unchanged
  };
  // The logs tell the outcomes apart. A missing file is never opened, so only "first run" and the
  // workspace reset appear. An empty file is opened, which puts one more "reset" in front. A file
  // that is refused or fails gives the two resets without "first run".
  const std::vector<Case> cases = {
      {"first run: no file", [] {}, {"first run", "reset"}, 0},
      {"an empty file", [&] { WriteTestFile(fPath, {}); }, {"reset", "first run", "reset"}, 0},
      {"another version's file", [&] { WriteSignedFile("Tessary 0.9", 5); }, {"reset", "reset"}, 1103},
      {"a damaged file", [&] { WriteTestFile(fPath, TRecordBytes().Record(kSignatureKey, Signature())
                                                         .U32('Pref').U32(1).U32(4000).Bytes()); },
       {"reset", "reset"}, 1101},
      // Not a file error: the load still counts it as damaged.
      {"a setting that fails to read", [&] { setting.throwOnRead = true; WriteSignedFile(Signature(), 9); },
       {"reset", "reset"}, 1101},
  };
  const std::string asidePath = fPath + ".old";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's run saved a file and may have put another aside; either would change
    // what this case starts from.
    std::filesystem::remove_all(fPath);
    std::filesystem::remove_all(asidePath);
    setting.throwOnRead = false;
    c.prepare();
    // Taken after the case is prepared and before the run, because the run's save replaces the
    // file at this path.
    const std::vector<uint8_t> unread =
        std::filesystem::exists(fPath) ? ReadTestFile(fPath) : std::vector<uint8_t>{};
    gCalls.clear();
    EXPECT_EQ(RunInteractiveSession(windows), 0);
    // Whatever the load's outcome, the run goes on to show the window, enter the loop and tear
    // down in full.
    EXPECT_EQ(Calls(), Then(Then({"display", "work window", "palettes"}, c.load),
                            Then({"fit and show", "loop"}, kTearDown)));
    std::vector<TShownBox> shown = boxes.Take();
    if (c.box == 0) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, LoadResString(c.box, 0));
      EXPECT_EQ(shown[0].kind, kMessageWarning);
    }
    // A file the run could not read is not lost to its save.
    if (c.box == 0) {
      EXPECT_FALSE(std::filesystem::exists(asidePath));
    } else {
      ASSERT_TRUE(std::filesystem::exists(asidePath));
      EXPECT_EQ(ReadTestFile(asidePath), unread);
    }
    // Afterwards the file carries the current signature.
    setting.throwOnRead = false;
    FFile file(GetUserDataFolder(), GetPreferencesFileName());
    EXPECT_EQ(LoadPreferences(file, Signature(), false), kPrefsLoaded);
  }
}

TEST_F(InteractiveRun, AFailedSaveShowsItsBoxAndKeepsTheResult) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  const std::vector<Case> cases = {
      // The preferences path is a folder: it can be neither read nor written.
      {"an unusable preferences path", [&] { std::filesystem::create_directories(fPath); }},
      {"a setting that fails to write", [&] { setting.throwOnWrite = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(fPath);
    c.prepare();
    for (int32_t code : {0, 1110}) {
      windows.loop = [code] { return code; };
      EXPECT_EQ(RunInteractiveSession(windows), code);
      // Take also empties the list, so the single box counted in the second pass belongs to that
      // pass. In the folder case the count further shows that the load adds no box of its own to
      // the one for the save.
      std::vector<TShownBox> shown = boxes.Take();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, LoadResString(1102, 0));
    }
    setting.throwOnWrite = false;
  }
}

TEST_F(InteractiveRun, ALowColourDisplayEndsAt1110WithNothingMadeOrWritten) {
  windows.enoughColours = false;
  EXPECT_EQ(RunInteractiveSession(windows), kRunNotApplied);
  // The run ends before anything is made, so not even the tear-down steps appear.
  EXPECT_EQ(Calls(), std::vector<std::string>{"display"});
  EXPECT_FALSE(std::filesystem::exists(fPath));
}

TEST_F(InteractiveRun, NoWorkWindowTearsDownAndEndsAt1110) {
  windows.windowMade = false;
  EXPECT_EQ(RunInteractiveSession(windows), kRunNotApplied);
  // The caches are freed even here, but the palettes and the window, which were never made, are
  // not destroyed.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"display", "work window", "dab caches"}));
  EXPECT_FALSE(std::filesystem::exists(fPath));
}

TEST_F(InteractiveRun, AnExceptionInTheLoopTearsEverythingDownAndPassesOn) {
  WriteSignedFile(Signature(), 3);
  // The return type is spelled out because a body that only throws would deduce void, which does
  // not fit a function returning int32_t.
  windows.loop = []() -> int32_t { throw std::runtime_error("lost"); };
  EXPECT_THROW(RunInteractiveSession(windows), std::runtime_error);
  EXPECT_EQ(Calls(), Then({"display", "work window", "palettes", "reset", "read 3", "fit and show", "loop"},
                          kTearDown));
}

TEST_F(InteractiveRun, APlugInCallFromInsideTheRunsLoopIsRefusedAndTouchesNothing) {
  // The checks sit inside the loop because only there is a run active. They compare the state
  // before and after the nested calls.
  windows.loop = [&] {
    EXPECT_TRUE(InteractiveRunActive());
    host::FilterRecord* running = FilterRecordPtr;
    const bool started = RunTimeStarted;
    const size_t calls = gCalls.size();
    host::FilterRecord other{};
    for (int16_t selector : {0, 1, 2, 3, 5}) {
      int16_t result = 0;
      intptr_t data = 0;
      TessaryFilterEntry(selector, &other, &data, &result);
      EXPECT_EQ(result, host::paramErr) << selector;
      // Cleared so that the selection entry's answer cannot be the one left by the filter entry.
      result = 0;
      TessarySelectionEntry(selector, &other, &data, &result);
      EXPECT_EQ(result, host::paramErr) << selector;
    }
    EXPECT_EQ(FilterRecordPtr, running) << "the running call's record was replaced";
    EXPECT_EQ(RunTimeStarted, started);
    EXPECT_EQ(gCalls.size(), calls) << "something was torn down under the loop";
    return 0;
  };
  EXPECT_EQ(RunInteractiveSession(windows), 0);
  EXPECT_FALSE(InteractiveRunActive());
  // The refusal is silent, even for selector 0, which outside a run shows the about box.
  EXPECT_TRUE(boxes.Take().empty());
}

}  // namespace
