// What the magic pen decides and does to the path on its own: the hover
// state under the pointer, the trace point of a mouse point, and the moves
// that re-route traced segments while the button is held (an anchor
// following the pointer, the last anchor snapped onto the first). Each move
// sets the search's cost ceilings from the threshold and the colour's
// channel count, and draws what it changes before and after with the XOR
// pen; without a view the path changes all the same.
#pragma once

#include "core/framework/ModifierKeys.h"
#include "core/image/Geometry.h"
#include "core/image/OfflineImage.h"
#include "paths/Path.h"
#include "paths/PathView.h"

#include <cstddef>
#include <cstdint>

// The states of the pointer over the path:
// 0 an anchor with Ctrl; 1 the last anchor of an open path (also its only
// one), or nothing with Alt on an open path; 2 the first anchor of an open
// path; 3 any other anchor, or any anchor of a closed path; 4 a segment
// with Ctrl; 5 a segment; 6 nothing, the path closed; 7 nothing, the path
// open; 8 nothing with Ctrl, an open path of two anchors or more.
enum TMagicHoverState : int32_t {
  kMagicOnAnchorCtrl = 0,
  kMagicOnLastAnchor = 1,
  kMagicOnFirstAnchor = 2,
  kMagicOnOtherAnchor = 3,
  kMagicOnSegmentCtrl = 4,
  kMagicOnSegment = 5,
  kMagicRender = 6,
  kMagicAppend = 7,
  kMagicCloseCtrl = 8,
};

struct TMagicHover {
  TMagicHoverState state;
  size_t index;     // the anchor or segment hit
  double position;  // on a segment: its Bezier parameter or trace index
};
TMagicHover MagicPenHoverState(const IPathView& view, VShortPoint point, ModifierWord modifiers, const TPath& path);

// The mouse point in document coordinates without rounding, as the lattice
// point it rounds to with the exact position kept.
TTracePoint MouseTracePoint(const IPathView& view, VShortPoint point);

// Anchor i goes to q; the traced segment that ends there is re-routed to
// end at q and the one that starts there to start at q. A segment that is
// not traced keeps its curve and is redrawn.
void DragMagicAnchor(IOfflineImage& colour, IPathView* view, TPath& path, size_t i, const TTracePoint& q,
                     int32_t threshold, double w);
// The last anchor onto the first, its traced segment re-routed to end there.
// Nothing on a path of fewer than two anchors.
void SnapLastAnchorToFirst(IOfflineImage& colour, IPathView* view, TPath& path, int32_t threshold, double w);
