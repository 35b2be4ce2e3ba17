/*
 * Makes deep copies of anchors for snapshots that must not change with the path, and frees traces.
 * An anchor owns its trace alone, so every copy here goes through CopyPathAnchor. The save
 * functions add the previous anchor's out-handle, since it shapes segment i but is stored in the
 * neighbour.
 */
#include "paths/Path.h"

void CopyPathAnchor(TPathAnchor& destination, const TPathAnchor& source) {
  if (&destination == &source) return;
  // The new trace is made first: when that allocation fails the destination
  // is left as it was.
  std::unique_ptr<TTracedSegment> trace;
  if (source.trace) trace = std::make_unique<TTracedSegment>(*source.trace);
  destination.x = source.x;
  destination.y = source.y;
  destination.inDx = source.inDx;
  destination.inDy = source.inDy;
  destination.outDx = source.outDx;
  destination.outDy = source.outDy;
  destination.linked = source.linked;
  destination.trace = std::move(trace);
}

void SaveAnchorAndOutHandle(const TPath& path, size_t i, TPathHandle& outHandle,
                            TPathAnchor& anchor) {
  const TPathAnchor& previous = path.anchors[PreviousAnchorIndex(path, i)];
  CopyPathAnchor(anchor, path.anchors[i]);
  outHandle = TPathHandle{previous.outDx, previous.outDy};
}

void SaveAnchorNeighbourhood(const TPath& path, size_t i, TPathHandle& outHandle,
                             TPathAnchor& anchor, TPathAnchor& next) {
  // The index wraps, so for the last anchor this is anchor 0, and on a path of one anchor it is
  // anchor i itself.
  CopyPathAnchor(next, path.anchors[NextAnchorIndex(path, i)]);
  SaveAnchorAndOutHandle(path, i, outHandle, anchor);
}

void DestroyPathAnchors(TPathAnchor* first, TPathAnchor* last) {
  for (; first != last; ++first) first->trace.reset();
}
