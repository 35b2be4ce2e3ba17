#include "paths/Path.h"

void DestroyPathAnchors(TPathAnchor* first, TPathAnchor* last) {
  for (; first != last; ++first) first->trace.reset();
}
