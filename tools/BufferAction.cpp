#include "tools/BufferAction.h"

template <class Depth>
bool TBufferActionOf<Depth>::DiscardIfUnchanged(TBufferActionOf& action) {
  if (!action.buffer) return true;
  Buffer& b = *action.buffer;
  // An empty buffer is uniform without naming a value: start from no change.
  Sample value[Buffer::kMaxChannels] = {};
  if (!b.IsUniform(b, value)) return false;
  for (int32_t i = 0; i < b.channelCount; ++i)
    if (value[i] != 0) return false;
  action.buffer.reset();
  return true;
}

template class TBufferActionOf<TDepthOps8>;
template class TBufferActionOf<TDepthOps16>;
