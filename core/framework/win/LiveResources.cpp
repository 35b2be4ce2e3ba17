/*
 * Keeps one atomic counter per resource kind, so that threads can count without a lock; a kind
 * outside the enumeration is ignored when counting and reads as -1.
 */
#include "core/framework/win/LiveResources.h"

#include <atomic>

namespace {
std::atomic<int32_t> gCounts[int32_t(ELiveResource::kCount)];

std::atomic<int32_t>* Slot(ELiveResource kind) {
  const int32_t i = int32_t(kind);
  return i >= 0 && i < int32_t(ELiveResource::kCount) ? &gCounts[i] : nullptr;
}
}  // namespace

void TLiveResources::Taken(ELiveResource kind) {
  if (auto* c = Slot(kind)) c->fetch_add(1);
}

void TLiveResources::Given(ELiveResource kind) {
  if (auto* c = Slot(kind)) c->fetch_sub(1);
}

int32_t TLiveResources::Count(ELiveResource kind) {
  auto* c = Slot(kind);
  return c ? c->load() : -1;
}
