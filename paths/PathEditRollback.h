// What a path tool takes before an edit so that an edit failing part-way
// (no memory, a refused host read, a refused record) leaves nothing behind:
// a copy of the whole path and whether the step flag was set. Restore puts
// both back and redraws the view to match.
#pragma once

#include "paths/Path.h"
#include "paths/PathView.h"

class TPathEditRollback {
 public:
  // std::bad_alloc when the copy cannot be made: nothing has changed yet.
  explicit TPathEditRollback(const TPath& path);
  TPathEditRollback(TPathEditRollback&&) = default;
  TPathEditRollback& operator=(TPathEditRollback&&) = default;

  // The path as it was, drawn on the view in place of what it is now.
  void Restore(IPathView* view, TPath& path) noexcept;

 private:
  TPath fCopy;
  bool fStepFlag;
};
