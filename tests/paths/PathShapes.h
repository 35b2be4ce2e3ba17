// Paths for the edit tests: every shape the table walks (empty, one, two and
// four anchors, open or closed, Beziers or with traces that run from one
// anchor to the next), the deep comparison of two paths and the check that a
// recording view's screen shows exactly a path.
#pragma once

#include "paths/Path.h"
#include "paths/PathDrawing.h"
#include "paths/PathGeometry.h"
#include "tests/support/RecordingPathView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace pathtest {

inline TPathAnchor Anchor(double x, double y) {
  TPathAnchor a;
  a.x = x;
  a.y = y;
  return a;
}

// Anchors on a zig-zag with handles of their own; with traces, every other
// segment (and on open paths anchor 0 too, where it is no segment) is the
// flattened form of its curve.
inline TPath ShapedPath(size_t n, bool closed, bool traces) {
  TPath path;
  path.closed = closed;
  for (size_t i = 0; i < n; ++i) {
    TPathAnchor a = Anchor(20.25 + 31.5 * double(i), 18.5 + 17.0 * double(i % 2));
    a.inDx = -6.5 + double(i);
    a.inDy = 4.25 - 2.0 * double(i);
    a.outDx = 7.0 - double(i);
    a.outDy = -3.5 + 1.5 * double(i);
    path.anchors.push_back(std::move(a));
  }
  if (traces) {
    for (size_t i = 0; i < n; i += 2) {
      auto trace = std::make_unique<TTracedSegment>();
      const TPathAnchor& p = path.anchors[PreviousAnchorIndex(path, i)];
      trace->points.push_back(MakeTracePoint(p.x, p.y));
      FlattenBezierToTrace(SegmentBezier(path, i), *trace);
      path.anchors[i].trace = std::move(trace);
    }
  }
  return path;
}

inline TPath CopyOf(const TPath& path) {
  TPath copy;
  copy.closed = path.closed;
  copy.anchors.resize(path.anchors.size());
  for (size_t i = 0; i < path.anchors.size(); ++i) CopyPathAnchor(copy.anchors[i], path.anchors[i]);
  return copy;
}

inline std::string Differences(const TPath& a, const TPath& b, bool withLinks = true) {
  if (a.closed != b.closed) return "closed differs";
  if (a.anchors.size() != b.anchors.size())
    return "anchor counts " + std::to_string(a.anchors.size()) + " and " + std::to_string(b.anchors.size());
  for (size_t i = 0; i < a.anchors.size(); ++i) {
    const TPathAnchor &x = a.anchors[i], &y = b.anchors[i];
    const std::string at = "anchor " + std::to_string(i) + ": ";
    if (x.x != y.x || x.y != y.y) return at + "position";
    if (x.inDx != y.inDx || x.inDy != y.inDy) return at + "in-handle";
    if (x.outDx != y.outDx || x.outDy != y.outDy) return at + "out-handle";
    if (withLinks && x.linked != y.linked) return at + "link";
    if (bool(x.trace) != bool(y.trace)) return at + "trace presence";
    if (x.trace) {
      const auto &p = x.trace->points, &q = y.trace->points;
      if (p.size() != q.size()) return at + "trace length";
      for (size_t k = 0; k < p.size(); ++k)
        if (p[k].v != q[k].v || p[k].h != q[k].h || p[k].fx != q[k].fx || p[k].fy != q[k].fy)
          return at + "trace point " + std::to_string(k);
    }
  }
  return "";
}

// What the XOR of everything drawn on the view leaves is the path drawn once
// on an empty screen, and every drawing was well formed.
inline ::testing::AssertionResult CanvasShows(const TRecordingPathCanvas& canvas, double zoom, VPoint offset,
                                              const TPath& path) {
  TRecordingPathView fresh(zoom, offset);
  DrawPath(&fresh, path);
  if (canvas.misuse != 0) return ::testing::AssertionFailure() << "drawing misused";
  if (canvas.open || canvas.penDepth != 0) return ::testing::AssertionFailure() << "drawing left open";
  const auto shown = canvas.Left(), wanted = fresh.canvas.Left();
  if (shown == wanted) return ::testing::AssertionSuccess();
  std::string extra, missing;
  for (const auto& p : shown)
    if (std::find(wanted.begin(), wanted.end(), p) == wanted.end()) extra += Describe(p) + " ";
  for (const auto& p : wanted)
    if (std::find(shown.begin(), shown.end(), p) == shown.end()) missing += Describe(p) + " ";
  return ::testing::AssertionFailure() << "left on screen: " << extra << "; missing: " << missing;
}

inline ::testing::AssertionResult ScreenShows(const TRecordingPathView& view, const TPath& path) {
  return CanvasShows(view.canvas, view.zoom, view.offset, path);
}

}  // namespace pathtest
