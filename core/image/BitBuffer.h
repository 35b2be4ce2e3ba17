// One-bit pixels: rows of 32-bit words, each row starting on a word. Within a
// word, pixel i lies in byte i / 8 as stored in memory, at bit 7 - i % 8 of
// that byte: the first pixel is the most significant bit of the first byte,
// whatever the machine's byte order.
#pragma once

#include "core/image/Geometry.h"

#include <cstdint>
#include <memory>

// The mask of pixel i (0..31) in a word read as a little-endian value.
constexpr uint32_t BitMask(int32_t i) { return uint32_t(1) << (8 * (i / 8) + 7 - i % 8); }

constexpr int32_t WordsPerRow(int32_t width) { return (width - 1) / 32 + 1; }

// A pixel's word, its position in that word and the row length in words.
// Moving right goes from index 31 to index 0 of the next word; moving down
// adds the words per row.
struct VBitCursor {
  uint32_t* word;
  int32_t bit;
  int32_t wordsPerRow;

  bool Get() const { return (*word & BitMask(bit)) != 0; }
  void Set(bool on) const { on ? *word |= BitMask(bit) : *word &= ~BitMask(bit); }
  void Right() {
    if (++bit == 32) {
      bit = 0;
      ++word;
    }
  }
  VBitCursor Down(int32_t rows = 1) const { return {word + intptr_t(rows) * wordsPerRow, bit, wordsPerRow}; }
};

// One rectangle of bits. The spare bits after the last pixel of a row carry
// no meaning.
class TBitBuffer {
 public:
  // The words are not initialised. std::bad_alloc when they cannot be had.
  explicit TBitBuffer(const VRect& bounds);
  // Every word 0 or all ones, spare bits included.
  TBitBuffer(const VRect& bounds, bool bit);
  TBitBuffer(const TBitBuffer&) = delete;
  TBitBuffer& operator=(const TBitBuffer&) = delete;
  ~TBitBuffer() = default;

  const XRect& Bounds() const { return fBounds; }
  uint32_t WordCount() const { return fWordCount; }
  uint32_t* Words() const { return fWords.get(); }

  void Invert();
  // The first pixel's value goes to bit; true when every pixel has it. The
  // spare bits are not looked at.
  bool IsUniform(bool& bit) const;
  // Floor division, so a point left of the buffer gives the word before the
  // row's first with index 31. Nothing is checked.
  VBitCursor BitAddress(const VPoint& point) const;

 private:
  XRect fBounds;
  uint32_t fWordCount;  // words per row x height
  std::unique_ptr<uint32_t[]> fWords;
};

// Row runs over the first `bits` pixels of `rows` rows. Each cursor advances
// by its own words per row after each row; source and destination may start
// at different bit indices. Nothing is checked.
void AndBitRows(VBitCursor destination, VBitCursor source, int32_t rows, int32_t bits);
void XorBitRows(VBitCursor destination, VBitCursor source, int32_t rows, int32_t bits);
void InvertBitRows(VBitCursor cursor, int32_t rows, int32_t bits);
