// The file dialogs driven under Wine: a handler types into the dialog as a
// user would and presses OK or Cancel.
#include "core/framework/Application.h"
#include "core/framework/File.h"
#include "core/framework/Messages.h"
#include "base/RunTime.h"
#include "minihost/win/MessageBoxCapture.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// The file-name field of the system's file dialog: the edit box with the
// file-name id, or the edit inside the combo box that carries it.
BOOL CALLBACK FindNameEdit(HWND w, LPARAM param) {
  char cls[32] = {};
  GetClassNameA(w, cls, sizeof cls);
  int id = GetDlgCtrlID(w);
  if (lstrcmpiA(cls, "Edit") == 0 && (id == 0x47c || id == 0x480) && IsWindowVisible(w)) {
    *reinterpret_cast<HWND*>(param) = w;
    return FALSE;
  }
  return TRUE;
}

HWND FileNameField(HWND dialog) {
  HWND found = nullptr;
  EnumChildWindows(dialog, &FindNameEdit, reinterpret_cast<LPARAM>(&found));
  return found;
}

struct TDialogAnswer {
  std::string typed;
  bool ok = true;
  bool seen = false;
};

// The dialog fills its fields after its init message, so the answer is typed
// a moment later from a timer that the dialog's own message loop runs.
TDialogAnswer* gAnswer = nullptr;
HWND gDialog = nullptr;

void CALLBACK TypeAnswer(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  try {
    if (!gAnswer || !gDialog) return;
    if (gAnswer->ok) {
      if (HWND field = FileNameField(gDialog)) SetWindowTextA(field, gAnswer->typed.c_str());
      PostMessageA(gDialog, WM_COMMAND, IDOK, 0);
    } else {
      PostMessageA(gDialog, WM_COMMAND, IDCANCEL, 0);
    }
  } catch (...) {
  }
}

void Answer(minihost::TMessageBoxCapture& capture, TDialogAnswer& answer) {
  gAnswer = &answer;
  capture.otherDialog = [&answer](void* window) {
    answer.seen = true;
    gDialog = static_cast<HWND>(window);
    SetTimer(nullptr, 0, 100, &TypeAnswer);
  };
}

class FileDialogs : public testing::Test {
 protected:
  void SetUp() override {
    folder = GetWorkspaceFolder();
    for (const char* name : {"typed name.tsw", "saved.tsw"}) DeleteFileA((folder + name).c_str());
  }
  std::string folder;
};

TEST_F(FileDialogs, SaveDialogAddsTheWorkspaceExtensionToATypedName) {
  minihost::TMessageBoxCapture capture;
  TDialogAnswer answer{folder + "typed name", true};
  Answer(capture, answer);
  std::string path = folder + GetDefaultWorkspaceName();
  ASSERT_TRUE(RunSaveFileDialog(LoadResString(21, 0), path, nullptr));
  EXPECT_TRUE(answer.seen);
  EXPECT_EQ(path, folder + "typed name.tsw");
  EXPECT_TRUE(capture.Boxes().empty());
}

TEST_F(FileDialogs, CancelledDialogsThrowCancelAndOpenNothing) {
  minihost::TMessageBoxCapture capture;
  TDialogAnswer answer;
  answer.ok = false;
  Answer(capture, answer);
  EXPECT_THROW(FFile(FFile::OpenDialogForm{}, folder, LoadResString(21, 0), nullptr), XCancel);
  EXPECT_TRUE(answer.seen);
  answer.seen = false;
  EXPECT_THROW(FFile(FFile::SaveDialogForm{}, GetDefaultWorkspaceName(), folder,
                     LoadResString(21, 0), nullptr),
               XCancel);
  EXPECT_TRUE(answer.seen);
}

TEST_F(FileDialogs, SaveDialogFormOpensTheChosenFileForWriting) {
  minihost::TMessageBoxCapture capture;
  TDialogAnswer answer{folder + "saved", true};
  Answer(capture, answer);
  {
    FFile f(FFile::SaveDialogForm{}, GetDefaultWorkspaceName(), folder, LoadResString(21, 0),
            nullptr);
    EXPECT_EQ(f.Path(), folder + "saved.tsw");
    TCurrentFile current(f);
    EXPECT_EQ(WriteCurrentFile("abc", 3), 0u);
  }
  FFile r(folder, "saved.tsw");
  EXPECT_EQ(r.System().GetLength(), 3);
}

TEST_F(FileDialogs, WithoutAParentTheDialogBelongsToTheMainWindow) {
  TRunTime::Start();
  ASSERT_NE(TheApplication, nullptr);
  HWND main = CreateWindowExA(0, "STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  TheApplication->SetMainWindow(main);
  minihost::TMessageBoxCapture capture;
  HWND owner = nullptr;
  capture.otherDialog = [&owner](void* window) {
    owner = GetWindow(static_cast<HWND>(window), GW_OWNER);
    PostMessageA(static_cast<HWND>(window), WM_COMMAND, IDCANCEL, 0);
  };
  std::string path = folder + "*.*";
  EXPECT_FALSE(RunOpenFileDialog(LoadResString(21, 0), path, nullptr));
  EXPECT_EQ(owner, main);
  TheApplication->SetMainWindow(nullptr);
  DestroyWindow(main);
  TRunTime::Stop();
}

// No sharing: while the file is open, no second open gets in.
TEST_F(FileDialogs, AnOpenFileIsNotSharedWithAnotherOpen) {
  FFile f(folder, "saved.tsw", true);
  int32_t code = 0;
  try {
    FFile again(folder, "saved.tsw");
  } catch (const XFileError& e) {
    code = e.Code();
  }
  EXPECT_EQ(code, ERROR_SHARING_VIOLATION);
}

}  // namespace
