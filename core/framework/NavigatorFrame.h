// The frame a navigator draws around the part of the document that the
// active work view shows: 2 pixels thick, just outside that part, and always
// on the navigator's image, so it stays whole when the work view reaches an
// edge. The navigator's drawing and its hit test both measure it here.
#pragma once

#include "core/image/Geometry.h"

class FView;

#include <array>

// The visible part in the navigator's view coordinates, kept 2 pixels inside
// the image (also in view coordinates). Nothing is normalised: an image under
// 4 pixels leaves the rectangle inverted.
VRect NavigatorFrameRect(const VRect& visibleInView, const VRect& imageInView);

// The two outlines that make the frame, right and bottom exclusive as the
// hollow-rectangle primitive draws them: the rectangle grown by 1 and by 2.
// They share no pixel, so drawing both twice in XOR restores every pixel.
std::array<VRect, 2> NavigatorFrameOutlines(const VRect& frame);

// The frame rectangle of a navigator's view for the work view's visible part
// in document coordinates: the one its drawing and its hit test share.
VRect NavigatorFrameRectIn(const FView& navigator, const VRect& visibleInDocument);

// The pointer lies on or inside the frame: within its outer edge, 2 pixels
// outside the rectangle on every side.
bool NavigatorFrameHit(const VRect& frame, const VPoint& point);
