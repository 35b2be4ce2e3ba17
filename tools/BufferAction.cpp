/*
 * Weeds out actions whose XOR difference is zero everywhere, before they are committed.
 */
#include "tools/BufferAction.h"

template <class Depth>
bool TBufferActionOf<Depth>::DiscardIfUnchanged(TBufferActionOf& action) {
  if (!action.buffer) return true;
  Buffer& b = *action.buffer;
  // An empty buffer is uniform without naming a value: start from no change.
  Sample value[Buffer::kMaxChannels] = {};
  if (!b.IsUniform(b, value)) return false;
  // Being uniform is not enough: a uniform 5 would still flip bits in every pixel, so each channel
  // must be 0.
  for (int32_t i = 0; i < b.channelCount; ++i)
    if (value[i] != 0) return false;
  action.buffer.reset();
  return true;
}

template class TBufferActionOf<TDepthOps8>;
template class TBufferActionOf<TDepthOps16>;

bool KeepIfChanged(std::unique_ptr<FAction>& action) {
  // A null action fails both casts and gives false.
  if (auto* plain = dynamic_cast<TBufferAction*>(action.get())) {
    if (TBufferAction::DiscardIfUnchanged(*plain)) action.reset();
  } else if (auto* deep = dynamic_cast<TSBufferAction*>(action.get())) {
    if (TSBufferAction::DiscardIfUnchanged(*deep)) action.reset();
  }
  return action != nullptr;
}
