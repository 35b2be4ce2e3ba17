#include "core/host/MemoryReleaser.h"

namespace {
TMemoryReleaser* gHead = nullptr;
// The releaser the next walk asks first; none means the head.
TMemoryReleaser* gCursor = nullptr;
// Where the running walk started, kept valid like the cursor so that a
// releaser destroyed during a walk cannot leave the lap test dangling.
TMemoryReleaser* gWalkStart = nullptr;
bool gWalking = false;

// Ends the walk however it is left: a releaser that throws must not leave
// every later walk refused as re-entrant.
class TWalk {
 public:
  TWalk() { gWalking = true; }
  ~TWalk() {
    gWalkStart = nullptr;
    gWalking = false;
  }
  TWalk(const TWalk&) = delete;
  TWalk& operator=(const TWalk&) = delete;
};

uint32_t AddSaturated(uint32_t a, uint32_t b) {
  uint32_t s = a + b;
  return s < a ? UINT32_MAX : s;
}
}  // namespace

TMemoryReleaser::TMemoryReleaser() : next(gHead) { gHead = this; }

TMemoryReleaser::~TMemoryReleaser() {
  if (gCursor == this) gCursor = next;
  TMemoryReleaser** link = &gHead;
  while (*link && *link != this) link = &(*link)->next;
  if (*link) *link = next;
  if (gWalkStart == this) gWalkStart = next ? next : gHead;
}

uint32_t ReleaseMemory(bool mayDiscard, uint32_t bytesWanted) {
  // A release asked for from inside a release (an allocation made while
  // freeing) gets nothing rather than re-entering the walk.
  if (!gHead || gWalking) return 0;
  TWalk walk;
  gWalkStart = gCursor ? gCursor : gHead;
  TMemoryReleaser* current = gWalkStart;
  uint32_t total = 0;
  uint32_t atLastLap = 0;
  const uint32_t enough = bytesWanted - 1u;  // unsigned: 0 wants everything
  while (current) {
    // The cursor names the next releaser before the answer, so that a
    // releaser that goes away meanwhile moves it on.
    gCursor = current->next;
    uint32_t freed = current->Release(mayDiscard);
    total = AddSaturated(total, freed);
    if (total >= enough) break;
    TMemoryReleaser* following = gCursor ? gCursor : gHead;
    if (!following) break;
    if (following == gWalkStart) {
      if (total == atLastLap) break;
      atLastLap = total;
    }
    current = following;
  }
  return total;
}
