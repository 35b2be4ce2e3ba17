// The welcome screen's show-at-start record 'Tuto' and the help links: which
// loads show the screen, what is written back, and the addresses handed to
// the shell.
#include "core/framework/ApplicationTargets.h"
#include "core/framework/File.h"
#include "core/framework/HelpLinks.h"
#include "core/framework/Messages.h"
#include "core/framework/Preferences.h"
#include "core/framework/Shell.h"
#include "core/framework/Tutorial.h"
#if !defined(_WIN32)
#include "core/framework/posix/NativeShell.h"
#endif
#include "tests/support/Boxes.h"
#include "tests/support/PreferenceFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// Goes into the signature record of the files built here and is also handed to the load and the
// save.
const std::string kSignature = "Tessary welcome test";

// Stands in for the welcome dialog: records the flag it was shown with and
// answers as scripted (none: the library did not answer).
class TWelcomeTargets final : public IApplicationTargets {
 public:
  void RunWelcomeScreen() override {
    // Throws before recording anything, so a failing call leaves no trace in the list.
    if (fails) throw std::bad_alloc();
    // Recorded before the answer is applied, so the list holds the flag as the screen was given
    // it.
    calls.push_back(ShowWelcomeAtStart);
    if (answer) ShowWelcomeAtStart = *answer;
  }
  std::vector<uint32_t> calls;
  std::optional<uint32_t> answer;
  bool fails = false;
};

class Tutorial : public testing::Test {
 public:  // the cases of a table reach in
  void SetUp() override {
    fFolder = TestFileFolder("tessary-tutorial");
    fPrevious = InstallApplicationTargets(&targets);
  }
  // The installed targets are a member of this fixture, so the earlier ones must be back before it
  // is destroyed.
  void TearDown() override { InstallApplicationTargets(fPrevious); }

  int32_t Load(const std::vector<uint8_t>& bytes, bool workspace) {
    WriteTestFile(fFolder + "in", bytes);
    FFile file(fFolder, "in");
    return LoadPreferences(file, kSignature, workspace);
  }
  // Offset 4 of the saved 'Tuto' record; none when there is none.
  std::optional<uint32_t> SavedFlag() {
    {
      // The inner scope destroys the file object before the bytes are read back.
      FFile file(fFolder, "out", true);
      EXPECT_EQ(SavePreferences(kSignature, file), 0);
    }
    const std::vector<uint8_t> b = ReadTestFile(fFolder + "out");
    std::optional<uint32_t> flag;
    // A record has a 12-byte header with the key at 4 and the data length at 8. For the 8-byte
    // record sought here, the reserved word is at 12 and the flag at 16, and the next record
    // starts at 20.
    for (size_t at = 0; at + 12 <= b.size(); at += 12 + GetRecordU32(&b[at + 8])) {
      if (GetRecordU32(&b[at + 4]) != TTutorial::kKey) continue;
      EXPECT_EQ(GetRecordU32(&b[at + 8]), 8u);
      EXPECT_EQ(GetRecordU32(&b[at + 12]), 0u) << "reserved";
      flag = GetRecordU32(&b[at + 16]);
    }
    return flag;
  }
  // Length 8 gives the regular record, a zero word and then the flag. Another length writes the
  // flag alone, 4 bytes that the loader has to skip.
  static std::vector<uint8_t> FileWith(uint32_t length, uint32_t flag) {
    TRecordBytes b;
    b.Record(kSignatureKey, kSignature);
    if (length == 8)
      b.Record(TTutorial::kKey, {0u, flag});
    else
      b.Record(TTutorial::kKey, {flag});
    return b.Bytes();
  }

  TWelcomeTargets targets;
  TTutorial tutorial;

 private:
  std::string fFolder;
  IApplicationTargets* fPrevious = nullptr;
};

// Only a flag of exactly 1 in a preferences file opens the screen. A workspace stores the flag
// without opening it, and a first run opens it whatever the flag was. The 4-byte record carries 0,
// yet 1 is saved, which shows that it was not read.
TEST_F(Tutorial, TheRecordDecidesWhetherTheWelcomeScreenOpensDuringTheLoad) {
  struct Case {
    const char* name;
    // Receives the fixture as an argument, so the table can be built once with lambdas that
    // capture nothing.
    std::function<void(Tutorial&)> run;
    std::vector<uint32_t> calls;  // the flag the screen was shown with, per call
    uint32_t saved;
  };
  const std::vector<Case> cases = {
      {"no preferences file", [](Tutorial& t) { t.tutorial.FirstRun(); }, {1}, 1},
      {"record 1", [](Tutorial& t) { EXPECT_EQ(t.Load(FileWith(8, 1), false), 0); }, {1}, 1},
      {"record 0", [](Tutorial& t) { EXPECT_EQ(t.Load(FileWith(8, 0), false), 0); }, {}, 0},
      {"record 2 counts as off and is kept",
       [](Tutorial& t) { EXPECT_EQ(t.Load(FileWith(8, 2), false), 0); }, {}, 2},
      {"a workspace with 1", [](Tutorial& t) { EXPECT_EQ(t.Load(FileWith(8, 1), true), 0); }, {}, 1},
      {"a workspace with 0", [](Tutorial& t) { EXPECT_EQ(t.Load(FileWith(8, 0), true), 0); }, {}, 0},
      {"a record of another length is not read",
       [](Tutorial& t) { EXPECT_EQ(t.Load(FileWith(4, 0), false), 0); }, {}, 1},
      {"the first run's dialog answers 0",
       [](Tutorial& t) {
         t.targets.answer = 0;
         t.tutorial.FirstRun();
       },
       {1}, 0},
      {"record 1 and the dialog answers 0",
       [](Tutorial& t) {
         t.targets.answer = 0;
         EXPECT_EQ(t.Load(FileWith(8, 1), false), 0);
       },
       {1}, 0},
      {"the first run after a previous one",
       [](Tutorial& t) {
         // Stands for an earlier run that turned the screen off. The first run must set the flag
         // back to 1 before it shows the screen.
         ShowWelcomeAtStart = 0;
         t.tutorial.FirstRun();
       },
       {1}, 1},
  };
  for (const Case& c : cases) {
    ShowWelcomeAtStart = 1;  // as every start of the run time leaves it
    targets.calls.clear();
    targets.answer.reset();
    c.run(*this);
    EXPECT_EQ(targets.calls, c.calls) << c.name;
    EXPECT_EQ(SavedFlag(), c.saved) << c.name;
  }
}

TEST_F(Tutorial, AnAnswerOfZeroMeansTheNextRunStartsWithoutTheScreen) {
  ShowWelcomeAtStart = 1;
  targets.answer = 0;
  tutorial.FirstRun();
  const std::optional<uint32_t> saved = SavedFlag();
  // Fatal on failure, because the value is dereferenced for the next load.
  ASSERT_EQ(saved, 0u);
  targets.calls.clear();
  // Back to the starting value, so that only the record read next can keep the screen closed.
  ShowWelcomeAtStart = 1;
  EXPECT_EQ(Load(FileWith(8, *saved), false), 0);
  EXPECT_TRUE(targets.calls.empty());
}

TEST_F(Tutorial, AFailingWelcomeScreenNeitherDamagesTheLoadNorChangesTheFlag) {
  targets.fails = true;
  ShowWelcomeAtStart = 1;
  TRecordBytes b;
  // The extra record after the flag's makes the load carry on past the point where the screen
  // throws, and it must still return 0.
  b.Record(kSignatureKey, kSignature).Record(TTutorial::kKey, {0u, 1u}).Record('Zzzz', {7u});
  EXPECT_EQ(Load(b.Bytes(), false), 0);
  EXPECT_EQ(ShowWelcomeAtStart, 1u);
  // A first run meets the same exception, which must not escape or alter the flag.
  tutorial.FirstRun();
  EXPECT_EQ(ShowWelcomeAtStart, 1u);
}

// The paths beside the module.

TEST(HelpLinks, TheWelcomeLibraryAndPageLieBesideTheModuleAndNeverGoByABareName) {
  // The row is pinned first because its text, leading backslash included, goes into the paths and
  // lengths expected below.
  const std::string page = LoadResString(kWelcomePage, 0);
  ASSERT_EQ(page, "\\Tessary Help\\Movies\\Welcome\\Welcome.html");
  EXPECT_EQ(WelcomeLibraryPath("C:\\Plug-ins\\X.8bf"), "C:\\Plug-ins\\QuorvelWelcomeDialog.dll");
  EXPECT_EQ(WelcomeLibraryPath("X.8bf"), "") << "no folder: no library, not one found by search";
  // Only a backslash counts as the end of the folder here, unlike in the movie addresses, which
  // accept a forward slash too.
  EXPECT_EQ(WelcomeLibraryPath("C:/Plug-ins/X.8bf"), "");
  EXPECT_EQ(WelcomeLibraryPath(""), "");

  EXPECT_EQ(WelcomePagePath("C:\\Plug-ins\\X.8bf", page),
            "C:\\Plug-ins\\Tessary Help\\Movies\\Welcome\\Welcome.html");
  EXPECT_EQ(WelcomePagePath("X.8bf", page), "");
  EXPECT_EQ(WelcomePagePath("C:\\Plug-ins\\X.8bf", ""), "") << "the row missing";
  // 259 characters fit the library's buffer with its terminator; one more
  // would reach it cut short.
  const std::string folder = "C:\\" + std::string(259 - 3 - page.size(), 'f');
  // The folder is 259 characters less the page's length, and the page brings its own backslash, so
  // together they make 259. The g in the next check makes it 260, and the result is empty.
  EXPECT_EQ(WelcomePagePath(folder + "\\X.8bf", page).size(), 259u);
  EXPECT_EQ(WelcomePagePath(folder + "g\\X.8bf", page), "");
}

TEST(HelpLinks, HelpMovieAddressesReplaceTheModuleNameAfterItsLastSeparator) {
  // This row has no leading backslash, so the module's own last separator is kept in front of it.
  const std::string movie = LoadResString(kFirstHelpMovie, 0);
  ASSERT_EQ(movie, "Tessary Help\\Movies\\Getting Started.wmv");
  struct Case {
    const char* module;
    // A backslash, a slash or a colon ends the folder, whichever comes last. With none of them the
    // movie stands alone after the scheme, while an empty module or movie gives an empty address.
    std::string movie, address;
  };
  const Case cases[] = {
      {"C:\\Plug-ins\\X.8bf", movie, "file://C:\\Plug-ins\\" + movie},
      {"C:/Plug-ins/X.8bf", movie, "file://C:/Plug-ins/" + movie},
      {"C:\\Plug-ins/Sub\\X.8bf", movie, "file://C:\\Plug-ins/Sub\\" + movie},
      {"C:X.8bf", movie, "file://C:" + movie},
      {"X.8bf", movie, "file://" + movie},
      {"", movie, ""},
      {"C:\\Plug-ins\\X.8bf", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HelpMovieAddress(c.module, c.movie), c.address) << c.module << " / " << c.movie;
}

struct TOpen {
  std::string path, verb;
};
// Global because the opener is installed as a plain function pointer and has no test object to
// write to.
std::vector<TOpen> gOpens;
void RecordOpen(const std::string& path, const std::string& verb, void*) {
  gOpens.push_back({path, verb});
}

class HelpLinkCommands : public testing::Test {
 protected:
  void SetUp() override {
    gOpens.clear();
    // From here until the teardown the opens are only recorded, and no browser or player starts.
    fPrevious = SetShellOpener(&RecordOpen);
#if !defined(_WIN32)
    SetNativeModulePath("C:\\Plug-ins\\Tessary.8bf");
#endif
  }
  void TearDown() override {
    SetShellOpener(fPrevious);
#if !defined(_WIN32)
    SetNativeModulePath("Tessary.8bf");
#endif
  }
  TBoxWatch boxes;

 private:
  TShellOpener fPrevious = nullptr;
};

TEST_F(HelpLinkCommands, TheTutorialsPageAndTheMoviesGoToTheShell) {
  const std::string module = ModulePath();
  // With an empty module path the movie addresses would be empty too, so the rest of the test
  // would mean nothing.
  ASSERT_FALSE(module.empty());
  OpenHelpLink(33021);
  OpenHelpLink(33022);
  OpenHelpLink(33023);
  OpenHelpLink(33024);
  OpenHelpLink(32786);
  // Five commands lead to three opens: two of these ids open nothing and show no box either.
  ASSERT_EQ(gOpens.size(), 3u);
  EXPECT_EQ(gOpens[0].path, LoadResString(kTutorialsAddress, 0));
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(gOpens[0].path.rfind("https://", 0), 0u);
  EXPECT_EQ(gOpens[0].verb, "open");
  EXPECT_EQ(gOpens[1].path, HelpMovieAddress(module, LoadResString(kFirstHelpMovie, 0)));
  EXPECT_EQ(gOpens[1].verb, "") << "the default action of the movie's file type";
  EXPECT_EQ(gOpens[2].path, HelpMovieAddress(module, LoadResString(kSecondHelpMovie, 0)));
  EXPECT_EQ(gOpens[2].verb, "");
#if !defined(_WIN32)
  EXPECT_EQ(gOpens[1].path, "file://C:\\Plug-ins\\Tessary Help\\Movies\\Getting Started.wmv");
#endif
  EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(HelpLinkCommands, AMovieThatCannotBeNamedOpensNothing) {
  EXPECT_EQ(OpenHelpMovie(30998), -1) << "a row that does not exist";
  EXPECT_TRUE(gOpens.empty());
#if !defined(_WIN32)
  // Without the module's path the command says so, as information.
  SetNativeModulePath("");
  EXPECT_EQ(OpenHelpMovie(kFirstHelpMovie), -1);
  OpenHelpLink(33023);
  EXPECT_TRUE(gOpens.empty());
  const std::vector<TShownBox> shown = boxes.Take();
  // Two calls failed but one box was shown: the direct call reports just by its -1, and the menu
  // command is the one that tells the user.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, LoadResString(kHelpMovieMissing, 0));
  EXPECT_EQ(shown[0].kind, kMessageInformation);
#endif
}

}  // namespace
