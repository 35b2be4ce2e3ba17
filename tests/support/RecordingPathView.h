// A path view for tests: a zoom and scroll offset of the test's choosing and a
// canvas that records every primitive. It also keeps the XOR parity of the
// directed primitives (a line from a to b is not the line from b to a), so
// that what a series of drawings leaves on the screen can be read off.
#pragma once

#include "paths/PathView.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

struct TRecordedPrimitive {
  enum EKind { kLine, kFill, kHollow } kind;
  // A line from (a, b) to (c, d) as {h, v} pairs; a rectangle {top, left,
  // bottom, right}.
  int32_t a, b, c, d;
  friend bool operator==(const TRecordedPrimitive&, const TRecordedPrimitive&) = default;
  friend bool operator<(const TRecordedPrimitive& x, const TRecordedPrimitive& y) {
    return std::tie(x.kind, x.a, x.b, x.c, x.d) < std::tie(y.kind, y.a, y.b, y.c, y.d);
  }
};

inline TRecordedPrimitive RecordedLine(int32_t h0, int32_t v0, int32_t h1, int32_t v1) {
  return {TRecordedPrimitive::kLine, h0, v0, h1, v1};
}
inline TRecordedPrimitive RecordedFill(const VRect& r) {
  return {TRecordedPrimitive::kFill, r.top, r.left, r.bottom, r.right};
}
inline TRecordedPrimitive RecordedHollow(const VRect& r) {
  return {TRecordedPrimitive::kHollow, r.top, r.left, r.bottom, r.right};
}

inline std::string Describe(const TRecordedPrimitive& p) {
  const char* kinds[] = {"line", "fill", "hollow"};
  return std::string(kinds[p.kind]) + "(" + std::to_string(p.a) + "," + std::to_string(p.b) + "," +
         std::to_string(p.c) + "," + std::to_string(p.d) + ")";
}
inline void PrintTo(const TRecordedPrimitive& p, std::ostream* os) { *os << Describe(p); }

class TRecordingPathCanvas final : public IPathCanvas {
 public:
  bool DrawingOpen() const override { return open; }
  void BeginDrawing() override {
    if (failBegin) throw std::runtime_error("no device context");
    if (open) ++misuse;
    open = true;
    ++opens;
  }
  void EndDrawing() override {
    if (!open || penDepth != 0) ++misuse;
    open = false;
  }
  void BeginXorPen() override {
    if (failPen) throw std::runtime_error("no pen");
    if (!open) ++misuse;
    ++penDepth;
  }
  void EndXorPen() override {
    if (penDepth == 0) ++misuse;
    --penDepth;
  }
  void MoveTo(int32_t h, int32_t v) override {
    Check();
    fH = h;
    fV = v;
  }
  void LineTo(int32_t h, int32_t v) override {
    Add(RecordedLine(fH, fV, h, v));
    fH = h;
    fV = v;
  }
  void FillRect(const VRect& r) override { Add(RecordedFill(r)); }
  void HollowRect(const VRect& r) override { Add(RecordedHollow(r)); }

  // What the XOR of everything drawn since the last Clear leaves.
  std::vector<TRecordedPrimitive> Left() const {
    std::vector<TRecordedPrimitive> out;
    for (const auto& [p, n] : fParity)
      if (n % 2) out.push_back(p);
    return out;
  }
  void Clear() {
    drawn.clear();
    fParity.clear();
  }

  std::vector<TRecordedPrimitive> drawn;
  bool open = false;
  int penDepth = 0;
  int opens = 0;
  // Primitives outside an open drawing with the XOR pen, unpaired ends.
  int misuse = 0;
  bool failBegin = false, failPen = false;

 private:
  void Check() {
    if (!open || penDepth <= 0) ++misuse;
  }
  void Add(const TRecordedPrimitive& p) {
    Check();
    drawn.push_back(p);
    ++fParity[p];
  }

  int32_t fH = 0, fV = 0;
  std::map<TRecordedPrimitive, int> fParity;
};

class TRecordingPathView final : public IPathView {
 public:
  explicit TRecordingPathView(double zoom = 1, VPoint offset = {0, 0})
      : zoom(zoom), offset(offset) {}
  double PathZoom() const override { return zoom; }
  VPoint PathScrollOffset() const override { return offset; }
  IPathCanvas& PathCanvas() override { return canvas; }

  double zoom;
  VPoint offset;
  TRecordingPathCanvas canvas;
};
