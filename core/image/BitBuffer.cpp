#include "core/image/BitBuffer.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>

namespace {

// Counted in 64 bits: a product wrapped in 32 would give fewer words than
// the cursors address.
uint32_t CountWords(const VRect& bounds) {
  XRect r(bounds);
  if (r.IsEmpty()) return 0;
  const uint64_t words = uint64_t(WordsPerRow(r.Width())) * uint64_t(r.Height());
  if (words > std::numeric_limits<uint32_t>::max() || words > std::numeric_limits<size_t>::max() / sizeof(uint32_t))
    throw std::bad_alloc();
  return uint32_t(words);
}

// One row of a run. Where both cursors share their bit index the words line
// up, and everything between the destination's first word boundary and the
// last whole word goes a word at a time.
template <class Op>
void RunRow(VBitCursor d, VBitCursor s, int32_t bits, Op op) {
  if (d.bit == s.bit) {
    while (bits > 0 && d.bit != 0) {
      d.Set(op(d.Get(), s.Get()) & 1);
      d.Right();
      s.Right();
      --bits;
    }
    for (; bits >= 32; bits -= 32, ++d.word, ++s.word) *d.word = op(*d.word, *s.word);
  }
  for (; bits > 0; --bits) {
    d.Set(op(d.Get(), s.Get()) & 1);
    d.Right();
    s.Right();
  }
}

template <class Op>
void RunRows(VBitCursor d, VBitCursor s, int32_t rows, int32_t bits, Op op) {
  for (int32_t row = 0; row < rows; ++row) {
    RunRow(d, s, bits, op);
    d = d.Down();
    s = s.Down();
  }
}

}  // namespace

TBitBuffer::TBitBuffer(const VRect& bounds)
    : fBounds(bounds), fWordCount(CountWords(bounds)), fWords(new uint32_t[fWordCount]) {}

TBitBuffer::TBitBuffer(const VRect& bounds, bool bit) : TBitBuffer(bounds) {
  std::fill_n(fWords.get(), fWordCount, bit ? ~uint32_t(0) : 0u);
}

void TBitBuffer::Invert() {
  for (uint32_t i = 0; i < fWordCount; ++i) fWords[i] = ~fWords[i];
}

bool TBitBuffer::IsUniform(bool& bit) const {
  if (fWordCount == 0) return true;
  bit = (fWords[0] & BitMask(0)) != 0;
  const int32_t width = fBounds.Width();
  const int32_t words = WordsPerRow(width);
  const uint32_t all = bit ? ~uint32_t(0) : 0u;
  // The pixels of the last word of a row: the first `rest` of its 32.
  const int32_t rest = width - 32 * (words - 1);
  uint32_t lastMask = 0;
  for (int32_t i = 0; i < rest; ++i) lastMask |= BitMask(i);
  for (int32_t row = 0; row < fBounds.Height(); ++row) {
    const uint32_t* w = fWords.get() + intptr_t(row) * words;
    for (int32_t i = 0; i + 1 < words; ++i)
      if (w[i] != all) return false;
    if ((w[words - 1] ^ all) & lastMask) return false;
  }
  return true;
}

VBitCursor TBitBuffer::BitAddress(const VPoint& point) const {
  const int32_t height = fBounds.Height();
  const int32_t wordsPerRow = height > 0 ? int32_t(fWordCount / uint32_t(height)) : 0;
  const int32_t dh = point.h - fBounds.left;
  const int32_t wordOffset = dh >= 0 ? dh / 32 : -((-dh + 31) / 32);
  const intptr_t index = intptr_t(point.v - fBounds.top) * wordsPerRow + wordOffset;
  // Through integers: a cursor left of the buffer points before its storage.
  uint32_t* word = reinterpret_cast<uint32_t*>(reinterpret_cast<uintptr_t>(fWords.get()) +
                                               uintptr_t(index * intptr_t(sizeof(uint32_t))));
  return {word, dh - 32 * wordOffset, wordsPerRow};
}

void AndBitRows(VBitCursor destination, VBitCursor source, int32_t rows, int32_t bits) {
  RunRows(destination, source, rows, bits, [](uint32_t a, uint32_t b) { return a & b; });
}

void XorBitRows(VBitCursor destination, VBitCursor source, int32_t rows, int32_t bits) {
  RunRows(destination, source, rows, bits, [](uint32_t a, uint32_t b) { return a ^ b; });
}

void InvertBitRows(VBitCursor cursor, int32_t rows, int32_t bits) {
  RunRows(cursor, cursor, rows, bits, [](uint32_t a, uint32_t) { return ~a; });
}
