// The path actions through the document's history: each edit as a tool makes
// it (the action recorded first, then the operations), undone and redone,
// leaves the path as it was before and after the edit and the screen showing
// it; the modified states, sizes, the shared step flag and the magic close.
#include "base/RunTime.h"
#include "core/framework/HostDoc.h"
#include "core/host/HostServices.h"
#include "core/host/PlugIn.h"
#include "paths/ActivePathView.h"
#include "paths/DocumentPath.h"
#include "paths/PathActions.h"
#include "tests/paths/PathShapes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using pathtest::CopyOf;
using pathtest::Differences;
using pathtest::ScreenShows;
using pathtest::ShapedPath;

// The fixture gives each test a freshly restarted run time, a document path and one recording
// view, which is both passed to the path operations and set as the active view. Undo and Redo take
// no view argument, so they draw through the active one, and the same canvas shows the edit and
// its reversal.
class PathActions : public testing::Test {
 protected:
  void SetUp() override {
    TRunTime::Stop();
    HostCallbacks = THostCallbacks{};
    DocumentImageMode = -1;
    TRunTime::Start();
    SetActivePathView(&view);
    // The result is dropped. The call is made for its effect on the shared flag, so that one set
    // by an earlier test does not mark this test's first action.
    TakePathStepFlag();
  }
  void TearDown() override {
    // The active view points at a member of this fixture, so it is taken back before the fixture
    // goes away.
    SetActivePathView(nullptr);
    TRunTime::Stop();
  }
  THostDoc& Doc() { return THostDoc::Instance(); }
  TPath& Path() { return DocumentPath(Doc()); }
  // Replaces the path without recording an action, so the history keeps what earlier shapes left
  // there. The canvas is cleared before the drawing, because the screen checks expect the marks of
  // the current path alone.
  void Show(TPath shape) {
    Path() = std::move(shape);
    view.canvas.Clear();
    DrawPath(&view, Path());
  }

  // With a zoom other than 1 and unequal offsets, mixing up document and view coordinates, or v
  // and h, changes the result.
  TRecordingPathView view{1.25, VPoint{2, -5}};
};

// One row of the edit table. The tests ask applies before run, since run indexes the path
// unchecked, and run must leave exactly one new action in the history, because one Undo has to
// take the whole edit back.
struct TEdit {
  const char* name;
  // Whether the edit applies to anchor or segment i of the path.
  std::function<bool(const TPath&, size_t)> applies;
  // Records its action(s) and changes the path as the tool does.
  std::function<void(FDocument&, IPathView*, TPath&, size_t)> run;
};

// Gives a view point dv down and dh right of anchor i. The view position is cut to whole pixels
// before the offset is added, so a view y of 12.8 with dv 11 gives 23.
VShortPoint Beside(const IPathView& view, const TPath& path, size_t i, int16_t dv, int16_t dh) {
  const TDoublePoint v = DocToViewPoint(view, {path.anchors[i].x, path.anchors[i].y});
  return VShortPoint{int16_t(int(v.y) + dv), int16_t(int(v.x) + dh)};
}

bool HasAnchor(const TPath& p, size_t i) { return i < p.anchors.size(); }

std::vector<TEdit> Edits() {
  return {
      {"append", [](const TPath& p, size_t) { return !p.closed; },
       [](FDocument& d, IPathView* v, TPath& p, size_t) {
         d.RecordAction(new TAppendAction());
         AppendAnchorAt(v, p, VShortPoint{50, 70});
         // The appended anchor is the last one, so its index is read only after the append.
         DragHandlePair(v, p, p.anchors.size() - 1, VShortPoint{60, 95}, true);
       }},
      {"move", HasAnchor,
       [](FDocument& d, IPathView* v, TPath& p, size_t i) {
         d.RecordAction(new TEditAction(i));
         // The traces on both sides are converted after the recording, so the action meets the
         // path with its traces still in place and Undo can bring them back.
         ConvertAdjacentTraces(v, p, i);
         MoveAnchor(v, p, i, Beside(*v, p, i, 11, -6));
       }},
      {"handle", HasAnchor,
       [](FDocument& d, IPathView* v, TPath& p, size_t i) {
         d.RecordAction(new TEditAction(i));
         ConvertNextTrace(v, p, i);
         RetractHandle(v, p, i, 1);
         DragHandle(v, p, i, Beside(*v, p, i, -9, 14), 1, true);
       }},
      {"close", [](const TPath& p, size_t i) { return !p.closed && i == 0 && !p.anchors.empty(); },
       [](FDocument& d, IPathView* v, TPath& p, size_t) {
         d.RecordAction(new TCloseAction());
         // Segment 0 is the one that closing brings into use, so a trace held by anchor 0 is
         // converted before the path is marked closed.
         ConvertTraceToBezier(v, p, 0);
         SetPathClosed(v, p, true);
         DragClosingHandles(v, p, Beside(*v, p, 0, 8, 13), true);
       }},
      {"insert", [](const TPath& p, size_t i) { return SegmentExists(p, i); },
       [](FDocument& d, IPathView* v, TPath& p, size_t i) {
         d.RecordAction(new TInsertDeleteAction(i, true));
         // A trace takes a position counted along its points, a Bezier segment a parameter from 0
         // to 1, so the value depends on the kind of segment.
         double t = p.anchors[i].trace ? 2 : 0.6;
         PrepareInsertOnTrace(v, p, i, t);
         InsertAnchorAtParameter(v, p, i, t);
         DragHandlePair(v, p, i, Beside(*v, p, i, 7, 7), true);
       }},
      // The pens delete the only anchor of a closed path alone.
      {"delete", [](const TPath& p, size_t i) { return i < p.anchors.size() && (p.closed || p.anchors.size() >= 2); },
       [](FDocument& d, IPathView* v, TPath& p, size_t i) {
         d.RecordAction(new TInsertDeleteAction(i, false));
         ConvertAdjacentTraces(v, p, i);
         DeleteAnchorSmoothly(v, p, i);
         // Deleting the last anchor leaves i one past the end, so it wraps to segment 0: with 4
         // anchors and i 3, 3 remain and i becomes 0. A path that lost its only anchor has nothing
         // to drag and returns before any index is used.
         if (i == p.anchors.size()) i = 0;
         if (p.anchors.empty()) return;
         TSegmentHandleMemory memory;
         SaveSegmentHandles(p, i, memory);
         DragSegment(v, p, i, VShortPoint{6, -10}, memory);
       }},
      {"bend", [](const TPath& p, size_t i) { return SegmentExists(p, i); },
       [](FDocument& d, IPathView* v, TPath& p, size_t i) {
         d.RecordAction(new TDragCurveAction(i));
         ConvertTraceToBezier(v, p, i);
         TSegmentHandleMemory memory;
         SaveSegmentHandles(p, i, memory);
         DragSegment(v, p, i, VShortPoint{-12, 5}, memory);
       }},
      // On open traced shapes anchor 0 holds a trace of its own, which the
      // close replaces and Undo must give back.
      {"magic close",
       [](const TPath& p, size_t i) { return !p.closed && i == 0 && p.anchors.size() >= 2; },
       [](FDocument& d, IPathView* v, TPath& p, size_t) {
         // Made before the anchor is appended but not recorded yet. It is handed to the close
         // action below, so the append and the close enter the history as one entry.
         auto pending = std::make_unique<TAppendAction>();
         AppendTracedAnchor(v, p);
         // Beside cuts to whole view pixels, so even with zero offsets the new anchor can miss the
         // first one by a fraction: 0.8 of a view pixel is 0.64 in the document at zoom 1.25. The
         // exact coordinates are therefore copied afterwards.
         MoveAnchor(v, p, p.anchors.size() - 1, Beside(*v, p, 0, 0, 0));
         // Snapped onto the first anchor exactly, as the magic pen does.
         TPathElements e;
         e.Marks(p.anchors.size() - 1);
         // Drawing the same marks a second time takes them off the screen. This call removes them
         // at the old place and the one after the change puts them at the new, so both must use
         // the same elements.
         DrawPathElements(v, p, e);
         p.anchors.back().x = p.anchors[0].x;
         p.anchors.back().y = p.anchors[0].y;
         DrawPathElements(v, p, e);
         // Built after the append and before the close, while the path is still open. It takes
         // over the pending action, and release then passes the pair to the document.
         auto close = std::make_unique<TMagicCloseAction>(std::move(pending));
         MagicClosePath(v, p);
         d.RecordAction(close.release());
       }},
  };
}

TEST_F(PathActions, EveryEditUndoesAndRedoesWithTheScreenShowingThePath) {
  for (const TEdit& edit : Edits())
    for (size_t n : {0, 1, 2, 4})
      for (bool closed : {false, true})
        for (bool traces : {false, true})
          for (size_t which = 0; which < 3; ++which) {
            // Picks the first, middle and last index: 0, 2 and 3 for 4 anchors, 0, 1 and 1 for 2.
            // An empty path gives 0 each time, which the rows needing an anchor turn down.
            const size_t i = which == 0 ? 0 : which == 1 ? n / 2 : (n ? n - 1 : 0);
            Show(ShapedPath(n, closed, traces));
            if (!edit.applies(Path(), i)) continue;
            const std::string what = std::string(edit.name) + " n " + std::to_string(n) +
                                     (closed ? " closed" : " open") + (traces ? " traced" : "") + " i " +
                                     std::to_string(i);
            const TPath before = CopyOf(Path());
            const size_t history = Doc().HistoryLength();
            edit.run(Doc(), &view, Path(), i);
            // Counted against the length before the edit, as the history grows from case to case.
            // With more than one new action the single Undo below would stop halfway.
            ASSERT_EQ(Doc().HistoryLength(), history + 1) << what;
            EXPECT_TRUE(ScreenShows(view, Path())) << what;
            const TPath after = CopyOf(Path());
            // The second round shows that an action which has been undone and redone can still do
            // both again.
            for (int round = 0; round < 2; ++round) {
              Doc().Undo();
              EXPECT_EQ(Differences(Path(), before), "") << what << " undone";
              EXPECT_TRUE(ScreenShows(view, Path())) << what << " undone";
              Doc().Redo();
              EXPECT_EQ(Differences(Path(), after), "") << what << " redone";
              EXPECT_TRUE(ScreenShows(view, Path())) << what << " redone";
            }
          }
}

// A conversion of a trace to a Bezier unlinks both its anchors, which may be
// the edited anchor's neighbours: Undo gives each its own flag back, linked
// or not, and Redo the cleared one, also where one anchor is the neighbour
// on both sides.
TEST_F(PathActions, UndoGivesBackTheLinkFlagsAConversionCleared) {
  size_t unlinked = 0;
  for (const TEdit& edit : Edits())
    for (size_t n : {2, 3, 5})
      for (bool closed : {false, true})
        for (size_t i = 0; i < n; ++i) {
          TPath shape = ShapedPath(n, closed, true);
          // Mixes linked and unlinked anchors so that a flag restored to a fixed value is noticed:
          // for 5 anchors, 1 and 4 are unlinked and 0, 2 and 3 linked.
          for (size_t k = 0; k < n; ++k) shape.anchors[k].linked = k % 3 != 1;
          Show(std::move(shape));
          if (!edit.applies(Path(), i)) continue;
          const std::string what = std::string(edit.name) + " n " + std::to_string(n) +
                                   (closed ? " closed" : " open") + " i " + std::to_string(i);
          const TPath before = CopyOf(Path());
          edit.run(Doc(), &view, Path(), i);
          const TPath after = CopyOf(Path());
          // Compares index by index up to the shorter path. After an insertion or deletion the
          // later indexes name different anchors, so the sum is only a rough sign that flags were
          // cleared.
          for (size_t k = 0; k < before.anchors.size() && k < after.anchors.size(); ++k)
            unlinked += before.anchors[k].linked && !after.anchors[k].linked;
          for (int round = 0; round < 2; ++round) {
            Doc().Undo();
            EXPECT_EQ(Differences(Path(), before), "") << what << " undone";
            Doc().Redo();
            EXPECT_EQ(Differences(Path(), after), "") << what << " redone";
          }
          EXPECT_TRUE(ScreenShows(view, Path())) << what;
        }
  // The table does reach edits that unlink linked anchors.
  EXPECT_GT(unlinked, 20u);
}

// The sizes are exact, so a change to what an action stores or reports must be matched here. The
// magic close reports 20 although it holds an append action of 72, so the held action is not part
// of its size.
TEST_F(PathActions, ModifiedStatesAndSizes) {
  Show(ShapedPath(3, false, false));
  struct {
    const char* name;
    std::function<FAction*()> make;
    uint32_t modified, size;
  } cases[] = {
      {"append", [] { return new TAppendAction(); }, kLeaveModified, 72},
      {"edit", [] { return new TEditAction(1); }, kLeaveModified, 144},
      {"close", [] { return new TCloseAction(); }, kLeaveModified, 152},
      {"insert", [] { return new TInsertDeleteAction(1, true); }, kModified, 152},
      {"delete", [] { return new TInsertDeleteAction(1, false); }, kModified, 152},
      {"bend", [] { return new TDragCurveAction(1); }, kLeaveModified, 88},
      {"magic close", [] { return new TMagicCloseAction(std::make_unique<TAppendAction>()); }, kModified, 20},
  };
  for (const auto& c : cases) {
    std::unique_ptr<FAction> a(c.make());
    EXPECT_EQ(a->modifiedState, c.modified) << c.name;
    EXPECT_EQ(a->MemorySize(), c.size) << c.name;
  }
}

TEST_F(PathActions, UndoingAnInsertionMarksTheDocumentModifiedAndAnEditDoesNot) {
  Show(ShapedPath(3, false, false));
  Doc().modified = false;
  Doc().RecordAction(new TEditAction(1));
  MoveAnchor(&view, Path(), 1, VShortPoint{3, 3});
  Doc().Undo();
  EXPECT_FALSE(Doc().modified);
  // Puts the edit back first, so that the insertion is recorded on top of it and the next Undo
  // reverses the insertion alone.
  Doc().Redo();
  Doc().RecordAction(new TInsertDeleteAction(2, true));
  InsertAnchorAtParameter(&view, Path(), 2, 0.5);
  Doc().Undo();
  EXPECT_TRUE(Doc().modified);
}

TEST_F(PathActions, TheStepFlagStartsOneStepForEveryEditSinceTheToolWasChosen) {
  Show(ShapedPath(2, false, false));
  Doc().RecordAction(new TEditAction(0));
  MoveAnchor(&view, Path(), 0, VShortPoint{1, 2});
  // Taken after the first edit and before the flag is set, as this is the state the step undo must
  // return to.
  const TPath chosen = CopyOf(Path());
  SetPathStepFlag();
  Doc().RecordAction(new TAppendAction());
  AppendAnchorAt(&view, Path(), VShortPoint{30, 90});
  EXPECT_FALSE(PathStepFlag());
  Doc().RecordAction(new TEditAction(2));
  MoveAnchor(&view, Path(), 2, VShortPoint{35, 80});
  Doc().RecordAction(new TDragCurveAction(1));
  TSegmentHandleMemory memory;
  SaveSegmentHandles(Path(), 1, memory);
  DragSegment(&view, Path(), 1, VShortPoint{4, 9}, memory);
  // Action 0 is the edit made before the flag was set. The append at 1 used the flag up, so the
  // two later actions join its step, and UndoStroke takes back three of the four, leaving position
  // 1.
  EXPECT_TRUE(Doc().ActionAt(1)->newStep);
  EXPECT_FALSE(Doc().ActionAt(2)->newStep);
  EXPECT_FALSE(Doc().ActionAt(3)->newStep);
  Doc().UndoStroke();
  EXPECT_EQ(Doc().Position(), 1u);
  EXPECT_EQ(Differences(Path(), chosen), "");
  EXPECT_TRUE(ScreenShows(view, Path()));
}

TEST_F(PathActions, WithoutAViewUndoAndRedoStillExchange) {
  Show(ShapedPath(4, true, true));
  const TPath before = CopyOf(Path());
  Doc().RecordAction(new TInsertDeleteAction(3, false));
  DeleteAnchorSmoothly(&view, Path(), 3);
  // The deletion was drawn through the view passed to it. From here on Undo and Redo find no
  // active view and must still exchange the path's contents, going from 3 anchors back to 4 and
  // then to 3 again.
  SetActivePathView(nullptr);
  Doc().Undo();
  EXPECT_EQ(Differences(Path(), before), "");
  Doc().Redo();
  EXPECT_EQ(Path().anchors.size(), 3u);
}

}  // namespace
