#include "paths/PathEditRollback.h"

#include "paths/PathActions.h"
#include "paths/PathDrawing.h"

#include <utility>

TPathEditRollback::TPathEditRollback(const TPath& path) : fStepFlag(PathStepFlag()) {
  fCopy.closed = path.closed;
  fCopy.anchors.resize(path.anchors.size());
  for (size_t i = 0; i < path.anchors.size(); ++i) CopyPathAnchor(fCopy.anchors[i], path.anchors[i]);
}

void TPathEditRollback::Restore(IPathView* view, TPath& path) noexcept {
  // What is on the screen is the path as the edit left it.
  DrawPathQuietly(view, path);
  std::swap(path.anchors, fCopy.anchors);
  std::swap(path.closed, fCopy.closed);
  DrawPathQuietly(view, path);
  if (fStepFlag) SetPathStepFlag();
}
