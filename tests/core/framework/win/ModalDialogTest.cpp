// The modal dialog base over a template of the module's resources (the test
// program links them): the answer of the dialog's own is what it gives.
#include "core/framework/win/ModalDialog.h"
#include "minihost/win/LoopDriver.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Counts its initialisations, so a test can tell that the dialog was set up exactly once.
class TCountingDialog : public CModalDialog {
 public:
  TCountingDialog() : CModalDialog(226) {}
  int32_t inits = 0;

 protected:
  bool OnInitDialog() override {
    ++inits;
    return true;
  }
};

// A quit message left in the thread's queue would end the message loop of whichever test runs
// next.
void DropQuit() {
  MSG m;
  while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

TEST(ModalDialog, OkAndCancelEndItWithTheirIds) {
  for (int button : {IDOK, IDCANCEL}) {
    TCountingDialog dialog;
    minihost::TLoopDriver driver;
    // DoModal blocks until the dialog ends, so the steps are queued beforehand and run from inside
    // the dialog's loop, once its handle exists.
    driver.WaitFor("the dialog opens", [&] { return dialog.Handle() != nullptr; })
        .Do("press the button", [&] {
          PostMessageW(dialog.Handle(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                       LPARAM(dialog.Item(button)));
        });
    driver.Start();
    EXPECT_EQ(dialog.DoModal(nullptr), button);
    EXPECT_EQ(driver.Failure(), "");
    EXPECT_EQ(dialog.inits, 1);
    EXPECT_EQ(dialog.Handle(), nullptr);
  }
}

TEST(ModalDialog, ALoopEndedByAQuitMessageIsACancel) {
  TCountingDialog dialog;
  minihost::TLoopDriver driver;
  driver.WaitFor("the dialog opens", [&] { return dialog.Handle() != nullptr; })
      .Do("quit", [] { PostQuitMessage(3); });
  // The quit code 3 is not what DoModal returns: the caller sees a plain cancel.
  driver.Start();
  EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
  DropQuit();
}

TEST(ModalDialog, AMissingTemplateGivesMinusOne) {
  class TMissing : public CModalDialog {
   public:
    // No template has this number, so no dialog opens and no driver is needed to end one.
    TMissing() : CModalDialog(29999) {}
  } dialog;
  EXPECT_EQ(dialog.DoModal(nullptr), -1);
}

}  // namespace
