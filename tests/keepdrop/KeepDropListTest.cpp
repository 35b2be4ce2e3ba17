/*
 * Runs a list of colour sets through edits, iteration, copying and destruction, and checks its
 * contents, its selection and the exact order of its notifications. Shape builds a list from short
 * strings and ShapeOf turns one back into such a string, while Place names a position by its
 * indices. TRecorder writes what it hears into a shared log, which the table of cases compares
 * with sequences put together by Both, Bare, Changed and Join. Attaching a listener replays the
 * current state to it, so tests clear the log before the step they measure.
 */
#include "keepdrop/KeepDropList.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Positions as "set.entry" indices, read when the notification arrives (an
// entry or set about to go is still in the list then).
std::string Place(TKeepDropList& list, TKeepDropList::colour_iterator it) {
  // Null and end positions name no entry, so they are answered before anything is measured from a
  // set.
  if (it.IsNull()) return "null";
  if (it.IsEnd()) return "end";
  auto set = std::distance(list.SetsBegin(), it.Set());
  auto entry = std::distance(it.Set()->colours.begin(), it.Entry());
  return std::to_string(set) + "." + std::to_string(entry);
}

std::string Place(TKeepDropList& list, TKeepDropList::set_iterator set) {
  return std::to_string(std::distance(list.SetsBegin(), set));
}

// Writes every notification it hears into a log shared with other recorders,
// so the log shows the order across listeners.
class TRecorder : public TKeepDropListUI {
 public:
  // Building a recorder does not attach it; AddListener does. It holds references to the list and
  // the log, so both must be alive whenever a notification arrives.
  TRecorder(std::string name, TKeepDropList& list, Log& log)
      : fName(std::move(name)), fList(list), fLog(log) {}
  void ColourChanged(colour_iterator c) override { Put("CC " + Place(fList, c)); }
  void ColourInserted(colour_iterator c) override { Put("CI " + Place(fList, c)); }
  void ColourRemoved(colour_iterator c) override { Put("CR " + Place(fList, c)); }
  void SelectionChanged(colour_iterator c, bool on) override {
    // Logged before the hook runs, so a hook that detaches this recorder still leaves the current
    // event in the log.
    Put("Sel " + Place(fList, c) + (on ? " on" : " off"));
    if (onSelection) onSelection();
  }
  void SetInserted(set_iterator s) override { Put("SI " + Place(fList, s)); }
  void SetRemoved(set_iterator s) override { Put("SR " + Place(fList, s)); }
  void SetEnabledChanged(set_iterator s, bool on) override {
    Put("SE " + Place(fList, s) + (on ? " on" : " off"));
  }
  void ListChanged(TKeepDropList& list) override {
    // A recorder may be attached only to the list it was built with, because Place measures from
    // the start of that list.
    EXPECT_EQ(&list, &fList);
    Put("LC");
  }
  // Empty unless a case sets it. It runs on deselection as well as on selection.
  std::function<void()> onSelection;

 private:
  void Put(const std::string& s) { fLog.push_back(fName + " " + s); }
  std::string fName;
  TKeepDropList& fList;
  Log& fLog;
};

TKeepDropColour Pixel(uint16_t v) {
  TKeepDropColour c;
  // One pixel makes the mean equal v, so a test can recognise an entry by its mean[0].
  const uint16_t value[4] = {v, v, v, 0};
  c.AddPixel(value);
  return c;
}

// A list of the given shape: one string a set, 'p' an entry with pixels, 'e'
// an empty one; a leading '-' disables the set. Entry means count up from 1.
void Shape(TKeepDropList& list, const std::vector<std::string>& sets) {
  // Counts on across sets and skips empty entries: in {"pe", "-pp"} the entries with pixels get
  // means 1, 2 and 3, so 1.1 has mean 3.
  uint16_t next = 1;
  for (const std::string& s : sets) {
    TKeepDropSet set;
    // Drops whatever a default set starts with, so the string alone decides the entries.
    set.colours.clear();
    set.enabled = s[0] != '-';
    // The leading '-' matches neither letter and adds no entry.
    for (char c : s) {
      if (c == 'p') set.colours.push_back(Pixel(next++));
      if (c == 'e') set.colours.push_back(TKeepDropColour());
    }
    list.InsertSet(list.SetsEnd(), set);
  }
  // The set a new list starts with goes last. Erased while it was the only set, it would be
  // replaced by another empty one, and the shape would gain a set.
  list.EraseSet(list.SetsBegin());
}

TKeepDropList::colour_iterator At(TKeepDropList& list, int set, int entry) {
  // Neither index is checked, so the set and the entry must exist.
  auto s = std::next(list.SetsBegin(), set);
  return list.At(s, std::next(s->colours.begin(), entry));
}

std::string ShapeOf(const TKeepDropList& list) {
  std::string out;
  for (const TKeepDropSet& s : list.Sets()) {
    if (!out.empty()) out += " ";
    if (!s.enabled) out += "-";
    for (const TKeepDropColour& c : s.colours) out += c.HasPixels() ? "p" : "e";
  }
  return out;
}

// Both listeners, A then B: the notification, then ListChanged, to each.
Log Both(const std::string& event) { return {"A " + event, "A LC", "B " + event, "B LC"}; }
// A notification that is not followed by ListChanged.
Log Bare(const std::string& event) { return {"A " + event, "B " + event}; }
// A removal is logged as Bare and then Changed: A and B both hear SR or CR before either hears
// ListChanged. Other events give each listener its ListChanged directly after the event.
Log Changed() { return {"A LC", "B LC"}; }
Log Join(std::initializer_list<Log> parts) {
  Log out;
  for (const Log& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(KeepDropList, NewListHoldsOneEmptySelectedEntryAndNoValidOne) {
  TKeepDropList list;
  // This is also the smallest state a list returns to: clearing it, or erasing its only set, ends
  // in one empty selected entry.
  EXPECT_EQ(ShapeOf(list), "e");
  EXPECT_EQ(Place(list, list.Selection()), "0.0");
  EXPECT_EQ(list.CountColours(), 0u);
  EXPECT_TRUE(list.begin() == list.end());
}

TEST(KeepDropList, OperationsNotifyEachListenerInTurnAndMoveTheSelection) {
  struct Case {
    const char* name;
    std::vector<std::string> shape;
    // The selection at the start, made before the recorders attach, so it does not show in the
    // log.
    int selectSet, selectEntry;
    // Receives recorder A as well, for the cases that attach or detach a listener midway.
    std::function<void(TKeepDropList&, TRecorder& a)> action;
    // Indices here are those at the time of each event. Erasing the only set logs SI 1 for the
    // replacement, moves the selection from 0.1 to 1.0, and then logs SR 0, so the list is at no
    // point without a set or a selected entry.
    Log log;
    // Read after the action, so indices may have shifted since the log: when selected set 1 of
    // three is erased, the selection goes to 2.0 and ends up as 1.0.
    std::string shapeAfter, selectionAfter;
  } cases[] = {
      {"select the selected entry", {"pp"}, 0, 1,
       [](TKeepDropList& l, TRecorder&) { l.Select(At(l, 0, 1)); }, {}, "pp", "0.1"},
      {"select another entry", {"pp", "p"}, 0, 1,
       [](TKeepDropList& l, TRecorder&) { l.Select(At(l, 1, 0)); },
       Join({Both("Sel 0.1 off"), Both("Sel 1.0 on")}), "pp p", "1.0"},
      {"erase the only set", {"pp"}, 0, 1, [](TKeepDropList& l, TRecorder&) { l.EraseSet(l.SetsBegin()); },
       Join({Both("SI 1"), Both("Sel 0.1 off"), Both("Sel 1.0 on"), Bare("SR 0"), Changed()}), "e",
       "0.0"},
      {"erase the selected set: the next set's first entry", {"p", "-pe", "p"}, 1, 1,
       [](TKeepDropList& l, TRecorder&) { l.EraseSet(std::next(l.SetsBegin())); },
       Join({Both("Sel 1.1 off"), Both("Sel 2.0 on"), Bare("SR 1"), Changed()}), "p p", "1.0"},
      {"erase the selected last set: the previous set's last entry", {"pe", "p"}, 1, 0,
       [](TKeepDropList& l, TRecorder&) { l.EraseSet(std::next(l.SetsBegin())); },
       Join({Both("Sel 1.0 off"), Both("Sel 0.1 on"), Bare("SR 1"), Changed()}), "pe", "0.1"},
      {"erase a set without the selection", {"p", "p"}, 1, 0,
       [](TKeepDropList& l, TRecorder&) { l.EraseSet(l.SetsBegin()); },
       Join({Bare("SR 0"), Changed()}), "p", "0.0"},
      {"erase the selected last entry of the last set", {"p", "ppe"}, 1, 2,
       [](TKeepDropList& l, TRecorder&) { l.EraseColour(At(l, 1, 2)); },
       Join({Both("Sel 1.2 off"), Both("Sel 1.1 on"), Bare("CR 1.2"), Changed()}), "p pp", "1.1"},
      {"erase a selected entry: the one after it", {"pep"}, 0, 0,
       [](TKeepDropList& l, TRecorder&) { l.EraseColour(At(l, 0, 0)); },
       Join({Both("Sel 0.0 off"), Both("Sel 0.1 on"), Bare("CR 0.0"), Changed()}), "ep", "0.0"},
      {"erase a set's selected last entry: the next set's first", {"pp", "e"}, 0, 1,
       [](TKeepDropList& l, TRecorder&) { l.EraseColour(At(l, 0, 1)); },
       Join({Both("Sel 0.1 off"), Both("Sel 1.0 on"), Bare("CR 0.1"), Changed()}), "p e", "1.0"},
      {"erase a set's only entry erases the set", {"p", "pp"}, 1, 1,
       [](TKeepDropList& l, TRecorder&) { l.EraseColour(At(l, 0, 0)); },
       Join({Bare("SR 0"), Changed()}), "pp", "0.1"},
      {"clear three sets", {"p", "pp", "-p"}, 0, 0, [](TKeepDropList& l, TRecorder&) { l.Clear(); },
       Join({Both("Sel 0.0 off"), Both("Sel 1.0 on"), Bare("SR 0"), Changed(),  //
             Both("Sel 0.0 off"), Both("Sel 1.0 on"), Bare("SR 0"), Changed(),  //
             Both("SI 1"), Both("Sel 0.0 off"), Both("Sel 1.0 on"), Bare("SR 0"), Changed()}),
       "e", "0.0"},
      {"attaching again replays the state to that listener alone", {"p", "-pe"}, 1, 1,
       [](TKeepDropList& l, TRecorder& a) { l.AddListener(&a); },
       {"A SI 0", "A SI 1", "A Sel 1.1 on", "A LC"}, "p -pe", "1.1"},
      {"a listener attached twice hears everything twice", {"p", "p"}, 0, 0,
       [](TKeepDropList& l, TRecorder& a) {
         // A second registration is added behind B instead of being ignored, so the next event
         // reaches A, then B, then A again.
         l.AddListener(&a);
         l.EnableSet(l.SetsBegin(), false);
       },
       {"A SI 0", "A SI 1", "A Sel 0.0 on", "A LC", "A SE 0 off", "A LC", "B SE 0 off", "B LC",
        "A SE 0 off", "A LC"},
       "-p p", "0.0"},
      {"disable and enable sets, also to the value they have", {"p", "p"}, 1, 0,
       [](TKeepDropList& l, TRecorder&) {
         l.EnableSet(std::next(l.SetsBegin()), false);
         // Set 0 is already enabled, yet the listeners are told. Selecting the entry that is
         // already selected, by contrast, logs nothing.
         l.EnableSet(l.SetsBegin(), true);
       },
       Join({Both("SE 1 off"), Both("SE 0 on")}), "p -p", "1.0"},
      {"insert a set and a colour: the selection stays", {"p"}, 0, 0,
       [](TKeepDropList& l, TRecorder&) {
         // The new set pushes the selected entry from 0.0 to 1.0. It is still the same entry, so
         // no selection event is sent.
         l.InsertSet(l.SetsBegin(), TKeepDropSet(Pixel(9), false));
         l.InsertColour(l.SetsBegin(), l.SetsBegin()->colours.end(), TKeepDropColour());
       },
       Join({Both("SI 0"), Both("CI 0.1")}), "-pe p", "1.0"},
      {"a changed colour", {"pp"}, 0, 0,
       [](TKeepDropList& l, TRecorder&) { l.NotifyColourChanged(At(l, 0, 1)); }, Both("CC 0.1"), "pp",
       "0.0"},
      {"new colour reuses the first empty entry of the selected set", {"e", "pepe"}, 1, 0,
       [](TKeepDropList& l, TRecorder&) { l.NewColour(); },
       Join({Both("Sel 1.0 off"), Both("Sel 1.1 on")}), "e pepe", "1.1"},
      {"new colour appends one to a set without an empty entry", {"e", "-pp"}, 1, 0,
       [](TKeepDropList& l, TRecorder&) { l.NewColour(); },
       Join({Both("CI 1.2"), Both("Sel 1.0 off"), Both("Sel 1.2 on")}), "e -ppe", "1.2"},
      {"append a set", {"p"}, 0, 0, [](TKeepDropList& l, TRecorder&) { l.AppendSet(); },
       Join({Both("SI 1"), Both("Sel 0.0 off"), Both("Sel 1.0 on")}), "p e", "1.0"},
      {"a listener that left hears nothing more", {"p", "p"}, 0, 0,
       [](TKeepDropList& l, TRecorder& a) {
         l.RemoveListener(&a);
         l.Select(At(l, 1, 0));
       },
       {"B Sel 0.0 off", "B LC", "B Sel 1.0 on", "B LC"}, "p p", "1.0"},
      {"a listener leaving inside a notification misses its ListChanged", {"p", "p"}, 0, 0,
       [](TKeepDropList& l, TRecorder& a) {
         // A leaves while the call for "Sel 0.0 off" is still running. The list must then skip A's
         // ListChanged and still go on to B. The hook runs just once, as A no longer hears "Sel
         // 1.0 on".
         a.onSelection = [&l, &a] { l.RemoveListener(&a); };
         l.Select(At(l, 1, 0));
       },
       {"A Sel 0.0 off", "B Sel 0.0 off", "B LC", "B Sel 1.0 on", "B LC"}, "p p", "1.0"},
  };
  for (Case& c : cases) {
    TKeepDropList list;
    Shape(list, c.shape);
    list.Select(At(list, c.selectSet, c.selectEntry));
    Log log;
    TRecorder a("A", list, log), b("B", list, log);
    list.AddListener(&a);
    list.AddListener(&b);
    // Attaching has just replayed the sets, the selection and a ListChanged to both recorders; the
    // log must hold the action alone.
    log.clear();
    c.action(list, a);
    EXPECT_EQ(log, c.log) << c.name;
    EXPECT_EQ(ShapeOf(list), c.shapeAfter) << c.name;
    EXPECT_EQ(Place(list, list.Selection()), c.selectionAfter) << c.name;
  }
}

TEST(KeepDropList, AttachingReplaysEverySetTheSelectionAndOneListChanged) {
  TKeepDropList list;
  Shape(list, {"p", "ee", "-p"});
  list.Select(At(list, 1, 1));
  Log log;
  TRecorder a("A", list, log);
  // A null listener is ignored, which is why the count below is 1.
  list.AddListener(nullptr);
  list.AddListener(&a);
  // The disabled set 2 is replayed as a plain insertion with no SE event, so a listener has to
  // read the enabled state from the set itself.
  EXPECT_EQ(log, (Log{"A SI 0", "A SI 1", "A SI 2", "A Sel 1.1 on", "A LC"}));
  EXPECT_EQ(list.ListenerCount(), 1u);
}

// An entry is visited if it has pixels and its set is enabled. For {"ep", "-pp", "ep"} the walk
// starts at 0.1, passes over the whole of set 1 and the empty 2.0, and stops at 2.1. CountColours
// must agree with the walk.
TEST(KeepDropList, IteratorVisitsExactlyTheValidEntries) {
  struct Case {
    std::vector<std::string> shape;
    std::string visited;
  } cases[] = {
      {{"e"}, ""},
      {{"pep", "e", "p"}, "0.0 0.2 2.0"},
      {{"ep", "-pp", "ep"}, "0.1 2.1"},
      {{"-p", "-pp"}, ""},
      {{"e", "e", "pe"}, "2.0"},
  };
  for (const Case& c : cases) {
    TKeepDropList list;
    Shape(list, c.shape);
    std::string visited;
    uint32_t n = 0;
    for (auto it = list.begin(); it != list.end(); ++it) {
      EXPECT_TRUE(it.IsValid());
      if (!visited.empty()) visited += " ";
      visited += Place(list, it);
      ++n;
    }
    EXPECT_EQ(visited, c.visited) << ShapeOf(list);
    EXPECT_EQ(list.CountColours(), n) << ShapeOf(list);
  }
}

TEST(KeepDropList, IteratorEqualityAndValidity) {
  TKeepDropList list;
  Shape(list, {"pe", "-p"});
  const TKeepDropList::colour_iterator none, other;
  EXPECT_TRUE(none == other);
  EXPECT_FALSE(none == list.end());
  EXPECT_FALSE(none.IsValid());
  EXPECT_TRUE(list.end() == list.end());
  // The end counts as valid although it names no entry, unlike a null position, so IsValid alone
  // does not prove that there is an entry to read.
  EXPECT_TRUE(list.end().IsValid());
  EXPECT_TRUE(At(list, 0, 1) == At(list, 0, 1));
  EXPECT_TRUE(At(list, 0, 1) != At(list, 0, 0));
  EXPECT_TRUE(At(list, 0, 0).IsValid());
  EXPECT_FALSE(At(list, 0, 1).IsValid());  // empty entry
  EXPECT_FALSE(At(list, 1, 0).IsValid());  // disabled set
  auto it = At(list, 0, 1);
  // Stepping works from an invalid position too: from the empty 0.1 it passes the disabled set and
  // reaches the end.
  EXPECT_TRUE(++it == list.end());
  EXPECT_TRUE(++it == list.end());  // stays at the end
}

// Callers may keep positions while the list changes around them, so sets and entries need storage
// whose iterators survive edits elsewhere, as those of std::list do. A vector that shifts its
// elements would break this.
TEST(KeepDropList, PositionsHeldAcrossInsertsAndErasesElsewhereStayValid) {
  TKeepDropList list;
  Shape(list, {"pp", "pp", "p"});
  // Entry means run from 1 to 5, so the held entry has mean 4. One set goes in before it, making
  // its set number 2.
  auto held = At(list, 1, 1);
  auto heldSet = held.Set();
  const uint16_t mean = held->mean[0];
  list.InsertSet(list.SetsBegin(), TKeepDropSet(Pixel(50)));
  list.InsertSet(list.SetsEnd(), TKeepDropSet(Pixel(51)));
  list.InsertColour(heldSet, heldSet->colours.begin(), Pixel(52));
  list.InsertColour(heldSet, heldSet->colours.end(), Pixel(53));
  list.EraseColour(At(list, 1, 0));
  // With the new set in front, index 3 is the set that was last in the original shape, holding
  // mean 5.
  list.EraseSet(std::next(list.SetsBegin(), 3));
  list.EraseColour(At(list, 2, 0));  // the entry inserted before the held one
  list.EnableSet(list.SetsBegin(), false);
  EXPECT_EQ(held->mean[0], mean);
  EXPECT_EQ(Place(list, held), "2.1");
  // The held set now has means 3, 4 and 53, so stepping on gives 53 and then crosses into the
  // appended set with 51.
  EXPECT_EQ(Place(list, ++held), "2.2");
  EXPECT_EQ(held->mean[0], 53);
  EXPECT_EQ(Place(list, ++held), "3.0");
  EXPECT_EQ(held->mean[0], 51);
}

TEST(KeepDropList, SetWithoutEntriesIsRefusedAndEndPositionsAreIgnored) {
  TKeepDropList list;
  TKeepDropSet empty;
  empty.colours.clear();
  // A set holds at least one entry. Insertion enforces it here, and erasing a set's only entry
  // removes the set as well.
  EXPECT_THROW(list.InsertSet(list.SetsEnd(), empty), std::invalid_argument);
  // Erasing at the end or at a null position does nothing.
  list.EraseSet(list.SetsEnd());
  list.EraseColour(list.end());
  list.EraseColour(TKeepDropList::colour_iterator());
  EXPECT_EQ(ShapeOf(list), "e");
  // A caller that selected the end still cannot empty the list.
  list.Select(list.end());
  list.Clear();
  EXPECT_EQ(ShapeOf(list), "e");
  EXPECT_EQ(Place(list, list.Selection()), "0.0");
  list.Select(list.end());
  // With the end selected there is no set to add to; the call must still leave a real entry
  // selected, here the empty 0.0.
  list.NewColour();
  EXPECT_EQ(Place(list, list.Selection()), "0.0");
}

TEST(KeepDropList, CopiesHoldTheSetsAndSelectionButNoneOfTheListeners) {
  TKeepDropList list;
  Shape(list, {"pe", "-pp"});
  list.Select(At(list, 1, 1));
  Log log;
  auto a = std::make_unique<TRecorder>("A", list, log);
  list.AddListener(a.get());

  TKeepDropList copy(list);
  TKeepDropList assigned;
  Log assignedLog;
  TRecorder own("O", assigned, assignedLog);
  assigned.AddListener(&own);
  assignedLog.clear();
  assigned = list;
  // Assigning a list to itself must keep its sets, selection and listener, which the checks below
  // cover.
  assigned = assigned;
  for (TKeepDropList* l : {&copy, &assigned}) {
    EXPECT_EQ(ShapeOf(*l), "pe -pp");
    // Place measures from the first set of *l, so the copied selection has to point into that
    // list's own entries and not into those of the original.
    EXPECT_EQ(Place(*l, l->Selection()), "1.1");
    EXPECT_EQ(l->Selection()->mean[0], 3);
  }
  EXPECT_EQ(copy.ListenerCount(), 0u);
  EXPECT_EQ(assigned.ListenerCount(), 1u);  // its own, not the original's
  // Assignment replaces the contents without telling the listeners.
  EXPECT_TRUE(assignedLog.empty());
  log.clear();
  // The listener dies; the copies change on and must not reach it.
  a.reset();
  EXPECT_EQ(list.ListenerCount(), 0u);
  copy.Clear();
  assigned.Clear();
  list.Clear();
  EXPECT_TRUE(log.empty());
  // A copied listener watches nothing.
  TRecorder b("B", list, log);
  list.AddListener(&b);
  // The copy shares B's name and log. Were it attached as well, each event below would appear
  // twice.
  TRecorder bCopy(b);
  log.clear();
  list.AppendSet();
  EXPECT_EQ(log, Join({{"B SI 1", "B LC"}, {"B Sel 0.0 off", "B LC"}, {"B Sel 1.0 on", "B LC"}}));
}

// Counts the changes it hears, of whichever list.
struct TCounter : TKeepDropListUI {
  // Keeps no reference to a list, so one counter can be attached to several lists, which a
  // TRecorder cannot.
  int* heard;
  explicit TCounter(int* h) : heard(h) {}
  void ListChanged(TKeepDropList&) override { ++*heard; }
};

TEST(KeepDropList, ListAndListenerMayDieInEitherOrder) {
  int heard = 0;
  auto list = std::make_unique<TKeepDropList>();
  auto other = std::make_unique<TKeepDropList>();
  {
    TCounter a(&heard);
    list->AddListener(&a);
    other->AddListener(&a);
    // Registered twice, so the listener's end has to remove both registrations for the count below
    // to be 0.
    other->AddListener(&a);
    // The list goes first: the listener's end must not reach it.
    list.reset();
  }
  EXPECT_EQ(other->ListenerCount(), 0u);
  // Attaching already counted a ListChanged each time, so the count starts afresh before the check
  // that the dead listener hears nothing.
  heard = 0;
  other->AppendSet();
  EXPECT_EQ(heard, 0);
}

}  // namespace
