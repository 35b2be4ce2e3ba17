/*
 * Runs the file wrapper and the per-user folder functions against real files. Reads, writes and
 * seeks go through a current file, which a TCurrentFile object sets for the length of its scope,
 * so the tests nest scopes to close one file before opening it again. Failures are forced by
 * missing files, by a file opened for reading and by closing the system handle behind the wrapper.
 */
#include "core/framework/File.h"
#include "core/framework/Messages.h"
#include "tests/support/FileFaults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

class Files : public testing::Test {
 protected:
  void SetUp() override {
#if !defined(_WIN32)
    // Natively the per-user folder lies under a scratch folder of the test.
    std::string root = testing::TempDir() + "tessary-files-" + std::to_string(::getpid());
    ::setenv("TESSARY_APPDATA", root.c_str(), 1);
#endif
    // Asked for after the environment variable is set, so that natively the scratch folder is
    // used. The process id in its name keeps test processes running at the same time apart.
    folder = GetUserDataFolder();
    std::remove((folder + "scratch.bin").c_str());
  }
  std::string folder;
};

// Tries either the two-argument constructor or the one with the create flag set to false. Returns
// the error code, or 0 if the file opened.
int32_t OpenFailure(const std::string& folder, const std::string& name, bool readForm) {
  try {
    if (readForm) FFile f(folder, name);
    else FFile f(folder, name, false);
  } catch (const XFileError& e) {
    return e.Code();
  }
  return 0;
}

TEST_F(Files, MissingFilesFailToOpenWithTheSystemCode) {
  EXPECT_EQ(OpenFailure(folder, "no such file", true), 2);
  EXPECT_EQ(OpenFailure(folder, "no such file", false), 2);
  try {
    FFile f(folder, "no such file");
  } catch (const XFileError& e) {
    EXPECT_STRNE(e.what(), "");
  }
}

TEST_F(Files, PerUserFoldersAreCreatedOnDemandWithTheirNames) {
  char sep = FolderSeparator();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), sep);
  EXPECT_NE(folder.find(LoadResString(1031, 0)), std::string::npos);
  // The folder exists: a file can be created in it.
  { FFile f(folder, "scratch.bin", true); }
  std::string ws = GetWorkspaceFolder();
  // The workspace folder lies inside the user data folder, so its path must begin with that
  // folder's path.
  EXPECT_EQ(ws.substr(0, folder.size()), folder);
  EXPECT_EQ(ws.back(), sep);
  { FFile f(ws, "probe.tsw", true); }
  std::remove((ws + "probe.tsw").c_str());
  EXPECT_EQ(GetPreferencesFileName(), "Preferences");
  EXPECT_EQ(GetDefaultWorkspaceName(), "Tessary Workspace.tsw");
  EXPECT_EQ(DefaultExtensionOfFilter(LoadResString(21, 0)), "tsw");
  EXPECT_EQ(DefaultExtensionOfFilter("no pattern"), "");
}

TEST_F(Files, CurrentFileWrappersWriteSeekReadAndCutShort) {
  {
    FFile f(folder, "scratch.bin", true);
    TCurrentFile current(f);
    const char text[] = "0123456789";
    // A complete write returns 0, not a byte count, whereas a read returns the number of bytes
    // read.
    EXPECT_EQ(WriteCurrentFile(text, 10), 0u);
    EXPECT_EQ(SeekCurrentFile(2, FSystemFile::begin), 2);
    char got[16] = {};
    EXPECT_EQ(ReadCurrentFile(got, 4), 4u);
    EXPECT_EQ(std::string(got, 4), "2345");
    // Asking for more than is left is a short read.
    EXPECT_EQ(ReadCurrentFile(got, 16), 4u);
    SetCurrentFileLength(f, 6);
    EXPECT_EQ(SeekCurrentFile(0, FSystemFile::end), 6);
    f.Close();
    // Closing the file does not reset the current file; the end of the TCurrentFile scope does.
    EXPECT_EQ(FFile::sCurrent, &f);
  }
  EXPECT_EQ(FFile::sCurrent, nullptr);
  // Opening without the create flag keeps the content: no truncation.
  {
    FFile f(folder, "scratch.bin", false);
    EXPECT_EQ(f.System().GetLength(), 6);
  }  // no sharing: closed before the next open
  FFile r(folder, "scratch.bin");
  TCurrentFile current(r);
  char got[8] = {};
  // Six of the ten bytes are left after the cut to length 6.
  EXPECT_EQ(ReadCurrentFile(got, 8), 6u);
  EXPECT_EQ(std::string(got, 6), "012345");
}

TEST_F(Files, WritingToAReadOnlyFileIsAFileError) {
  { FFile f(folder, "scratch.bin", true); }
  FFile r(folder, "scratch.bin");
  TCurrentFile current(r);
  EXPECT_THROW(WriteCurrentFile("x", 1), XFileError);
  // A read of zero bytes needs no buffer.
  EXPECT_EQ(ReadCurrentFile(nullptr, 0), 0u);
}

TEST_F(Files, AFailingReadIsNoExceptionButReadsAsOneByte) {
  {
    FFile f(folder, "scratch.bin", true);
    TCurrentFile current(f);
    EXPECT_EQ(WriteCurrentFile("0123456789", 10), 0u);
  }
  FFile r(folder, "scratch.bin");
  TCurrentFile current(r);
  // The wrapper still holds the handle, so the next read reaches the system and fails there.
  CloseSystemHandleUnderneath(r.System().SystemHandle());
  char got[8] = {};
  // A result of 1 can therefore mean a failed read as well as a single byte.
  EXPECT_EQ(ReadCurrentFile(got, 8), 1u);
}

TEST_F(Files, DestructorSwallowsACloseFailureThatCloseReports) {
  auto* f = new FFile(folder, "scratch.bin", true);
  f->Close();
  EXPECT_NO_THROW(f->Close());  // closing twice is harmless
  EXPECT_NO_THROW(delete f);
  // A close that fails: Close reports it with the system's code ...
  FFile reported(folder, "scratch.bin", false);
  CloseSystemHandleUnderneath(reported.System().SystemHandle());
  int32_t code = 0;
  try {
    reported.Close();
  } catch (const XFileError& e) {
    code = e.Code();
  }
  EXPECT_EQ(code, 6);  // the handle is invalid
  // ... and the destructor swallows it.
  f = new FFile(folder, "scratch.bin", false);
  CloseSystemHandleUnderneath(f->System().SystemHandle());
  EXPECT_NO_THROW(delete f);
}

}  // namespace
