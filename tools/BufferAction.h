// Undo actions that hold a sparse XOR difference: for every pixel they cover,
// the new sample XOR the one that stood in the document before. The buffer is
// a tiled image whose untouched tiles keep no storage, so an action costs
// memory only where it changes something. TBufferAction holds 8-bit samples,
// TSBufferAction 16-bit ones.
#pragma once

#include "core/framework/Action.h"
#include "core/image/BufferImage.h"

#include <cstdint>
#include <memory>

template <class Depth>
class TBufferActionOf : public FAction {
 public:
  using Buffer = TBufferImageOf<Depth>;
  using Sample = typename Depth::Sample;

  // The fixed part of every action, beside its buffer.
  static constexpr uint32_t kFixedSize = 16;

  // The buffer's size plus the fixed part; the fixed part alone without a
  // buffer, as the memory release may ask before a constructor has made it.
  uint32_t MemorySize() const override { return (buffer ? buffer->MemorySize() : 0) + kFixedSize; }

  // True when the action would change nothing: it has no buffer, or every tile
  // of it is unmapped with 0 in every channel; the buffer is then dropped and
  // the caller deletes the action instead of doing it. False leaves it as it is.
  static bool DiscardIfUnchanged(TBufferActionOf& action);

  // The difference; null only once DiscardIfUnchanged dropped it.
  std::unique_ptr<Buffer> buffer;

 protected:
  TBufferActionOf(bool newStep, uint32_t modified) {
    this->newStep = newStep;
    this->modifiedState = modified;
  }
};

using TBufferAction = TBufferActionOf<TDepthOps8>;
using TSBufferAction = TBufferActionOf<TDepthOps16>;

// True when the action holds a change; a buffer action without one is
// destroyed here (the pointer left null). Other actions are kept.
bool KeepIfChanged(std::unique_ptr<FAction>& action);

extern template class TBufferActionOf<TDepthOps8>;
extern template class TBufferActionOf<TDepthOps16>;
