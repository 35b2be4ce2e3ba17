// Progress polling with a fake clock and queue: the silent first second, the
// key checks and redraws they space out, and the arithmetic of the bar.
#include "core/framework/Progress.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class TFakeProgressPlatform final : public IProgressPlatform {
 public:
  uint32_t Milliseconds() override { return now; }
  bool EscapePending() override {
    // The time is noted before the answer, so a poll that cancels is recorded as well.
    keyChecks.push_back(now);
    return escape;
  }
  void UpdateBar(const TProgress& record) override {
    redraws.push_back(now);
    // An empty range has no position and is noted as -1.
    positions.push_back(ProgressPosition(record).value_or(-1));
  }
  void DestroyBar() override { ++destroyed; }

  uint32_t now = 0;
  bool escape = false;
  std::vector<uint32_t> keyChecks, redraws;
  std::vector<int32_t> positions;
  int destroyed = 0;
};

struct Progress : testing::Test {
  // The polling code reaches the fake through this pointer, so TearDown clears it before the
  // fixture and its fake are destroyed.
  void SetUp() override { SetProgressPlatform(&fake); }
  void TearDown() override { SetProgressPlatform(nullptr); }
  TFakeProgressPlatform fake;

};

TEST_F(Progress, FirstSecondIsSilentAndEscCancelsAtTheFirstPollAfterIt) {
  fake.now = 5000;
  TProgress p = StartProgress(14, 0, 100);
  EXPECT_EQ(p.start, 5000u);
  EXPECT_EQ(p.lastKeyCheck, 5000u);
  EXPECT_EQ(p.lastRedraw, 5000u);
  EXPECT_EQ(p.current, 0);
  fake.escape = true;  // pressed at once
  // Silence lasts through exactly 1000 ms, so 6000 still passes and 6001 is the first poll to look
  // at the key. Silent polls store the current value all the same.
  for (uint32_t t : {5000u, 5900u, 6000u}) {
    fake.now = t;
    EXPECT_TRUE(PollProgress(p, 7)) << "at " << t - 5000;
  }
  EXPECT_TRUE(fake.keyChecks.empty());
  EXPECT_TRUE(fake.redraws.empty());
  EXPECT_EQ(p.current, 7);
  fake.now = 6001;
  EXPECT_FALSE(PollProgress(p, 8));
  EXPECT_EQ(fake.keyChecks, std::vector<uint32_t>{6001});
  EXPECT_TRUE(fake.redraws.empty()) << "a cancel is given before any redraw";
}

TEST_F(Progress, KeyChecksComeMoreThan50AndRedrawsMoreThan200MillisecondsApart) {
  // The clock starts at 0 and both spacings count from there, so the first poll past 1000 ms
  // checks the key and redraws. More than 50 ms apart means steps of 51 here, more than 200 means
  // steps of 201. Redraws keep their own time: 1202 is no key check. At 1202 the current value is
  // 202 of 1000, shown as 20.
  TProgress p = StartProgress(7, 0, 1000);
  for (uint32_t t = 1001; t <= 1500; ++t) {
    fake.now = t;
    ASSERT_TRUE(PollProgress(p, int32_t(t - 1000)));
  }
  EXPECT_EQ(fake.keyChecks, (std::vector<uint32_t>{1001, 1052, 1103, 1154, 1205, 1256, 1307, 1358, 1409, 1460}));
  EXPECT_EQ(fake.redraws, (std::vector<uint32_t>{1001, 1202, 1403}));
  EXPECT_EQ(fake.positions, (std::vector<int32_t>{0, 20, 40}));
}

TEST_F(Progress, ClockWrapDoesNotEndTheSilentSecondEarly) {
  // This is 256 ms before the 32-bit clock wraps. 0x2E0 is 736, so 256 + 736 = 992 ms have passed,
  // and 0x2F0 makes it 1008. Unsigned subtraction yields these spans; comparing the raw times
  // would not.
  fake.now = 0xFFFFFF00u;
  TProgress p = StartProgress(2, 0, 0);
  fake.escape = true;
  fake.now = 0x000002E0u;  // 992 ms later, across the wrap
  EXPECT_TRUE(PollProgress(p, 0));
  fake.now = 0x000002F0u;
  EXPECT_FALSE(PollProgress(p, 0));
}

// The three closings are the scope left by the exception, the scope left normally and the direct
// call; none of them needs a bar to have been drawn.
TEST_F(Progress, WindowScopeClosesTheBarAlsoWhenTheOperationThrows) {
  try {
    TProgressWindowScope scope;
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  { TProgressWindowScope scope; }
  CloseProgressWindow();
  EXPECT_EQ(fake.destroyed, 3);
}

// The result is (current - minimum) * 100 / (maximum - minimum), truncated. In the last row the
// distance is 4294967295 over a range of 1, and the result is capped at 2147483647.
TEST(ProgressArithmetic, PositionIsTheShareOfTheRangeInSixtyFourBits) {
  struct Case {
    int32_t current, minimum, maximum, position;
  } cases[] = {
      {50, 0, 200, 25},
      {30000000, 0, 40000000, 75},  // x 100 overflows 32 bits
      {2000000000, 0, 2100000000, 95},
      {0, 0, 100, 0},
      {100, 0, 100, 100},
      {2, 0, 3, 66},               // toward zero
      {5, -5, 15, 50},
      {-1, 0, 1000, 0},            // toward zero, not down
      {-1, 0, 100, -1},            // below the range; the control clamps
      {2147483647, -2147483647 - 1, -2147483647, 2147483647},
  };
  for (const Case& c : cases) {
    TProgress p{0, 0, 0, 1, c.minimum, c.maximum, c.current, true};
    EXPECT_EQ(ProgressPosition(p), c.position) << c.current << " of " << c.minimum << ".." << c.maximum;
  }
  // A maximum equal to the minimum and one below it both yield no value, which avoids a division
  // by zero or by a negative range.
  for (int32_t maximum : {10, 5}) {
    TProgress p{0, 0, 0, 1, 10, maximum, 7, true};
    EXPECT_FALSE(ProgressPosition(p)) << "no range up to " << maximum << ": the bar keeps its position";
  }
}

TEST(ProgressArithmetic, BarSitsOverTheBottomBarOrTheClientsBottomStrip) {
  const VRect client{0, 0, 400, 600};
  const VRect bottomBar{370, 0, 400, 600};
  // Edges read top, left, bottom, right. Over a bottom bar the rectangle is inset by 1 on every
  // side but the bottom; without one it takes the given height from the client's bottom, 400 - 17
  // = 383.
  EXPECT_EQ(ProgressBarRect(&bottomBar, client, 17), (VRect{371, 1, 400, 599}));
  EXPECT_EQ(ProgressBarRect(nullptr, client, 17), (VRect{383, 0, 400, 600}));
  const VRect offset{10, 20, 110, 220};
  EXPECT_EQ(ProgressBarRect(nullptr, offset, 16), (VRect{94, 20, 110, 220}));
}

// The split is left + width * position / 100, rounded to the nearest: 17% of 3 is 0.51 and gives
// 1, while 1% is 0.03 and gives 0.
TEST(ProgressArithmetic, SplitIsTheRoundedShareOfTheClientWidth) {
  struct Case {
    int32_t left, width, position, split;
  } cases[] = {
      {0, 200, 50, 100}, {0, 200, 0, 0}, {0, 200, 100, 200}, {0, 101, 50, 51},  // 50.5 rounds up
      {0, 99, 50, 50},   {0, 3, 1, 0},   {0, 3, 17, 1},      {5, 200, 50, 105},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressSplit(c.left, c.width, c.position, 0, 100), c.split)
        << c.position << "% of " << c.width << " from " << c.left;
  EXPECT_EQ(ProgressSplit(4, 100, 3, 3, 3), 4) << "an empty range leaves the bar empty";
}

}  // namespace
