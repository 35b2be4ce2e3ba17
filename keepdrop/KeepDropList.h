// Keep and drop colour lists: a list is an ordered sequence of sets, a set an
// ordered sequence of colour entries with an enabled flag. Windows watch a
// list through TKeepDropListUI; every change reaches each listener, in the
// order they attached, as its specific notification followed by ListChanged
// before the next listener hears of it.
#pragma once

#include "keepdrop/KeepDropColour.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

// Node-based containers: a position stays valid while other entries and sets
// are inserted and erased.
class TKeepDropSet {
 public:
  using colour_list = std::list<TKeepDropColour>;
  using iterator = colour_list::iterator;

  // A set holding one copy of the colour.
  explicit TKeepDropSet(const TKeepDropColour& colour = TKeepDropColour(), bool enabled = true);

  // At least one entry has pixels.
  bool HasSampledColour() const;

  colour_list colours;
  bool enabled = true;
};

using TKeepDropSetList = std::list<TKeepDropSet>;

// Names one entry of a list, or the list's end. The end (set part at the end
// of the sets) is the only end; a default iterator names nothing at all.
// Stepping visits only valid entries: those with pixels in enabled sets.
class TKeepDropColourIterator {
 public:
  using set_iterator = TKeepDropSetList::iterator;
  using entry_iterator = TKeepDropSet::iterator;

  TKeepDropColourIterator() = default;
  TKeepDropColourIterator(set_iterator set, set_iterator setsEnd, entry_iterator entry)
      : fSet(set), fSetsEnd(setsEnd), fEntry(entry), fNull(false) {}
  // The end of a list whose sets end at setsEnd.
  static TKeepDropColourIterator End(set_iterator setsEnd);

  // A valid entry or the end.
  bool IsValid() const;
  bool IsEnd() const { return !fNull && fSet == fSetsEnd; }
  // A default iterator: it names neither an entry nor the end.
  bool IsNull() const { return fNull; }
  // Names an entry (not the end, not null).
  bool NamesEntry() const { return !fNull && fSet != fSetsEnd; }

  // The next valid entry, else the end. Does nothing at the end or on a
  // default iterator.
  TKeepDropColourIterator& operator++();
  TKeepDropColourIterator operator++(int);

  TKeepDropColour& operator*() const { return *fEntry; }
  TKeepDropColour* operator->() const { return &*fEntry; }
  set_iterator Set() const { return fSet; }
  entry_iterator Entry() const { return fEntry; }

  // Two default iterators are equal, a default and another are not; else they
  // are equal when they name the same set and entry (all ends are equal).
  friend bool operator==(const TKeepDropColourIterator& a, const TKeepDropColourIterator& b);

 private:
  // The next entry without skipping anything, else the end.
  void Step();

  set_iterator fSet{};
  set_iterator fSetsEnd{};
  entry_iterator fEntry{};
  bool fNull = true;
};

class TKeepDropList;

// A window watching lists. Every operation does nothing unless overridden.
// A listener that is destroyed leaves every list it is attached to, so no
// list calls it again; a copy of a listener is attached to nothing.
class TKeepDropListUI {
 public:
  using colour_iterator = TKeepDropColourIterator;
  using set_iterator = TKeepDropSetList::iterator;

  TKeepDropListUI() = default;
  TKeepDropListUI(const TKeepDropListUI&) {}
  TKeepDropListUI& operator=(const TKeepDropListUI&) { return *this; }

  // The statistics of an entry changed.
  virtual void ColourChanged(colour_iterator colour) {}
  virtual void ColourInserted(colour_iterator colour) {}
  // The entry is about to be erased and is still readable.
  virtual void ColourRemoved(colour_iterator colour) {}
  virtual void SelectionChanged(colour_iterator colour, bool selected) {}
  virtual void SetInserted(set_iterator set) {}
  // The set is about to be erased and is still readable.
  virtual void SetRemoved(set_iterator set) {}
  virtual void SetEnabledChanged(set_iterator set, bool enabled) {}
  // One change is complete.
  virtual void ListChanged(TKeepDropList& list) {}

 protected:
  virtual ~TKeepDropListUI();

 private:
  friend class TKeepDropList;
  // The lists this listener is attached to, each once.
  std::vector<TKeepDropList*> fLists;
};

// Not meant to be derived from. Every operation runs on the interface thread.
class TKeepDropList {
 public:
  using colour_iterator = TKeepDropColourIterator;
  using set_iterator = TKeepDropSetList::iterator;
  using const_set_iterator = TKeepDropSetList::const_iterator;

  // One enabled set with one empty entry, selected.
  TKeepDropList();
  // A copy holds copies of the sets and the selection at the same place, but
  // none of the listeners: they watch the original, and a copy holding them
  // would call them after they left it.
  TKeepDropList(const TKeepDropList& other);
  // The sets and the selection as above; this list keeps its own listeners.
  // Nothing is sent.
  TKeepDropList& operator=(const TKeepDropList& other);
  // Sends nothing; the listeners still attached forget this list.
  ~TKeepDropList();

  // A null listener is ignored. Otherwise it is attached (twice attached, it
  // hears everything twice) and the current state is replayed to it alone:
  // SetInserted for every set, SelectionChanged (selection, true), ListChanged.
  void AddListener(TKeepDropListUI* listener);
  // Detaches every attachment of the listener; it hears nothing more, also
  // not the rest of a notification under way.
  void RemoveListener(TKeepDropListUI* listener);
  size_t ListenerCount() const;

  // The selected entry. The operations leave it on an entry of the list, but
  // it may rest on an empty entry or in a disabled set.
  const colour_iterator& Selection() const { return fSelection; }
  // The set of the selection; the last set when the selection names none.
  set_iterator SelectedSet();

  void Select(colour_iterator entry);
  // For callers that changed an entry's statistics.
  void NotifyColourChanged(colour_iterator entry);
  // Inserts a copy of the set before the position; the selection stays. A
  // set without entries is refused (std::invalid_argument): a set in a list
  // always holds one.
  set_iterator InsertSet(set_iterator position, const TKeepDropSet& set);
  // Moves a selection inside the set to the next set's first entry (the
  // previous set's last one when the set is the last); the only set of the
  // list is replaced by a fresh one first.
  void EraseSet(set_iterator set);
  colour_iterator InsertColour(set_iterator set, TKeepDropSet::iterator position,
                               const TKeepDropColour& colour);
  // A set's only entry goes with its set. A selected entry hands the
  // selection to the entry after it (the one before it at the very end).
  void EraseColour(colour_iterator entry);
  // Writes the flag even when it has the value; the selection stays.
  void EnableSet(set_iterator set, bool enabled);
  // Erases every set: one fresh set with one empty entry is left, selected.
  void Clear();
  // Appends a fresh enabled set with one empty entry and selects the entry.
  void AppendSet();
  // Selects the first empty entry of the selection's set, appending one when
  // it has none: every sample starts in a fresh entry.
  void NewColour();
  // The valid entries: pixels in enabled sets.
  uint32_t CountColours() const;

  // The first valid entry, else the end.
  colour_iterator begin();
  colour_iterator end();
  // Names the entry at a position of a set of this list.
  colour_iterator At(set_iterator set, TKeepDropSet::iterator entry);

  // The sets as they are, for code that shows every entry.
  const TKeepDropSetList& Sets() const { return fSets; }
  set_iterator SetsBegin() { return fSets.begin(); }
  set_iterator SetsEnd() { return fSets.end(); }
  size_t SetCount() const { return fSets.size(); }

 private:
  friend class TKeepDropListUI;
  class TNotifying;

  // Sends to each listener, then ListChanged to that listener when `changed`.
  template <class F>
  void Notify(F send, bool changed);
  void NotifyListChanged();
  // The entry at the same set and entry index in this list.
  colour_iterator SamePlace(const TKeepDropList& other);
  void Detach(TKeepDropListUI* listener);

  TKeepDropSetList fSets;
  colour_iterator fSelection;
  // Slots of listeners removed while a notification runs are emptied and
  // compacted once the outermost notification ends.
  std::vector<TKeepDropListUI*> fListeners;
  int32_t fNotifying = 0;
};
