/*
 * Exercises a document's undo history, its stroke stepping, its view list and its release of
 * memory, using actions that leave traces. A test action flips bits in a shared word and logs its
 * name on Apply and "~name" on destruction, so the word tells which actions are in effect and the
 * log tells the order of calls and deletions. Actions go to the document as raw pointers and the
 * document destroys them. The later tests use the host document, which lives between
 * TRunTime::Start and Stop, and drop its actions through Release or the ReleaseMemory walk.
 */
#include "core/framework/Cursor.h"
#include "core/framework/Document.h"
#include "core/framework/HostDoc.h"
#include "core/host/MemoryReleaser.h"
#include "base/RunTime.h"
#include "module/PlugInEntry.h"

#include <gtest/gtest.h>

#include "paths/DocumentPath.h"

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An action that XORs its mask into the document's "channel" word, logs its
// applies and its destruction, and can fail or run code inside Apply.
class TTestAction : public FAction {
 public:
  // The channel and the log must outlive the action, because its destructor still writes to the
  // log. The default size of 100 is the unit in which the drop and release tests count freed
  // memory.
  TTestAction(std::string name, uint32_t state, bool step, uint32_t* channel, std::string* log,
              uint32_t mask = 1, uint32_t size = 100)
      : fName(std::move(name)), fChannel(channel), fLog(log), fMask(mask), fSize(size) {
    // These two fields are inherited, so they cannot stand in the initialiser list above.
    modifiedState = state;
    newStep = step;
  }
  ~TTestAction() override { *fLog += "~" + fName + " "; }
  // XOR is its own inverse, so the same call does, undoes and redoes the change. With mask 4 the
  // channel goes 0, 4, 0. The name is logged first, so a failed attempt shows in the log while the
  // channel keeps its value.
  FAction* Apply(FDocument&) override {
    *fLog += fName + " ";
    // Runs before the channel changes: if the callback throws, this action has had no effect.
    if (duringApply) duringApply();
    // Counts down, so with failures = 1 the first attempt throws and a retry succeeds.
    if (failures > 0) {
      --failures;
      throw std::bad_alloc();
    }
    *fChannel ^= fMask;
    // Returning itself lets the same object serve the next undo or redo, which is why tests can go
    // on using a pointer taken from ActionAt.
    return this;
  }
  uint32_t MemorySize() const override { return fSize; }

  int failures = 0;
  std::function<void()> duringApply;

 private:
  std::string fName;
  uint32_t* fChannel;
  std::string* fLog;
  uint32_t fMask;
  uint32_t fSize;
};

class TTestDoc : public FDocument {
 public:
  VPoint GetSize() const override { return {10, 20}; }
};

// Keeps the ids in call order, so a test can check that the wait cursor came first and the former
// cursor second.
class TRecordingCursorPort : public ICursorPort {
 public:
  void ShowCursor(int32_t id) override { shown.push_back(id); }
  std::vector<int32_t> shown;
};

// The channel and log belong to the fixture, so they are still alive when a document local to the
// test body destroys its actions.
struct UndoHistory : testing::Test {
  // The returned action has no owner until it is handed to the document, which destroys it even if
  // DoAction throws.
  TTestAction* Make(const std::string& name, uint32_t state = kModified, bool step = false,
                    uint32_t mask = 1) {
    return new TTestAction(name, state, step, &channel, &log, mask);
  }
  uint32_t channel = 0;
  std::string log;
};

// Runs "D<state>", "U" and "R" steps and returns the modified flag after each.
std::string RunFlags(const std::string& steps) {
  uint32_t channel = 0;
  std::string log, flags;
  TTestDoc doc;
  // A step that changes nothing, such as an extra U, still adds a letter; spaces add none.
  for (size_t i = 0; i < steps.size(); ++i) {
    char c = steps[i];
    if (c == ' ') continue;
    if (c == 'D') {
      // Takes the digit after D as the action's state and moves past it, so a D must be followed
      // by a digit. The cases show that 1 sets the flag, 0 clears it and 2 leaves it as it was.
      uint32_t state = uint32_t(steps[++i] - '0');
      doc.DoAction(new TTestAction("a", state, false, &channel, &log));
    } else if (c == 'U') {
      doc.Undo();
    } else if (c == 'R') {
      doc.Redo();
    }
    flags += doc.modified ? 'T' : 'F';
  }
  return flags;
}

// An undo puts back the flag from before the action instead of just clearing it. In "D1 D0 U U"
// the flag goes true, false, back to true when D0 is undone, then false when D1 is undone.
TEST(DocumentModifiedFlag, FollowsDoUndoAndRedoSequences) {
  struct Case {
    const char* steps;
    const char* flags;
  } cases[] = {
      {"D1 U R", "TFT"},
      {"D2 U R", "FFF"},
      {"D2 D2 U U R R", "FFFFFF"},
      {"D1 D1 U U R R", "TTTFTT"},
      {"D1 D2 U U R R", "TTTFTT"},
      {"D1 D0 U U", "TFTF"},
      {"D1 U U U R R R", "TFFFTTT"},  // extra steps do nothing
      {"D1 U D1", "TFT"},
      {"U R", "FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunFlags(c.steps), c.flags) << c.steps;
}

TEST_F(UndoHistory, DoActionAppliesAndRecordsAtTheEnd) {
  TTestDoc doc;
  // A null action is ignored: no entry is added and the flag stays clear.
  doc.DoAction(nullptr);
  EXPECT_EQ(doc.HistoryLength(), 0u);
  EXPECT_FALSE(doc.modified);
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(doc.CanRedo());
  doc.DoAction(Make("a"));
  EXPECT_EQ(channel, 1u);
  EXPECT_EQ(doc.Position(), 1u);
  EXPECT_TRUE(doc.CanUndo());
  EXPECT_FALSE(doc.CanRedo());
  doc.Undo();
  EXPECT_EQ(channel, 0u);
  EXPECT_EQ(doc.Position(), 0u);
  EXPECT_TRUE(doc.CanRedo());
  // The second "a" comes from Undo, which goes through the same Apply.
  EXPECT_EQ(log, "a a ");
}

TEST_F(UndoHistory, NewActionDestroysRedoActionsNewestFirst) {
  TTestDoc doc;
  doc.DoAction(Make("a"));
  doc.DoAction(Make("b"));
  doc.DoAction(Make("c"));
  doc.Undo();
  doc.Undo();
  log.clear();
  doc.DoAction(Make("d"));
  // The new action is applied before the redo actions are dropped. This order is what lets a
  // failing Apply leave the redo part intact.
  EXPECT_EQ(log, "d ~c ~b ");
  EXPECT_FALSE(doc.CanRedo());
  // What remains is a and d.
  ASSERT_EQ(doc.HistoryLength(), 2u);
  EXPECT_EQ(doc.Position(), 2u);
}

TEST_F(UndoHistory, RecordActionDropsRedoWithoutApplyingOrMarking) {
  TTestDoc doc;
  // This state leaves the flag clear, so the check after RecordAction can show that recording p,
  // whose own state is kModified, does not set it.
  doc.DoAction(Make("a", kLeaveModified));
  doc.Undo();
  log.clear();
  doc.RecordAction(Make("p"));
  EXPECT_EQ(log, "~a ");
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(doc.Position(), 1u);
  // Recording null adds nothing and leaves the existing entry alone.
  doc.RecordAction(nullptr);
  EXPECT_EQ(doc.HistoryLength(), 1u);
}

TEST_F(UndoHistory, FailedDoActionDestroysTheActionOnceAndKeepsTheHistory) {
  TTestDoc doc;
  doc.DoAction(Make("a"));
  // Leaves a as a redo action, which a successful DoAction would drop but a failed one must keep.
  doc.Undo();
  TTestAction* bad = Make("bad");
  bad->failures = 1;
  log.clear();
  EXPECT_THROW(doc.DoAction(bad), std::bad_alloc);
  // The action is gone once DoAction has thrown, so bad must not be used from here on.
  EXPECT_EQ(log, "bad ~bad ");
  EXPECT_EQ(doc.HistoryLength(), 1u);
  EXPECT_EQ(doc.Position(), 0u);
  EXPECT_FALSE(doc.modified);
}

// An action done from inside an undo step's Apply could not be recorded, so
// it is refused before it changes anything, and destroyed once.
TEST_F(UndoHistory, ActionDoneDuringAnUndoStepIsRefusedBeforeItChangesTheChannels) {
  TTestDoc doc;
  doc.DoAction(Make("a", kLeaveModified));
  doc.Undo();
  auto* a = static_cast<TTestAction*>(doc.ActionAt(0));
  // Mask 4 gives the inner action a bit of its own, so any change it made could be told apart from
  // bit 1 of the outer action.
  a->duringApply = [&] { doc.DoAction(Make("inner", kModified, false, 4)); };
  log.clear();
  EXPECT_THROW(doc.Redo(), std::logic_error);
  // There is no plain "inner" in the log, so its Apply was not reached. The exception also leaves
  // the outer Apply before its XOR, which is why the channel stays 0.
  EXPECT_EQ(log, "a ~inner ");
  EXPECT_EQ(channel, 0u);
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(doc.HistoryLength(), 1u);
  EXPECT_EQ(doc.Position(), 0u);
  // The same from inside an Undo.
  a->duringApply = nullptr;
  // With the callback cleared this redo succeeds and moves the position to 1, the starting point
  // for the undo half.
  doc.Redo();
  a->duringApply = [&] { doc.DoAction(Make("inner", kModified, false, 4)); };
  log.clear();
  EXPECT_THROW(doc.Undo(), std::logic_error);
  EXPECT_EQ(log, "a ~inner ");
  // The failed undo did not flip the bit back, so the change is still in effect and the position
  // stays after it.
  EXPECT_EQ(channel, 1u);
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(doc.Position(), 1u);
  a->duringApply = nullptr;
  log.clear();
  EXPECT_NO_THROW(doc.RecordAction(Make("after")));
  EXPECT_EQ(log, "") << "recording works again once the step is over";
  EXPECT_EQ(doc.HistoryLength(), 2u);
}

TEST_F(UndoHistory, UndoThatFailsKeepsFlagActionAndPosition) {
  TTestDoc doc;
  doc.DoAction(Make("a"));
  ASSERT_TRUE(doc.modified);
  // The cast holds because the history contains nothing but TTestAction objects.
  auto* a = static_cast<TTestAction*>(doc.ActionAt(0));
  a->failures = 1;
  EXPECT_THROW(doc.Undo(), std::bad_alloc);
  // The channel still holds the change, so the document must still say so.
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(channel, 1u);
  EXPECT_EQ(doc.Position(), 1u);
  // Once done, the action stores the flag value from before it, here "not modified", for Undo to
  // restore. A failed undo must not swap the two, or the retry would restore the wrong value.
  EXPECT_EQ(a->modifiedState, kNotModified);
  // The retry then behaves as if the failure had not happened.
  doc.Undo();
  EXPECT_FALSE(doc.modified);
  doc.Redo();
  EXPECT_TRUE(doc.modified);
}

TEST_F(UndoHistory, RedoThatFailsKeepsFlagActionAndPosition) {
  TTestDoc doc;
  doc.DoAction(Make("a"));
  doc.Undo();
  auto* a = static_cast<TTestAction*>(doc.ActionAt(0));
  a->failures = 1;
  EXPECT_THROW(doc.Redo(), std::bad_alloc);
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(doc.Position(), 0u);
  // The failed redo left the bit clear, in agreement with position 0 and the clear flag.
  EXPECT_EQ(channel, 0u);
  doc.Redo();
  EXPECT_TRUE(doc.modified);
}

// Builds a history from a pattern of step flags ('1' starts a step), undoes
// to the given position, then runs the stroke operation.
struct StrokeCase {
  const char* name;
  const char* flags;
  // A position is the number of actions in effect: 0 is the beginning, and the length of flags is
  // the end.
  size_t start;
  bool undo;  // UndoStroke, else RedoStroke
  size_t end;
};

// In "10010" actions 0 to 2 form one stroke and 3 to 4 the next. UndoStroke from 5 takes back 4
// and then 3, and stops after 3 because it starts a step. RedoStroke from 0 applies 0, 1 and 2 and
// stops before 3 for the same reason. From the middle of a stroke, the rest of that stroke is
// taken.
TEST(DocumentStrokes, UndoAndRedoStrokeStopAtStepBoundaries) {
  const StrokeCase cases[] = {
      {"undo last stroke", "10010", 5, true, 3},
      {"undo first stroke", "10010", 3, true, 0},
      {"undo rest of stroke from its middle", "10010", 4, true, 3},
      {"undo rest of first stroke", "10010", 2, true, 0},
      {"undo at the beginning does nothing", "10010", 0, true, 0},
      {"undo without step flags takes all", "000", 3, true, 0},
      {"undo of a single step action", "111", 3, true, 2},
      {"redo first stroke", "10010", 0, false, 3},
      {"redo rest of stroke from its middle", "10010", 1, false, 3},
      {"redo last stroke", "10010", 3, false, 5},
      {"redo at the end does nothing", "10010", 5, false, 5},
      {"redo without step flags takes all", "000", 0, false, 3},
  };
  for (const StrokeCase& c : cases) {
    uint32_t channel = 0;
    std::string log;
    TTestDoc doc;
    size_t n = std::string(c.flags).size();
    // Action i owns bit i, so with p actions in effect the channel must read (1 << p) - 1;
    // position 3 gives 7. An action skipped or applied twice would show as a wrong bit.
    for (size_t i = 0; i < n; ++i)
      doc.DoAction(new TTestAction(std::to_string(i), kModified, c.flags[i] == '1', &channel,
                                   &log, 1u << i));
    while (doc.Position() > c.start) doc.Undo();
    // Put in place after the history is built, so the recording holds nothing from the setup.
    TRecordingCursorPort port;
    TCursorPortOverride over(port);
    CursorId = 3270;
    if (c.undo)
      doc.UndoStroke();
    else
      doc.RedoStroke();
    EXPECT_EQ(doc.Position(), c.end) << c.name;
    EXPECT_EQ(channel, (1u << c.end) - 1u) << c.name << ": actions before the position applied";
    EXPECT_EQ(CursorId, 3270) << c.name;
    // The wait cursor is shown and the former one restored even when the position does not move,
    // as in the cases that do nothing.
    EXPECT_EQ(port.shown, (std::vector<int32_t>{kWaitCursor, 3270})) << c.name;
  }
  // CursorId is global, so it is reset for the tests that run later.
  CursorId = kArrowCursor;
}

TEST(DocumentStrokes, CursorComesBackWhenApplyFails) {
  for (bool undo : {true, false}) {
    uint32_t channel = 0;
    std::string log;
    TTestDoc doc;
    // Just action 0 starts a step, so the three actions make one stroke and action 1 fails halfway
    // through it.
    for (int i = 0; i < 3; ++i)
      doc.DoAction(new TTestAction(std::to_string(i), kModified, i == 0, &channel, &log));
    if (!undo) doc.UndoStroke();
    auto* middle = static_cast<TTestAction*>(doc.ActionAt(1));
    middle->failures = 1;
    TRecordingCursorPort port;
    TCursorPortOverride over(port);
    CursorId = 3340;
    if (undo)
      EXPECT_THROW(doc.UndoStroke(), std::bad_alloc);
    else
      EXPECT_THROW(doc.RedoStroke(), std::bad_alloc);
    EXPECT_EQ(CursorId, 3340) << (undo ? "undo" : "redo");
    EXPECT_EQ(port.shown, (std::vector<int32_t>{kWaitCursor, 3340})) << (undo ? "undo" : "redo");
    // Undoing takes back action 2 and fails on 1, leaving position 2. Redoing applies action 0 and
    // fails on 1, leaving position 1. The part already done is kept, not rolled back.
    EXPECT_EQ(doc.Position(), undo ? 2u : 1u) << "stopped at the failing action";
    // True both ways: undoing action 2 restores the flag that action 1 had left set, and redoing
    // action 0 sets it.
    EXPECT_EQ(doc.modified, true);
  }
  CursorId = kArrowCursor;
}

TEST_F(UndoHistory, DropsKeepThePositionOnTheSameAction) {
  TTestDoc doc;
  for (const char* n : {"a", "b", "c", "d"}) doc.DoAction(Make(n));
  doc.Undo();  // position 3: d is the redo action
  log.clear();
  // The result is the MemorySize of the dropped action. Removing a from before the position moves
  // it from 3 to 2, so d is still the next action to redo.
  EXPECT_EQ(doc.DropOldestAction(), 100u);
  EXPECT_EQ(doc.Position(), 2u);
  EXPECT_EQ(doc.DropNewestAction(), 100u);
  EXPECT_EQ(doc.Position(), 2u);  // was at d: the new end
  EXPECT_EQ(doc.DropNewestAction(), 100u);
  EXPECT_EQ(doc.Position(), 1u);  // was at the end
  EXPECT_EQ(log, "~a ~d ~c ");
  EXPECT_EQ(doc.DropNewestAction(), 100u);
  // An empty history frees 0 bytes and leaves the position at 0.
  EXPECT_EQ(doc.DropOldestAction(), 0u);
  EXPECT_EQ(doc.DropNewestAction(), 0u);
  EXPECT_EQ(doc.Position(), 0u);
}

TEST_F(UndoHistory, DestructionDropsRedoNewestFirstThenUndoOldestFirst) {
  {
    TTestDoc doc;
    for (const char* n : {"a", "b", "c", "d"}) doc.DoAction(Make(n));
    doc.Undo();
    doc.Undo();
    log.clear();
  }
  // Two undos left a and b in effect, with c and d to redo. The log is declared outside the inner
  // scope, so it can be read after the document has gone.
  EXPECT_EQ(log, "~d ~c ~a ~b ");
}

// Logs its id with the converted rectangle. A different shift per view shows whose conversion was
// used.
class TOffsetView : public IDocumentView {
 public:
  TOffsetView(int32_t shift, std::vector<std::pair<int, VRect>>* log, int id)
      : fShift(shift), fLog(log), fId(id) {}
  void DocToViewRect(VRect& r) const override {
    r.top -= fShift;
    r.left -= fShift;
    r.bottom -= fShift;
    r.right -= fShift;
  }
  void InvalidateViewRect(VRect r) override { fLog->push_back({fId, r}); }

 private:
  int32_t fShift;
  std::vector<std::pair<int, VRect>>* fLog;
  int fId;
};

TEST(DocumentViews, InvalidateReachesEveryAttachedViewInListOrder) {
  std::vector<std::pair<int, VRect>> log;
  // Declared before the document, so the views outlive the list that points to them.
  TOffsetView one(1, &log, 1), two(10, &log, 2), three(100, &log, 3);
  TTestDoc doc;
  doc.AttachView(&one);
  doc.AttachView(&two);
  doc.AttachView(&three);
  doc.DetachView(&two);
  doc.InvalidateRect({200, 300, 210, 320});
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].first, 3);  // views attach at the front
  EXPECT_EQ(log[0].second, (VRect{100, 200, 110, 220}));
  EXPECT_EQ(log[1].first, 1);
  // 200 - 1 = 199: the conversion starts from the document rectangle again, not from the one
  // already shifted by 100 for the view before.
  EXPECT_EQ(log[1].second, (VRect{199, 299, 209, 319}));
  // Detaching clears the link, so the view no longer points into the list.
  EXPECT_EQ(two.nextView, nullptr);
}

// The document of a run, reached through THostDoc::Instance.
struct HostDocument : UndoHistory {
  void SetUp() override {
    // FilterRect is global and a test overwrites it, so its value is kept here and put back in
    // TearDown.
    saved = FilterRect;
    TRunTime::Start();
  }
  void TearDown() override {
    // Stopping here destroys the host document while the fixture's log still exists for its
    // actions to write to.
    TRunTime::Stop();
    FilterRect = saved;
  }
  VRect saved;
};

TEST_F(HostDocument, IsOnePerRunAndGoesWithTheRunTime) {
  FilterRect = {10, 20, 110, 70};
  // Starting the run does not create the document; the first call of Instance does.
  ASSERT_FALSE(THostDoc::Exists());
  THostDoc& doc = THostDoc::Instance();
  EXPECT_EQ(&doc, &THostDoc::Instance());
  // The size is the extent of FilterRect: 110 - 10 = 100 and 70 - 20 = 50.
  EXPECT_EQ(doc.GetSize(), (VPoint{100, 50}));
  EXPECT_EQ(doc.path, nullptr) << "the path is made on first use";
  TPath& path = DocumentPath(doc);
  EXPECT_EQ(&path, &DocumentPath(doc));
  EXPECT_TRUE(path.anchors.empty());
  EXPECT_FALSE(path.closed);
  EXPECT_FALSE(doc.colourChanged);
  EXPECT_FALSE(doc.modified);
  // Gives the path an anchor that owns a traced segment, so that Stop has nested data to take down
  // with the document.
  path.anchors.emplace_back();
  path.anchors.back().trace = std::make_unique<TTracedSegment>();
  path.anchors.back().trace->points.push_back({1, 2, 2.0, 1.0});
  doc.DoAction(Make("a"));
  // From here doc and path refer to destroyed objects, so the checks below go through THostDoc
  // again.
  TRunTime::Stop();
  EXPECT_FALSE(THostDoc::Exists());
  EXPECT_EQ(log, "a ~a ");
  EXPECT_EQ(ReleaseMemory(true, 0), 0u) << "the releaser went with the document";
  TRunTime::Start();
  EXPECT_FALSE(THostDoc::Instance().modified);
  EXPECT_EQ(THostDoc::Instance().HistoryLength(), 0u);
}

// Uses no fixture, because HostDocument would start a run.
TEST(HostDoc, OutsideARunIsRefused) {
  ASSERT_FALSE(TRunTime::Started());
  EXPECT_THROW(THostDoc::Instance(), std::logic_error);
  EXPECT_FALSE(THostDoc::Exists());
}

TEST_F(HostDocument, ReleaseTakesNewestRedoThenOldestUndoOnePerCall) {
  THostDoc& doc = THostDoc::Instance();
  EXPECT_EQ(doc.Release(true), 0u) << "empty history";
  for (const char* n : {"a", "b", "c", "d"}) doc.DoAction(Make(n));
  doc.Undo();
  doc.Undo();
  log.clear();
  // Without permission to discard, nothing is dropped and 0 is returned.
  EXPECT_EQ(doc.Release(false), 0u);
  EXPECT_EQ(log, "");
  EXPECT_EQ(doc.Release(true), 100u);
  EXPECT_EQ(log, "~d ");
  EXPECT_EQ(doc.Release(true), 100u);
  EXPECT_EQ(doc.Position(), 2u);
  // No redo action is left, so the oldest undo action, a, goes and the position falls from 2 to 1.
  EXPECT_EQ(doc.Release(true), 100u);
  EXPECT_EQ(log, "~d ~c ~a ");
  EXPECT_EQ(doc.Position(), 1u);
  EXPECT_FALSE(doc.CanRedo());
}

TEST_F(HostDocument, ReleaseMemoryWalkDropsUntilEnoughOrNothingLeft) {
  THostDoc& doc = THostDoc::Instance();
  for (const char* n : {"a", "b", "c", "d"}) doc.DoAction(Make(n));
  doc.Undo();
  log.clear();
  EXPECT_EQ(ReleaseMemory(false, 150), 0u) << "may not discard";
  // One drop frees 100, which is short of 150, so a second follows and the total is 200. The redo
  // action d goes first, then the oldest, a.
  EXPECT_EQ(ReleaseMemory(true, 150), 200u);
  EXPECT_EQ(log, "~d ~a ");
  // A request of 0 sets no limit: b and c go as well, and the history ends up empty.
  EXPECT_EQ(ReleaseMemory(true, 0), 200u);
  EXPECT_EQ(doc.HistoryLength(), 0u);
  EXPECT_EQ(ReleaseMemory(true, 0), 0u);
}

// A release that the host triggers while Undo or Redo applies an action
// (here from inside Apply) frees what it can but never that action.
TEST_F(HostDocument, ReleaseDuringApplySparesTheActionBeingApplied) {
  // In the last case three actions and one undo give position 2, so action 1 is being undone. The
  // release inside its Apply drops 2, then 0, and spares 1. The history is left with one action,
  // and the finished undo puts the position at 0.
  struct Case {
    const char* name;
    int actions;
    int undosFirst;
    bool undo;
    const char* dropped;
    size_t lengthAfter, positionAfter;
  } cases[] = {
      {"undo of the only action", 1, 0, true, "", 1, 0},
      {"redo of the only action", 1, 1, false, "", 1, 1},
      {"undo of the newest drops the oldest", 2, 0, true, "~0 ", 1, 0},
      {"redo of the oldest drops the newest", 2, 2, false, "~1 ", 1, 1},
      {"undo in the middle", 3, 1, true, "~2 ~0 ", 1, 0},
  };
  for (const Case& c : cases) {
    THostDoc& doc = THostDoc::Instance();
    std::vector<TTestAction*> made;
    for (int i = 0; i < c.actions; ++i) {
      made.push_back(Make(std::to_string(i)));
      doc.DoAction(made.back());
    }
    for (int i = 0; i < c.undosFirst; ++i) doc.Undo();
    // Undo applies the action just before the position, Redo the one at it.
    TTestAction* target = made[c.undo ? doc.Position() - 1 : doc.Position()];
    target->duringApply = [] { ReleaseMemory(true, 0); };
    log.clear();
    if (c.undo)
      doc.Undo();
    else
      doc.Redo();
    // The second element is looked at only if the target is not the first, so cases with a single
    // action do not read past the end of the vector.
    std::string name = target == made[0] ? "0" : target == made[1] ? "1" : "2";
    EXPECT_EQ(log, name + " " + c.dropped) << c.name;
    EXPECT_EQ(doc.HistoryLength(), c.lengthAfter) << c.name;
    EXPECT_EQ(doc.Position(), c.positionAfter) << c.name;
    EXPECT_EQ(doc.ActionAt(0), target) << c.name;
    // A new run gives the next case an empty document, and the final Start leaves a run for
    // TearDown to stop.
    TRunTime::Stop();
    TRunTime::Start();
  }
}

}  // namespace
