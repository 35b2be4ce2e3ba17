#include "core/host/MemoryReleaser.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A releaser that answers from a script (0 once the script is used up) and
// logs its name and the mayDiscard flag of every question.
class TScripted : public TMemoryReleaser {
 public:
  TScripted(std::string name, std::vector<uint32_t> answers, std::string* log)
      : fName(std::move(name)), fAnswers(answers.begin(), answers.end()), fLog(log) {}
  uint32_t Release(bool mayDiscard) override {
    *fLog += fName + (mayDiscard ? "!" : "") + " ";
    if (onRelease) onRelease();
    if (fAnswers.empty()) return 0;
    uint32_t a = fAnswers.front();
    fAnswers.pop_front();
    return a;
  }
  std::function<void()> onRelease;

 private:
  std::string fName;
  std::deque<uint32_t> fAnswers;
  std::string* fLog;
};

TEST(ReleaseMemory, WithNoReleaserFreesNothing) {
  EXPECT_EQ(ReleaseMemory(true, 100), 0u);
  EXPECT_EQ(ReleaseMemory(false, 0), 0u);
}

TEST(ReleaseMemory, WalksFromTheNewestReleaserAndStopsAtThreshold) {
  struct Case {
    const char* name;
    std::vector<uint32_t> a, b, c;  // answers of the releasers made first to last
    uint32_t wanted;
    uint32_t freed;
    const char* asked;
  } cases[] = {
      // Registry order is newest first: c, b, a.
      {"enough from the first", {}, {}, {50}, 40, 50, "c "},
      {"one short of wanted is enough", {}, {}, {39}, 40, 39, "c "},
      {"adds up along the list", {10}, {10}, {10}, 30, 30, "c b a "},
      {"empty lap ends the walk", {}, {}, {}, 30, 0, "c b a "},
      {"goes round while it progresses", {5, 5}, {}, {5}, 100, 15, "c b a c b a c b a "},
      {"wanting 0 empties everything", {1}, {1}, {1}, 0, 3, "c b a c b a "},
      {"wanting 1 stops after one answer", {}, {}, {}, 1, 0, "c "},
  };
  for (const Case& k : cases) {
    std::string log;
    {
      TScripted a("a", k.a, &log), b("b", k.b, &log), c("c", k.c, &log);
      EXPECT_EQ(ReleaseMemory(false, k.wanted), k.freed) << k.name;
      EXPECT_EQ(log, k.asked) << k.name;
    }
    EXPECT_EQ(ReleaseMemory(true, 0), 0u) << k.name << ": registry left behind";
  }
}

TEST(ReleaseMemory, NextWalkGoesOnWhereThePreviousStopped) {
  std::string log;
  TScripted a("a", {10, 10}, &log), b("b", {10, 10}, &log), c("c", {10, 10}, &log);
  EXPECT_EQ(ReleaseMemory(false, 20), 20u);
  EXPECT_EQ(log, "c b ");
  log.clear();
  // Starting at a, the lap closes when the walk is back at a.
  EXPECT_EQ(ReleaseMemory(true, 0), 60u - 20u);
  EXPECT_EQ(log, "a! c! b! a! c! b! a! c! b! ");
}

TEST(ReleaseMemory, AfterTheLastReleaserTheNextWalkStartsAtTheHead) {
  std::string log;
  TScripted a("a", {10}, &log), b("b", {10}, &log);
  EXPECT_EQ(ReleaseMemory(true, 20), 20u);
  log.clear();
  EXPECT_EQ(ReleaseMemory(true, 5), 0u);
  EXPECT_EQ(log, "b! a! ");
}

TEST(ReleaseMemory, DestroyingTheReleaserAtTheCursorMovesTheCursorOn) {
  std::string log;
  TScripted a("a", {}, &log);
  auto b = std::make_unique<TScripted>("b", std::vector<uint32_t>{}, &log);
  TScripted c("c", {10}, &log);
  EXPECT_EQ(ReleaseMemory(true, 10), 10u);  // cursor now at b
  b.reset();
  log.clear();
  ReleaseMemory(true, 5);
  EXPECT_EQ(log, "a! c! ");
}

TEST(ReleaseMemory, SurvivesReleasersDestroyedDuringTheWalk) {
  std::string log;
  auto a = std::make_unique<TScripted>("a", std::vector<uint32_t>{}, &log);
  auto b = std::make_unique<TScripted>("b", std::vector<uint32_t>{}, &log);
  auto c = std::make_unique<TScripted>("c", std::vector<uint32_t>{4}, &log);
  // c frees by destroying b, its successor and the next to be asked.
  c->onRelease = [&] { b.reset(); };
  EXPECT_EQ(ReleaseMemory(true, 0), 4u);
  EXPECT_EQ(log, "c! a! c! a! ");
  // The releaser a walk started from goes away: the lap closes at its successor.
  log.clear();
  c->onRelease = nullptr;
  TScripted d("d", {}, &log);
  auto e = std::make_unique<TScripted>("e", std::vector<uint32_t>{4}, &log);
  a->onRelease = [&] { e.reset(); };
  // Registry e d c a; the cursor is at the head after the first walk.
  EXPECT_EQ(ReleaseMemory(true, 0), 4u);
  EXPECT_EQ(log, "e! d! c! a! d! c! a! ");
}

TEST(ReleaseMemory, AReleaserThatThrowsDoesNotDisableLaterWalks) {
  std::string log;
  TScripted a("a", {10}, &log);
  TScripted b("b", {}, &log);
  b.onRelease = [] { throw std::runtime_error("releaser failed"); };
  EXPECT_THROW(ReleaseMemory(true, 10), std::runtime_error);
  b.onRelease = nullptr;
  log.clear();
  // The failed walk left its cursor at a, which is asked next.
  EXPECT_EQ(ReleaseMemory(true, 10), 10u);
  EXPECT_EQ(log, "a! ");
}

}  // namespace
