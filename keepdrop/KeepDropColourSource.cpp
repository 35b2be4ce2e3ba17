#include "keepdrop/KeepDropColourSource.h"

#include "core/host/HostSuites.h"
#include "keepdrop/KeepDropColourLists.h"
#include "keepdrop/LocalColour.h"

namespace {

std::unique_ptr<TRasterBuffer> MakeMap(const VRect& rect, TKeepDropArea& area, TKeepDropDepth8) {
  return MakeLocalColourMap(rect, area);
}
std::unique_ptr<TSRasterBuffer> MakeMap(const VRect& rect, TKeepDropArea& area, TKeepDropDepth16) {
  return MakeSLocalColourMap(rect, area);
}

}  // namespace

template <class D>
TKeepDropColourSourceOf<D>::TKeepDropColourSourceOf(bool keep) : fArea(&GetArea(keep)) {
  TKeepDropList& list = GetColourList(keep);
  fColours.reserve(size_t(list.CountColours()) + 1);
  fHasLocalSlot = fArea->HasSeeds();
  if (fHasLocalSlot) fColours.push_back({0, 0, 0, 0});
  for (auto entry = list.begin(); !entry.IsEnd(); ++entry)
    fColours.push_back({entry->mean[0], entry->mean[1], entry->mean[2], entry->mean[3]});
}

template <class D>
void TKeepDropColourSourceOf<D>::ReadCellBits(const VRect& rect, const VBitCursor& first) const {
  // A cell without seeds holds one value throughout: its first bit inside
  // the area tells which, and where that is 0 the zeroed buffer stands
  // without a transfer of the whole cell (most cells of a pass).
  if (!fArea->HasSeedsInside(rect)) {
    const XRect clipped = IntersectRects(rect, GetPortDataBounds(fArea->Port()));
    if (clipped.IsEmpty()) return;
    const VRect corner{clipped.top, clipped.left, clipped.top + 1, clipped.left + 1};
    const VBitCursor at = BitCursorAt(first, rect, corner);
    fArea->ReadBits(corner, at);
    if (!at.Get()) return;
  }
  fArea->ReadBits(rect, first);
}

template <class D>
void TKeepDropColourSourceOf<D>::Begin(const VRect& rect) {
  // Zeroed first: ReadBits writes only the part inside the area, and the
  // rest must read as not highlighted.
  auto bits = std::make_unique<TBitBuffer>(rect, false);
  const int32_t height = bits->Bounds().Height();
  const int32_t wordsPerRow = height > 0 ? int32_t(bits->WordCount()) / height : 0;
  const VBitCursor first{bits->Words(), 0, wordsPerRow};
  if (height > 0 && bits->Bounds().Width() > 0) ReadCellBits(rect, first);
  auto map = MakeMap(rect, *fArea, D());
  fBits = std::move(bits);
  fBit = first;
  fMap = std::move(map);
  if (fMap) {
    const VPixelLock& lock = fMap->Lock();
    fLocal = static_cast<const Sample*>(lock.data);
    fColumnStep = lock.columnStep;
    fRowStep = lock.rowStep;
  }
  RefreshLocal();
}

template <class D>
void TKeepDropColourSourceOf<D>::End() {
  fMap.reset();
  fBits.reset();
  fBit = {nullptr, 0, 0};
}

template class TKeepDropColourSourceOf<TKeepDropDepth8>;
template class TKeepDropColourSourceOf<TKeepDropDepth16>;
