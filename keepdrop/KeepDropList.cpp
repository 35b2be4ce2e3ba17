/*
 * Keeps colours in sets, a selection among them, and the listeners that mirror both. Edits go
 * through the list's methods, which change the data and then send the specific notice followed by
 * ListChanged; removals announce first, while the element still exists, and send ListChanged after
 * the erasure. Two rules hold the structure together: the list keeps at least one set, and a set
 * keeps at least one entry. Iterators kept across an edit, the selection among them, rely on
 * containers whose insertions and erasures leave other elements' iterators valid. Listeners may
 * attach or detach from inside a notice.
 */
#include "keepdrop/KeepDropList.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

// ---------------------------------------------------------------------------
// Sets and positions

TKeepDropSet::TKeepDropSet(const TKeepDropColour& colour, bool enabled)
    : colours{colour}, enabled(enabled) {}

// Disregards the enabled flag, unlike CountColours and the iteration.
bool TKeepDropSet::HasSampledColour() const {
  return std::any_of(colours.begin(), colours.end(),
                     [](const TKeepDropColour& c) { return c.HasPixels(); });
}

TKeepDropColourIterator TKeepDropColourIterator::End(set_iterator setsEnd) {
  TKeepDropColourIterator it;
  it.fSet = setsEnd;
  it.fSetsEnd = setsEnd;
  it.fNull = false;
  return it;
}

// The end counts as valid so that the loop in operator++ stops there; a null iterator does not.
bool TKeepDropColourIterator::IsValid() const {
  if (fNull) return false;
  if (fSet == fSetsEnd) return true;
  return fSet->enabled && fEntry->HasPixels();
}

// Moves to the next entry whether or not it is valid, passing over sets without entries. At the
// end the entry iterator is reset, since no set is left for it to point into.
void TKeepDropColourIterator::Step() {
  ++fEntry;
  while (fEntry == fSet->colours.end()) {
    ++fSet;
    if (fSet == fSetsEnd) {
      fEntry = entry_iterator();
      return;
    }
    fEntry = fSet->colours.begin();
  }
}

// On the end or a null iterator this does nothing, so stepping past the end is harmless.
TKeepDropColourIterator& TKeepDropColourIterator::operator++() {
  if (!NamesEntry()) return *this;
  do Step();
  while (!IsValid());
  return *this;
}

TKeepDropColourIterator TKeepDropColourIterator::operator++(int) {
  TKeepDropColourIterator before = *this;
  ++*this;
  return before;
}

// Entries are compared only once the sets are known to be the same, and at the end not at all,
// because the entry iterator means nothing there.
bool operator==(const TKeepDropColourIterator& a, const TKeepDropColourIterator& b) {
  if (a.fNull || b.fNull) return a.fNull == b.fNull;
  if (a.fSet != b.fSet) return false;
  return a.fSet == a.fSetsEnd || a.fEntry == b.fEntry;
}

// ---------------------------------------------------------------------------
// Listeners

TKeepDropListUI::~TKeepDropListUI() {
  while (!fLists.empty()) fLists.back()->Detach(this);
}

// Counts the notifications under way, so that listeners leaving meanwhile
// only empty their slots and the slots are compacted at the outermost end.
class TKeepDropList::TNotifying {
 public:
  explicit TNotifying(TKeepDropList& list) : fList(list) { ++fList.fNotifying; }
  ~TNotifying() {
    if (--fList.fNotifying == 0) {
      auto& l = fList.fListeners;
      // Compacting moves later listeners to lower slots, which would make a running loop skip
      // some; hence only when the count is back to 0.
      l.erase(std::remove(l.begin(), l.end(), nullptr), l.end());
    }
  }
  TNotifying(const TNotifying&) = delete;
  TNotifying& operator=(const TNotifying&) = delete;

 private:
  TKeepDropList& fList;
};

template <class F>
void TKeepDropList::Notify(F send, bool changed) {
  TNotifying notifying(*this);
  // Listeners attached by a listener meanwhile were replayed the state already.
  const size_t count = fListeners.size();
  // Goes by index because a listener that attaches another one can make the vector reallocate. The
  // slot is tested again after the send, as the listener may have detached itself or died in it.
  for (size_t i = 0; i < count; ++i) {
    if (!fListeners[i]) continue;
    send(*fListeners[i]);
    if (changed && fListeners[i]) fListeners[i]->ListChanged(*this);
  }
}

void TKeepDropList::NotifyListChanged() {
  Notify([this](TKeepDropListUI& l) { l.ListChanged(*this); }, false);
}

void TKeepDropList::AddListener(TKeepDropListUI* listener) {
  if (!listener) return;
  fListeners.push_back(listener);
  // A listener attached twice has two slots here but names this list once, which is enough because
  // Detach clears both.
  if (std::find(listener->fLists.begin(), listener->fLists.end(), this) == listener->fLists.end())
    listener->fLists.push_back(this);
  TNotifying notifying(*this);
  const size_t slot = fListeners.size() - 1;
  // The listener may detach during its own replay, which empties this slot; it must then not be
  // called again. The open TNotifying keeps the slot number fixed meanwhile.
  auto attached = [&] { return fListeners[slot] == listener; };
  for (auto s = fSets.begin(); s != fSets.end() && attached(); ++s) listener->SetInserted(s);
  if (fSelection.NamesEntry() && attached()) listener->SelectionChanged(fSelection, true);
  if (attached()) listener->ListChanged(*this);
}

void TKeepDropList::Detach(TKeepDropListUI* listener) {
  if (fNotifying > 0)
    std::replace(fListeners.begin(), fListeners.end(), listener,
                 static_cast<TKeepDropListUI*>(nullptr));
  else
    fListeners.erase(std::remove(fListeners.begin(), fListeners.end(), listener),
                     fListeners.end());
  auto& lists = listener->fLists;
  // The listener's destructor loops until its fLists is empty, so leaving this list in there would
  // make it run for ever.
  lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
}

void TKeepDropList::RemoveListener(TKeepDropListUI* listener) {
  if (listener) Detach(listener);
}

size_t TKeepDropList::ListenerCount() const {
  return size_t(std::count_if(fListeners.begin(), fListeners.end(),
                              [](const TKeepDropListUI* l) { return l != nullptr; }));
}

// ---------------------------------------------------------------------------
// Lists

TKeepDropList::TKeepDropList() { AppendSet(); }

// Listeners are not copied: the new list starts with none.
TKeepDropList::TKeepDropList(const TKeepDropList& other) : fSets(other.fSets) {
  fSelection = SamePlace(other);
}

TKeepDropList& TKeepDropList::operator=(const TKeepDropList& other) {
  if (this == &other) return *this;
  // Copied aside first: a failed copy leaves this list and its selection whole.
  TKeepDropList copy(other);
  fSets.swap(copy.fSets);
  fSelection = copy.fSelection;
  return *this;
}

TKeepDropList::~TKeepDropList() {
  // Listeners that outlive the list must forget it, or their destructors would call Detach on a
  // destroyed list.
  for (TKeepDropListUI* l : fListeners) {
    if (!l) continue;
    auto& lists = l->fLists;
    lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
  }
}

// Translates the other list's selection by position, since its iterators point into its own sets.
// The second set's third entry becomes indices 1 and 2 and is looked up here, so fSets must
// already hold the copied sets.
TKeepDropList::colour_iterator TKeepDropList::SamePlace(const TKeepDropList& other) {
  const colour_iterator& s = other.fSelection;
  if (s.IsNull()) return colour_iterator();
  if (s.IsEnd()) return end();
  const TKeepDropSet& otherSet = *s.Set();
  auto setIndex = std::distance(other.fSets.cbegin(), TKeepDropSetList::const_iterator(s.Set()));
  auto entryIndex =
      std::distance(otherSet.colours.cbegin(), TKeepDropSet::colour_list::const_iterator(s.Entry()));
  set_iterator set = std::next(fSets.begin(), setIndex);
  return At(set, std::next(set->colours.begin(), entryIndex));
}

// Falls back to the last set when the selection names no entry; this needs a list that is not
// empty.
TKeepDropList::set_iterator TKeepDropList::SelectedSet() {
  if (fSelection.NamesEntry()) return fSelection.Set();
  return std::prev(fSets.end());
}

// Choosing the selected entry again sends nothing. Otherwise listeners hear of the old entry's
// deselection while fSelection still names it, and of the new one after the change.
void TKeepDropList::Select(colour_iterator entry) {
  if (!fSelection.IsNull() && fSelection == entry) return;
  if (fSelection.NamesEntry()) {
    colour_iterator old = fSelection;
    Notify([&](TKeepDropListUI& l) { l.SelectionChanged(old, false); }, true);
  }
  fSelection = entry;
  // A default iterator names no entry either: nothing to announce.
  if (entry.NamesEntry())
    Notify([&](TKeepDropListUI& l) { l.SelectionChanged(entry, true); }, true);
}

void TKeepDropList::NotifyColourChanged(colour_iterator entry) {
  Notify([&](TKeepDropListUI& l) { l.ColourChanged(entry); }, true);
}

TKeepDropList::set_iterator TKeepDropList::InsertSet(set_iterator position, const TKeepDropSet& set) {
  // Refused before anything is inserted: begin and EraseSet take a set's first or last entry
  // without a test.
  if (set.colours.empty()) throw std::invalid_argument("a set without entries");
  set_iterator inserted = fSets.insert(position, set);
  Notify([&](TKeepDropListUI& l) { l.SetInserted(inserted); }, true);
  return inserted;
}

// The order matters: a replacement is appended if this is the only set, the selection moves away,
// listeners are told while the set can still be read, and only then is it erased.
void TKeepDropList::EraseSet(set_iterator set) {
  if (set == fSets.end()) return;
  const bool holdsSelection = fSelection.NamesEntry() && fSelection.Set() == set;
  // The only set goes also when the selection names nothing (the end): the
  // list must never be left without a set.
  const bool onlySet = fSets.size() == 1;
  if (holdsSelection || onlySet) {
    if (onlySet) InsertSet(fSets.end(), TKeepDropSet());
    set_iterator next = std::next(set);
    // The selection goes to the next set's first entry, or from the last set back to the previous
    // set's last. With an only set, the replacement just appended is the next one, so std::prev is
    // not reached from the first set.
    if (next != fSets.end()) {
      Select(At(next, next->colours.begin()));
    } else {
      set_iterator previous = std::prev(set);
      Select(At(previous, std::prev(previous->colours.end())));
    }
  }
  Notify([&](TKeepDropListUI& l) { l.SetRemoved(set); }, false);
  fSets.erase(set);
  NotifyListChanged();
}

TKeepDropList::colour_iterator TKeepDropList::InsertColour(set_iterator set,
                                                           TKeepDropSet::iterator position,
                                                           const TKeepDropColour& colour) {
  colour_iterator inserted = At(set, set->colours.insert(position, colour));
  Notify([&](TKeepDropListUI& l) { l.ColourInserted(inserted); }, true);
  return inserted;
}

// The entry is taken by value, so it still names the one to erase after Select has changed
// fSelection.
void TKeepDropList::EraseColour(colour_iterator entry) {
  if (!entry.NamesEntry()) return;
  set_iterator set = entry.Set();
  // Erasing a set's only entry takes the whole set, so no empty set stays behind.
  if (set->colours.size() == 1) {
    EraseSet(set);
    return;
  }
  // The selection tries the following entry, then the next set's first, then the entry before. In
  // a last set of A, B, C, erasing C selects B; one exists because the set has at least two
  // entries here.
  if (entry == fSelection) {
    TKeepDropSet::iterator after = std::next(entry.Entry());
    set_iterator nextSet = std::next(set);
    if (after != set->colours.end())
      Select(At(set, after));
    else if (nextSet != fSets.end())
      Select(At(nextSet, nextSet->colours.begin()));
    else
      Select(At(set, std::prev(entry.Entry())));
  }
  Notify([&](TKeepDropListUI& l) { l.ColourRemoved(entry); }, false);
  set->colours.erase(entry.Entry());
  NotifyListChanged();
}

// The selection stays even in a set being disabled, and listeners are told even when the flag
// already had this value.
void TKeepDropList::EnableSet(set_iterator set, bool enabled) {
  set->enabled = enabled;
  Notify([&](TKeepDropListUI& l) { l.SetEnabledChanged(set, enabled); }, true);
}

void TKeepDropList::Clear() {
  // The selection runs ahead of the sets being erased, so the last erasure
  // appends the fresh set first and every listener sees every step.
  for (size_t n = fSets.size(); n > 0; --n) EraseSet(fSets.begin());
}

void TKeepDropList::AppendSet() {
  set_iterator added = InsertSet(fSets.end(), TKeepDropSet(TKeepDropColour(), true));
  Select(At(added, added->colours.begin()));
}

// Reuses the first empty entry of the selected set, so repeated calls without sampling do not pile
// up empty entries.
void TKeepDropList::NewColour() {
  set_iterator set = SelectedSet();
  for (auto e = set->colours.begin(); e != set->colours.end(); ++e) {
    if (!e->HasPixels()) {
      Select(At(set, e));
      return;
    }
  }
  Select(InsertColour(set, set->colours.end(), TKeepDropColour()));
}

// Counts the entries that begin to end visits: a set with two sampled entries and one empty one
// adds 2, a disabled set 0.
uint32_t TKeepDropList::CountColours() const {
  uint32_t n = 0;
  for (const TKeepDropSet& s : fSets)
    if (s.enabled)
      n += uint32_t(std::count_if(s.colours.begin(), s.colours.end(),
                                  [](const TKeepDropColour& c) { return c.HasPixels(); }));
  return n;
}

TKeepDropList::colour_iterator TKeepDropList::begin() {
  if (fSets.empty()) return end();
  colour_iterator first = At(fSets.begin(), fSets.begin()->colours.begin());
  // If no entry qualifies, the increment runs on to the end, so begin equals end.
  if (!first.IsValid()) ++first;
  return first;
}

TKeepDropList::colour_iterator TKeepDropList::end() { return colour_iterator::End(fSets.end()); }

TKeepDropList::colour_iterator TKeepDropList::At(set_iterator set, TKeepDropSet::iterator entry) {
  return colour_iterator(set, fSets.end(), entry);
}
