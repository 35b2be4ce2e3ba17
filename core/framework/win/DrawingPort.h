// The one current drawing target: a device context on one view, set up so
// that coordinates are view coordinates, with the XOR pen and the two outline
// primitives of the on-screen feedback. Nested users find the drawing open
// and draw into it; only the user that opened it closes it.
#pragma once

#include "core/image/Geometry.h"

#include <windows.h>

// What the drawing port needs of a view: its window and its drawing origin.
class IDrawingView {
 public:
  virtual HWND DrawingWindow() const = 0;
  virtual VShortPoint DrawingOrigin() const = 0;

 protected:
  ~IDrawingView() = default;
};

extern HDC sDrawingDC;
extern HWND sDrawingWindow;
extern HBITMAP sPatternBitmap;

struct FDrawContext {
  // Set by the caller: true when no drawing is open, so this caller opens and
  // later closes it. BeginDrawing clears it when it fails.
  bool opened = false;
  // Set by the caller: true inside a paint handler.
  bool inPaint = false;
  PAINTSTRUCT paint{};
  HGDIOBJ previousBrush = nullptr;
  HGDIOBJ previousPen = nullptr;
  // A drawing open on another window when this one began: set aside, and
  // current again once this one ends.
  HDC outerDC = nullptr;
  HWND outerWindow = nullptr;
  HBITMAP outerPattern = nullptr;
};

struct FXorPenState {
  int previousRop = 0;
  COLORREF previousText = 0;
  COLORREF previousBack = 0;
};

inline bool DrawingOpen() { return sDrawingDC != nullptr; }
// A drawing is open on this window; one on another window is not reused,
// or a paint would skip BeginPaint and draw into the other window.
inline bool DrawingOpenOn(HWND window) { return sDrawingDC != nullptr && sDrawingWindow == window; }

// Opens the drawing on the view (BeginPaint inside a paint, else GetDC),
// setting aside a drawing open on another window until EndDrawing.
// Throws XOSError and leaves the drawings as they were when the system refuses.
void BeginDrawing(const IDrawingView& view, FDrawContext& context);
void EndDrawing(FDrawContext& context);

// The XOR pen's colour: drawing the same figure twice restores the pixels.
constexpr COLORREF kXorPenColour = 0x808080;

// XOR pen in kXorPenColour.
void BeginXorPen(FXorPenState& state);
void EndXorPen(const FXorPenState& state);

// Outlines with the current pen, right and bottom exclusive; nothing when no
// drawing is open.
void DrawHollowRect(const VShortRect& rect);
void DrawHollowEllipse(const VShortRect& rect);

// Opens the drawing on a view unless one is open on its window, and closes
// what it opened.
class TDrawingScope {
 public:
  explicit TDrawingScope(const IDrawingView& view);
  ~TDrawingScope();
  TDrawingScope(const TDrawingScope&) = delete;
  TDrawingScope& operator=(const TDrawingScope&) = delete;

 private:
  FDrawContext fContext;
};

// The XOR pen for a scope.
class TXorPenScope {
 public:
  TXorPenScope();
  ~TXorPenScope();
  TXorPenScope(const TXorPenScope&) = delete;
  TXorPenScope& operator=(const TXorPenScope&) = delete;

 private:
  FXorPenState fState;
  bool fActive;
};
