/*
 * Keeps the published view pointer without owning it; null at first.
 */
#include "paths/ActivePathView.h"

namespace {
IPathView* gActivePathView = nullptr;
}  // namespace

IPathView* ActivePathView() { return gActivePathView; }
void SetActivePathView(IPathView* view) { gActivePathView = view; }
