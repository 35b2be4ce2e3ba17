/*
 * Checks how observed integer parameters clamp, notify and survive the destruction of their
 * partners. A typical test builds a parameter, attaches a TCounter, changes the value and compares
 * the stored numbers with the count of notifications. The counter's callback runs inside a
 * notification, where a test can note what observers see at that moment, or detach and destroy
 * objects. Plain parameters, low/high pairs and parameters fed from preference records go through
 * similar steps. The fixture stops the runtime before each test, so that a test can expect the
 * preference registry to be empty at its end.
 */
#include "core/framework/Parameter.h"
#include "base/RunTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts the notifications it gets; may run an action inside one.
class TCounter : public TParameterUI {
 public:
  explicit TCounter(TParameter* p = nullptr) : TParameterUI(p) {}
  void ParameterChanged(uint32_t key) override {
    ++count;
    lastKey = key;
    // The callback comes last: it may destroy another observer or the parameter itself, so count
    // and key are stored first and nothing follows it here. An empty callback is skipped, since
    // calling an empty std::function throws.
    if (onChange) onChange();
  }
  int count = 0;
  uint32_t lastKey = 0;
  std::function<void()> onChange;
};

std::vector<uint8_t> Payload(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> b(values.size() * 4);
  size_t i = 0;
  // Four bytes per value, in order. The cast wraps a negative number to its 32-bit pattern, -5 to
  // 0xFFFFFFFB, which the record tests expect to come back as -5 and be clamped.
  for (int32_t v : values) PutRecordU32(&b[4 * i++], uint32_t(v));
  return b;
}

class Parameters : public testing::Test {
 protected:
  // Preference parameters join the registry: keep static objects out of it.
  void SetUp() override { TRunTime::Stop(); }
};

// The bounds may come in either order: 255 and 1 give 1..255. A start value outside them is
// clamped before it is kept as the default as well, so for (0, 1, 255) both are 1.
TEST_F(Parameters, ConstructorOrdersTheBoundsAndClampsTheDefault) {
  struct Case {
    int32_t value, a, b, minimum, maximum, start;
  } cases[] = {
      {200, 255, 1, 1, 255, 200}, {0, 1, 255, 1, 255, 1}, {300, 1, 255, 1, 255, 255},
      {-7, -10, 10, -10, 10, -7}, {5, 5, 5, 5, 5, 5},
  };
  for (const Case& c : cases) {
    TParameter p('Test', c.value, c.a, c.b);
    std::string name = "TParameter(" + std::to_string(c.value) + ", " + std::to_string(c.a) + ", " +
                       std::to_string(c.b) + ")";
    EXPECT_EQ(p.minimum, c.minimum) << name;
    EXPECT_EQ(p.maximum, c.maximum) << name;
    EXPECT_EQ(p.value, c.start) << name;
    EXPECT_EQ(p.defaultValue, c.start) << name;
  }
}

// Clamping comes before the comparison with the old value. Setting 300 at 255 clamps to 255, finds
// no change and stays silent, while 300 at 100 also ends at 255 but notifies once.
TEST_F(Parameters, SetValueClampsAndNotifiesOnlyOnChange) {
  struct Case {
    int32_t start, set, result;
    bool notified;
  } cases[] = {
      {100, 100, 100, false}, {255, 300, 255, false}, {1, -5, 1, false},
      {100, 300, 255, true},  {100, 0, 1, true},      {100, 101, 101, true},
  };
  for (const Case& c : cases) {
    TParameter p('Test', c.start, 1, 255);
    TCounter watcher(&p);
    p.SetValue(c.set);
    std::string name = std::to_string(c.start) + " set to " + std::to_string(c.set);
    EXPECT_EQ(p.value, c.result) << name;
    EXPECT_EQ(watcher.count, c.notified ? 1 : 0) << name;
    if (c.notified) {
      EXPECT_EQ(watcher.lastKey, uint32_t('Test')) << name;
    }
  }
}

// The low value is settled first, within 0..255, and then bounds the high one from below. (100,
// 50) lifts high to 100; (300, 0) cuts low to 255, which leaves 255 as the one possible high.
TEST_F(Parameters, PairConstructorKeepsHighBetweenLowAnd255) {
  struct Case {
    int32_t low, high, wantLow, wantHigh;
  } cases[] = {{32, 224, 32, 224}, {100, 50, 100, 100}, {10, 300, 10, 255}, {-4, 3, 0, 3},
               {300, 0, 255, 255}};
  for (const Case& c : cases) {
    TDoubleParameter p('Pair', c.low, c.high);
    std::string name = "(" + std::to_string(c.low) + ", " + std::to_string(c.high) + ")";
    EXPECT_EQ(p.Low(), c.wantLow) << name;
    EXPECT_EQ(p.High(), c.wantHigh) << name;
    EXPECT_EQ(p.defaultHigh, c.wantHigh) << name;
  }
}

// SetLow shifts both values and keeps their distance, here 224 - 32 = 192, so low can rise no
// further than 255 - 192 = 63: asking for 100 gives (63, 255). SetHigh leaves low alone and clamps
// into low..255. Moving both values counts as one notification.
TEST_F(Parameters, PairMovesTogetherOnLowAndClampsHigh) {
  enum Op { kLow, kHigh };
  struct Case {
    const char* name;
    Op op;
    int32_t v, low, high, notifications;
  } cases[] = {
      {"low 100 keeps the distance", kLow, 100, 63, 255, 1},
      {"low below 0", kLow, -20, 0, 192, 1},
      {"low unchanged", kLow, 32, 32, 224, 0},
      {"low 40 moves both", kLow, 40, 40, 232, 1},
      {"high below low", kHigh, 10, 32, 32, 1},
      {"high past 255", kHigh, 300, 32, 255, 1},
      {"high unchanged", kHigh, 224, 32, 224, 0},
  };
  for (const Case& c : cases) {
    TDoubleParameter p('Pair', 32, 224);
    TCounter watcher(&p);
    if (c.op == kLow) p.SetLow(c.v);
    else p.SetHigh(c.v);
    EXPECT_EQ(p.Low(), c.low) << c.name;
    EXPECT_EQ(p.High(), c.high) << c.name;
    EXPECT_EQ(watcher.count, c.notifications) << c.name;
  }
  // The distance is now 223, which puts the highest possible low at 255 - 223 = 32, the value it
  // already has; 40 clamps to that and counts as no change.
  TDoubleParameter top('Pair', 32, 255);
  TCounter watcher(&top);
  top.SetLow(40);  // the pair cannot move up any further
  EXPECT_EQ(top.Low(), 32);
  EXPECT_EQ(watcher.count, 0);
}

// Set as a plain parameter (as any caller holding a TParameter does), a pair
// still never has its low value above its high one.
TEST_F(Parameters, PairSetThroughThePlainParameterKeepsLowAtMostHigh) {
  // A write through the base leaves the high value where it is unless the new low passes it: 100
  // gives (100, 224), where SetLow(100) would give (63, 255), and 240 pulls high up to 240.
  struct Case {
    const char* name;
    int32_t v, low, high, notifications;
  } cases[] = {
      {"inside the pair", 100, 100, 224, 1},
      {"above the high value", 240, 240, 240, 1},
      {"past 255", 300, 255, 255, 1},
      {"below 0", -5, 0, 224, 1},
      {"unchanged", 32, 32, 224, 0},
  };
  for (const Case& c : cases) {
    TDoubleParameter pair('Pair', 32, 224);
    TCounter watcher(&pair);
    // The end values alone would miss a bad state in between, so the callback records the pair as
    // an observer sees it during the notification.
    std::vector<std::pair<int32_t, int32_t>> seen;
    watcher.onChange = [&] { seen.push_back({pair.Low(), pair.High()}); };
    TParameter& plain = pair;
    plain.SetValue(c.v);
    EXPECT_EQ(pair.Low(), c.low) << c.name;
    EXPECT_EQ(pair.High(), c.high) << c.name;
    EXPECT_EQ(watcher.count, c.notifications) << c.name;
    for (const auto& [low, high] : seen) EXPECT_LE(low, high) << c.name;
  }
}

// Reset restores the two values as separate changes, so it can notify twice, while SetLow moves
// both with one notification. The counter is zeroed before each Reset to leave out the setup
// calls.
TEST_F(Parameters, PairResetTouchesHighOnlyWhenItDiffers) {
  TDoubleParameter p('Pair', 32, 224);
  TCounter watcher(&p);
  p.SetLow(0);  // (0, 192)
  p.SetHigh(224);
  watcher.count = 0;
  p.Reset();
  EXPECT_EQ(p.Low(), 32);
  EXPECT_EQ(p.High(), 224);
  EXPECT_EQ(watcher.count, 1) << "high already at its default";

  // The distance is 192 again, so low 50 puts high at 242; both now differ from their defaults and
  // Reset reports two changes.
  p.SetLow(50);  // (50, 242)
  watcher.count = 0;
  p.Reset();
  EXPECT_EQ(p.Low(), 32);
  EXPECT_EQ(p.High(), 224);
  EXPECT_EQ(watcher.count, 2);
}

// Going from (0, 10) to the default low alone would show 128 above 10. The expected sequence lifts
// high to 128 together with low and then sets 144, so both notifications show a valid pair.
TEST_F(Parameters, PairResetNeverShowsObserversALowAboveTheHigh) {
  TDoubleParameter p('Pair', 128, 144);
  p.SetLow(0);    // (0, 16)
  p.SetHigh(10);  // (0, 10): the high value below the default low
  // Attached after the setup calls, so that the list holds nothing but the steps of Reset.
  TCounter watcher(&p);
  std::vector<std::pair<int32_t, int32_t>> seen;
  watcher.onChange = [&] { seen.push_back({p.Low(), p.High()}); };
  p.Reset();
  const std::vector<std::pair<int32_t, int32_t>> expected = {{128, 128}, {128, 144}};
  EXPECT_EQ(seen, expected);
}

// A record counts only if its key matches and its payload has the exact size, four bytes for a
// plain parameter and eight for a pair; otherwise the value stays and nobody is told. An accepted
// value is clamped like any other write, so 999 becomes 255, and an equal one stays silent.
TEST_F(Parameters, RecordsAreCheckedForKeyAndLengthAndClamped) {
  struct Case {
    const char* name;
    uint32_t key;
    std::vector<uint8_t> payload;
    int32_t value, notifications;
  } single[] = {
      {"in range", 'Test', Payload({42}), 42, 1},
      {"999 for 1..255", 'Test', Payload({999}), 255, 1},
      {"same value", 'Test', Payload({100}), 100, 0},
      {"eight bytes", 'Test', Payload({42, 42}), 100, 0},
      {"foreign key", 'Tesu', Payload({42}), 100, 0},
  };
  for (const Case& c : single) {
    TPreferenceParameter p('Test', 100, 1, 255);
    TCounter watcher(&p);
    p.ReadRecord(c.key, uint32_t(c.payload.size()), c.payload.data(), false);
    EXPECT_EQ(p.value, c.value) << c.name;
    EXPECT_EQ(watcher.count, c.notifications) << c.name;
  }

  // Low is the first number of the payload and wins over high: {200, 100} becomes (200, 200). Both
  // values arrive with one notification, unlike in Reset.
  struct PairCase {
    const char* name;
    uint32_t key;
    std::vector<uint8_t> payload;
    int32_t low, high, notifications;
  } pairs[] = {
      {"in range", 'Pair', Payload({10, 20}), 10, 20, 1},
      {"high below low", 'Pair', Payload({200, 100}), 200, 200, 1},
      {"both out of range", 'Pair', Payload({-5, 999}), 0, 255, 1},
      {"four bytes", 'Pair', Payload({10}), 32, 224, 0},
      {"foreign key", 'Paiq', Payload({10, 20}), 32, 224, 0},
  };
  for (const PairCase& c : pairs) {
    TDoubleParameter p('Pair', 32, 224);
    TCounter watcher(&p);
    p.ReadRecord(c.key, uint32_t(c.payload.size()), c.payload.data(), true);
    EXPECT_EQ(p.Low(), c.low) << c.name;
    EXPECT_EQ(p.High(), c.high) << c.name;
    EXPECT_EQ(watcher.count, c.notifications) << c.name;
  }
}

// An observer keeps one parameter per key, so attaching it to second under 'Same' detaches it from
// first, while 'Othr' is another key and stays. The final count of 2 is one change of second and
// one of other.
TEST_F(Parameters, ObserverWatchesOneParameterPerKey) {
  TParameter first('Same', 1, 0, 9);
  TParameter second('Same', 1, 0, 9);
  TParameter other('Othr', 1, 0, 9);
  TCounter watcher(&first);
  other.AddObserver(&watcher);
  second.AddObserver(&watcher);  // replaces first under the shared key
  EXPECT_EQ(watcher.Observed('Same'), &second);
  EXPECT_EQ(watcher.Observed('Othr'), &other);
  EXPECT_FALSE(first.HasObserver(&watcher));
  first.SetValue(5);
  EXPECT_EQ(watcher.count, 0);
  second.SetValue(5);
  other.SetValue(5);
  EXPECT_EQ(watcher.count, 2);
  other.RemoveObserver(&watcher);
  EXPECT_EQ(watcher.Observed('Othr'), nullptr);
}

TEST_F(Parameters, TwoObserverBasesWatchParametersOfTheSameKey) {
  // Two separate TParameterUI bases, each keeping its own watched parameters: a and b share 'Same'
  // without one replacing the other. The casts below choose the base, as a direct conversion to
  // TParameterUI would be ambiguous. One override serves both bases, so the count reaches 2.
  struct TSliderUI : TParameterUI {};
  struct TTwoThumbs : TSliderUI, TDoubleParameterUI {
    void ParameterChanged(uint32_t) override { ++count; }
    int count = 0;
  } slider;
  TParameter a('Same', 1, 0, 9);
  TParameter b('Same', 1, 0, 9);
  a.AddObserver(static_cast<TSliderUI*>(&slider));
  b.AddObserver(static_cast<TDoubleParameterUI*>(&slider));
  a.SetValue(2);
  b.SetValue(2);
  EXPECT_EQ(slider.count, 2);
}

TEST_F(Parameters, ObserversMayDetachDuringANotification) {
  TParameter p('Test', 1, 0, 9);
  auto a = std::make_unique<TCounter>(&p);
  auto b = std::make_unique<TCounter>(&p);
  TCounter quitter(&p);
  int calls = 0;
  // Whichever of the two is told first destroys the other, which is then
  // not told at all.
  a->onChange = [&] { ++calls; b.reset(); };
  // On the second change the survivor resets a pointer that is already empty, which does nothing,
  // so calls grows by one again.
  b->onChange = [&] { ++calls; a.reset(); };
  // Removing itself while being told must not upset the walk over the observers; its count stays 1
  // after the second change.
  quitter.onChange = [&] { p.RemoveObserver(&quitter); };
  p.SetValue(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(quitter.count, 1);
  p.SetValue(3);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(quitter.count, 1);
}

// The parameter is deleted while its own SetValue is still running, so the notification must end
// there without telling the other observer. Which observer comes first is left open, hence the
// sum. The destructor also has to clear the observers' links, or Observed would return a dangling
// pointer.
TEST_F(Parameters, ParameterDestroyedByItsObserverStopsNotifying) {
  auto p = std::make_unique<TParameter>('Test', 1, 0, 9);
  TCounter a(p.get());
  TCounter b(p.get());
  a.onChange = [&] { p.reset(); };
  b.onChange = [&] { p.reset(); };
  p->SetValue(2);
  EXPECT_EQ(a.count + b.count, 1);
  EXPECT_EQ(a.Observed('Test'), nullptr);
  EXPECT_EQ(b.Observed('Test'), nullptr);
}

// Whichever side goes first must remove the link that the other side holds, since the survivor is
// still used afterwards.
TEST_F(Parameters, ObserverAndParameterMayBeDestroyedInEitherOrder) {
  {
    auto p = std::make_unique<TParameter>('Test', 1, 0, 9);
    auto o = std::make_unique<TCounter>(p.get());
    p.reset();
    EXPECT_EQ(o->Observed('Test'), nullptr);
  }
  {
    auto p = std::make_unique<TPreferenceParameter>('Test', 1, 0, 9);
    auto o = std::make_unique<TCounter>(p.get());
    TCounter stays(p.get());
    // The address is kept because o.get() is null after the reset; it serves to ask whether the
    // list still holds the entry.
    const TParameterUI* gone = o.get();
    o.reset();
    EXPECT_FALSE(p->HasObserver(gone));
    EXPECT_TRUE(p->HasObserver(&stays));
    p->SetValue(4);  // tells only the one left (a gone one would be a use after free)
    EXPECT_EQ(stays.count, 1);
  }
  // TPreferenceParameter joins the static registry when built; its destruction at the end of the
  // block must have taken it out.
  EXPECT_EQ(FPreference::sFirst, nullptr);
}

}  // namespace

namespace {

// The watcher is attached to 'Bbbb' and then to 'Aaaa', yet the write goes to 'Aaaa': the first
// watched parameter is not the one attached earliest. The write takes the usual path, so 40 is
// clamped to 10 and the parameter's other observers are told.
TEST_F(Parameters, SetParameterValueWritesTheFirstWatchedParameterClamped) {
  TParameter first('Aaaa', 5, 0, 10), second('Bbbb', 5, 0, 10);
  TCounter watcher;
  second.AddObserver(&watcher);
  first.AddObserver(&watcher);
  TCounter other(&first);
  watcher.SetParameterValue(40);
  EXPECT_EQ(first.value, 10);
  EXPECT_EQ(second.value, 5);
  EXPECT_EQ(other.count, 1);
  watcher.SetParameterValue(10);  // unchanged: nobody told
  EXPECT_EQ(other.count, 1);
  TCounter alone;
  alone.SetParameterValue(3);  // watches nothing: nothing happens
  EXPECT_EQ(alone.FirstObserved(), nullptr);
}

}  // namespace
