/*
 * Returns a reference to a path the document owns, creating it if absent.
 */
#include "paths/DocumentPath.h"

TPath& DocumentPath(THostDoc& document) {
  if (!document.path) document.path = std::make_unique<TPath>();
  return static_cast<TPath&>(*document.path);
}
