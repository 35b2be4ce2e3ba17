// The Choke dialog itself, run modally in the test program over the module's
// template, driven from the loop driver's timer inside its own loop with
// real keys: what typing and the slider make of the amount it edits, and
// how it closes.
#include "minihost/win/LoopDriver.h"
#include "ui/ChokeDialog.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using minihost::PressKeys;

// Counts its beeps instead of sounding them.
class TChokeDialogUnderTest : public CChokeDialog {
 public:
  using CChokeDialog::CChokeDialog;
  int32_t beeps = 0;

 protected:
  void Beep() override { ++beeps; }
};

std::string Text(HWND window) {
  char text[64] = {};
  GetWindowTextA(window, text, int(sizeof text));
  return text;
}

// What the dialog showed before it closed.
struct TSeen {
  std::string text;
  int32_t slider = 99;
  DWORD selectionStart = 99, selectionEnd = 99;
};

struct TDialogRun {
  INT_PTR result = 0;
  int32_t beeps = 0;
  TSeen seen;
  std::string failure;
};

// Opens the dialog on the amount, waits for the edit to have the focus,
// presses the keys one by one (a key of 0 moves the focus to the slider),
// waits for the edit to show `shows`, then closes it with the last key.
TDialogRun RunDialog(int32_t& amount, const std::vector<WORD>& keys, const std::string& shows,
                     WORD closeKey) {
  TChokeDialogUnderTest dialog(&amount);
  TDialogRun run;
  minihost::TLoopDriver driver;
  driver.WaitFor("the edit has the focus", [&] {
    return dialog.Handle() && GetFocus() == dialog.Item(CChokeDialog::kAmountEdit);
  });
  for (WORD key : keys) {
    if (key == 0)
      driver.Do("focus the slider", [&] { SetFocus(dialog.Item(CChokeDialog::kSlider)); });
    else
      driver.Do("press a key", [key] { PressKeys({key}); });
    driver.Pause(30);
  }
  driver.Pause(60);
  driver.WaitFor("the edit shows " + shows, [&] { return Text(dialog.Item(CChokeDialog::kAmountEdit)) == shows; })
      .Do("look", [&] {
        HWND edit = dialog.Item(CChokeDialog::kAmountEdit);
        run.seen.text = Text(edit);
        run.seen.slider = int32_t(SendMessageW(dialog.Item(CChokeDialog::kSlider), TBM_GETPOS, 0, 0));
        SendMessageW(edit, EM_GETSEL, WPARAM(&run.seen.selectionStart), LPARAM(&run.seen.selectionEnd));
      })
      .Do("close", [closeKey] { PressKeys({closeKey}); });
  driver.Start();
  run.result = dialog.DoModal(nullptr);
  run.beeps = dialog.beeps;
  run.failure = driver.Failure();
  return run;
}

TEST(ChokeDialog, TypedAmountsAreTakenHeldOrRefusedWithABeep) {
  struct {
    const char* name;
    std::vector<WORD> keys;  // typed over the selected "50"
    const char* shows;
    int32_t amount, slider, beeps;
    bool allSelected;  // the text written back and selected
  } const cases[] = {
      {"503 is held at 500", {'5', '0', '3'}, "500", 500, 50, 1, true},
      {"-7 keeps its slider at 0", {VK_SUBTRACT, '7'}, "-7", -7, 0, 0, false},
      {"a lone sign is 0", {VK_SUBTRACT}, "-", 0, 0, 0, false},
      {"an empty edit is 0", {VK_DELETE}, "", 0, 0, 0, false},
      {"letters are refused", {'A', 'B', 'C'}, "50", 50, 5, 3, false},
      {"-503 is held at -500", {VK_SUBTRACT, '5', '0', '3'}, "-500", -500, -50, 1, true},
  };
  for (const auto& c : cases) {
    int32_t amount = 50;
    const TDialogRun run = RunDialog(amount, c.keys, c.shows, VK_RETURN);
    ASSERT_EQ(run.failure, "") << c.name;
    EXPECT_EQ(run.result, IDOK) << c.name;
    EXPECT_EQ(amount, c.amount) << c.name;
    EXPECT_EQ(run.seen.slider, c.slider) << c.name;
    EXPECT_EQ(run.beeps, c.beeps) << c.name;
    const DWORD length = DWORD(std::string(c.shows).size());
    if (c.allSelected) {
      EXPECT_EQ(run.seen.selectionStart, 0u) << c.name;
      EXPECT_EQ(run.seen.selectionEnd, length) << c.name;
    } else {
      EXPECT_EQ(run.seen.selectionStart, length) << c.name << ": the caret at the end";
      EXPECT_EQ(run.seen.selectionEnd, length) << c.name;
    }
  }
}

TEST(ChokeDialog, TheSliderSetsTheAmountInTensAndCancelKeepsIt) {
  // Two steps left from 5 is 3: "30", and Esc keeps it.
  int32_t amount = 50;
  TDialogRun run = RunDialog(amount, {0, VK_LEFT, VK_LEFT}, "30", VK_ESCAPE);
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.result, IDCANCEL);
  EXPECT_EQ(amount, 30);
  EXPECT_EQ(run.seen.slider, 3);
  EXPECT_EQ(run.beeps, 0);
  // The ends of the range: Home gives -500, End 500.
  run = RunDialog(amount, {0, VK_HOME}, "-500", VK_RETURN);
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.result, IDOK);
  EXPECT_EQ(amount, -500);
  EXPECT_EQ(run.seen.slider, -50);
  run = RunDialog(amount, {0, VK_END}, "500", VK_RETURN);
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(amount, 500);
}

TEST(ChokeDialog, ItOpensOnTheAmountAndOkAndEscAnswerAsTheyShould) {
  // An amount whose slider position rounds toward zero, shown as it is.
  for (WORD close : {WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
    int32_t amount = -59;
    const TDialogRun run = RunDialog(amount, {}, "-59", close);
    ASSERT_EQ(run.failure, "");
    EXPECT_EQ(run.result, close == VK_RETURN ? IDOK : IDCANCEL);
    EXPECT_EQ(amount, -59);
    EXPECT_EQ(run.seen.slider, -5);
    EXPECT_EQ(run.seen.selectionStart, 0u) << "the text selected for typing over";
    EXPECT_EQ(run.seen.selectionEnd, 3u);
    EXPECT_EQ(run.beeps, 0);
  }
}

TEST(ChokeDialog, RunChokeDialogGivesTrueForOkOnly) {
  for (WORD close : {WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
    int32_t amount = 120;
    bool result = false;
    minihost::TLoopDriver driver;
    HWND dialog = nullptr;
    driver.WaitFor("the dialog opens", [&] {
          dialog = GetActiveWindow();
          return dialog && GetDlgItem(dialog, CChokeDialog::kAmountEdit) &&
                 GetFocus() == GetDlgItem(dialog, CChokeDialog::kAmountEdit);
        })
        .Do("type 7", [] { PressKeys({'7'}); })
        .WaitFor("7 shown", [&] { return Text(GetDlgItem(dialog, CChokeDialog::kAmountEdit)) == "7"; })
        .Do("close", [close] { PressKeys({close}); });
    driver.Start();
    result = RunChokeDialog(&amount);
    ASSERT_EQ(driver.Failure(), "");
    EXPECT_EQ(result, close == VK_RETURN);
    EXPECT_EQ(amount, 7) << "edited in place either way";
  }
  EXPECT_FALSE(RunChokeDialog(nullptr));
}

}  // namespace
