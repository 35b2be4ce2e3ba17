// Save and apply, and Exit with its question, end the run with the host
// result the user chose.
#include "core/framework/Application.h"
#include "core/framework/HostDoc.h"
#include "core/framework/Messages.h"
#include "core/framework/RunTime.h"
#include "core/host/PlugIn.h"
#include "tests/support/Boxes.h"

#include <gtest/gtest.h>

#include <optional>

#if defined(_WIN32)
#include <windows.h>
#else
#include "core/framework/posix/NativeMessages.h"
#endif

namespace {

class ApplicationCommands : public testing::Test {
 protected:
  void SetUp() override {
    saved = FilterRect;
    FilterRect = {0, 0, 20, 30};
    TRunTime::Start();
    ASSERT_NE(TheApplication, nullptr);
    QuitAsked();  // nothing asked before the command
  }
  void TearDown() override {
    TRunTime::Stop();
    FilterRect = saved;
  }
  // The code the command asked the loop to end with, if it asked.
  std::optional<int32_t> QuitAsked() {
#if defined(_WIN32)
    MSG m;
    if (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return int32_t(m.wParam);
    return std::nullopt;
#else
    const int32_t code = TheApplication->QuitCode();
    TheApplication->Quit(kNone);
    if (code == kNone) return std::nullopt;
    return code;
#endif
  }
  void Answer(int32_t answer) {
#if defined(_WIN32)
    boxes.AnswerNext(answer == kAnswerYes ? IDYES : answer == kAnswerNo ? IDNO : IDCANCEL);
#else
    AnswerNativeQuestion(answer);
#endif
  }
  static constexpr int32_t kNone = -424242;
  VRect saved;
  TBoxWatch boxes;
};

TEST_F(ApplicationCommands, SaveAndApplyEndsWith0AndAnUnchangedExitWith1110WithoutAQuestion) {
  EXPECT_TRUE(TheApplication->DoCommand(32768));
  EXPECT_EQ(QuitAsked(), 0);
  for (uint32_t exit : {32771u, 32778u}) {
    EXPECT_TRUE(TheApplication->DoCommand(exit));
    EXPECT_EQ(QuitAsked(), 1110) << exit;
  }
  THostDoc::Instance().modified = false;
  EXPECT_TRUE(TheApplication->DoCommand(32771));
  EXPECT_EQ(QuitAsked(), 1110);
  EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(ApplicationCommands, ExitOnAChangedDocumentAsksAndEndsAsAnswered) {
  THostDoc::Instance().modified = true;
  const struct {
    int32_t answer;
    std::optional<int32_t> result;
  } cases[] = {{kAnswerYes, 0}, {kAnswerNo, 1110}, {kAnswerCancel, std::nullopt}};
  for (const auto& c : cases) {
    Answer(c.answer);
    EXPECT_TRUE(TheApplication->DoCommand(32771));
    EXPECT_EQ(QuitAsked(), c.result) << "answer " << c.answer;
    std::vector<TShownBox> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, LoadResString(25, 0));
    EXPECT_EQ(shown[0].kind, kMessageWarning);
  }
}

TEST_F(ApplicationCommands, OtherCommandsAreNotTheApplications) {
  EXPECT_FALSE(TheApplication->DoCommand(40000));
  EXPECT_FALSE(QuitAsked().has_value());
}

}  // namespace
