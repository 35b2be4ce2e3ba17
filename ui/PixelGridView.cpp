/*
 * Shows a private copy of a keep/drop list as a scrolling grid of colour cells and turns mouse
 * input into a cell selection. SetList takes the copy, Recount gathers pointers to the colours
 * inside it, and painting and TakeSelected read cells through that copy. The pointers become stale
 * when the copy is assigned, so Recount has to follow before anything is drawn. Changes in the
 * run's lists only raise a flag, and ListChanged then asks the palette to reload. The active side
 * is shared by all grids, and a grid learns at its next paint that it has lost its selection.
 */
#include "ui/PixelGridView.h"

#include "core/framework/DragImageHide.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostDisplay.h"
#include "core/host/PlugIn.h"
#include "keepdrop/ColourSwatch.h"
#include "keepdrop/KeepDropColourLists.h"

#include <windowsx.h>

#include <algorithm>

bool CPixelGridView::sKeepActive = true;

namespace {
constexpr COLORREF kCellFrame = RGB(7, 0, 0);

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  SetDCBrushColor(dc, colour);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// The ring of one pixel just inside a rectangle.
void Ring(HDC dc, const RECT& r, COLORREF colour) {
  Fill(dc, {r.left, r.top, r.right, r.top + 1}, colour);
  Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, colour);
  Fill(dc, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, colour);
  Fill(dc, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, colour);
}

TStatic<TKeepDropList>* const kRunLists[] = {&KeepColours, &DropColours, &KeepHighlightColours,
                                              &DropHighlightColours};
}  // namespace

// The cells are counted before there is a window; UpdateScrollBar then computes the range alone,
// as there is no bar to set.
CPixelGridView::CPixelGridView(TKeepDropList& list, bool keepSide, IPixelGridPalette* palette)
    : fShown(&list), fList(list), fKeep(keepSide), fPalette(palette) {
  Recount();
}

// Detach runs here whether or not a window was ever made, so that no live list keeps this grid as
// a listener.
CPixelGridView::~CPixelGridView() {
  Destroy();
  Detach();
}

bool CPixelGridView::Create(HWND parent) { return CChildDialog::Create(kTemplate, parent); }

bool CPixelGridView::OnInitDialog() {
  Attach();
  // The bar is made without a size; the OnSize call below places it and works out the columns, and
  // so has to come after it.
  fScrollBar = CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, Handle(),
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kScrollBarId)), nullptr, nullptr);
  if (fScrollBar) EnableWindow(fScrollBar, FALSE);
  RECT client{};
  GetClientRect(Handle(), &client);
  OnSize(client.right, client.bottom);
  return false;
}

void CPixelGridView::WindowGone() {
  fScrollBar = nullptr;
  fTracking = false;
  Detach();
}

void CPixelGridView::Attach() {
  for (TStatic<TKeepDropList>* list : kRunLists)
    if (list->Live()) (*list)->AddListener(this);
  // What the attachment replayed is the state the grid was made with.
  fReloadPending = false;
}

void CPixelGridView::Detach() {
  // A list that is no longer live is skipped, so the grid may outlive the run's lists.
  for (TStatic<TKeepDropList>* list : kRunLists)
    if (list->Live()) (*list)->RemoveListener(this);
}

// ---------------------------------------------------------------------------
// The cells.

void CPixelGridView::SetList(TKeepDropList& list) {
  // The new list starts without a selection, so there is nothing to assign.
  if (fPalette) fPalette->DisableAssign();
  fShown = &list;
  fList = list;
  Recount();
  if (Handle()) InvalidateRect(Handle(), nullptr, TRUE);
}

// A cell number is a position among the colours that have pixels, not a position in a set. Sets
// with pixel counts 3, 0, 5 and then 2 give cells 0, 1 and 2, the empty colour being passed over.
void CPixelGridView::Recount() {
  fCells.clear();
  for (const TKeepDropSet& set : fList.Sets())
    for (const TKeepDropColour& c : set.colours)
      if (c.HasPixels()) fCells.push_back(&c);
  fSelection.Recount(CellCount());
  UpdateScrollBar();
}

int32_t CPixelGridView::TakeSelected(TKeepDropList& target, TKeepDropList& source) {
  // Rebuilding the source reloads the grids through the notifications and
  // with them this grid's copy: the copy walked is a copy of its own.
  const TKeepDropList shown = fList;
  // The selection is copied for the same reason: a reload recounts the cells, which clears
  // fSelection while the colours are still being moved.
  const TGridSelection selection = fSelection;
  const int32_t taken = TakeSelectedColours(shown, selection, target, source);
  Recount();
  return taken;
}

void CPixelGridView::AddColours(const TKeepDropList& colours) {
  // The real list is changed, not the grid's copy; the copy follows through the notifications and
  // the palette.
  AddOnePixelColours(colours, *fShown);
  Recount();
}

void CPixelGridView::SelectBand(bool add) {
  ::SelectBand(fSelection, fColumns, CellCount(), fBandStart, fBandCurrent, add);
}

RECT CPixelGridView::CellRect(int32_t cell) const {
  // With 4 columns and 16-pixel cells, cell 6 is in column 2 of row 1; scrolled by 16 its
  // rectangle is 32, 0, 48, 16. The column count is a divisor and must not be zero.
  const int32_t left = (cell % fColumns) * kGridCell, top = (cell / fColumns) * kGridCell - fScroll;
  return RECT{left, top, left + kGridCell, top + kGridCell};
}

// ---------------------------------------------------------------------------
// The notifications.

void CPixelGridView::ColourChanged(colour_iterator) { fReloadPending = true; }
void CPixelGridView::ColourInserted(colour_iterator) { fReloadPending = true; }
void CPixelGridView::ColourRemoved(colour_iterator) { fReloadPending = true; }
void CPixelGridView::SetInserted(set_iterator) { fReloadPending = true; }
void CPixelGridView::SetRemoved(set_iterator) { fReloadPending = true; }

void CPixelGridView::ListChanged(TKeepDropList&) {
  if (!fReloadPending) return;
  // Cleared before the reload, so that a notice arriving during it starts another one only if a
  // cell has changed again. Many edits before one ListChanged cost a single reload.
  fReloadPending = false;
  if (!fPalette) return;
  fPalette->ReloadGrids();
  if (Handle()) {
    InvalidateRect(Handle(), nullptr, TRUE);
    UpdateWindow(Handle());
  }
}

// ---------------------------------------------------------------------------
// Size, scrolling and painting.

void CPixelGridView::OnSize(int32_t width, int32_t height) {
  // Columns and height are stored first, because UpdateScrollBar derives the range from both.
  fColumns = GridColumns(width);
  fClientHeight = height;
  if (fScrollBar)
    MoveWindow(fScrollBar, width - kGridScrollBarWidth, 0, kGridScrollBarWidth, std::max(height, 0), TRUE);
  UpdateScrollBar();
}

void CPixelGridView::UpdateScrollBar() {
  fScrollMaximum = GridScrollMaximum(CellCount(), fColumns, fClientHeight);
  // A shorter list or a taller window can leave the old position beyond the end; this pulls the
  // view back.
  fScroll = std::clamp(fScroll, 0, fScrollMaximum);
  if (!fScrollBar) return;
  // Whole rows, at least one: with 16-pixel cells a height of 100 gives a page of 96, and a height
  // of 10 gives 16.
  const int32_t page = std::max(fClientHeight / kGridCell, 1) * kGridCell;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // Windows lets a bar travel only to nMax - nPage + 1. With a maximum of 64 and a page of 96,
  // nMax is 159 and the furthest position is 64 again.
  info.nMax = fScrollMaximum + page - 1;
  info.nPage = UINT(page);
  info.nPos = fScroll;
  SetScrollInfo(fScrollBar, SB_CTL, &info, TRUE);
  EnableWindow(fScrollBar, GridNeedsScrolling(CellCount(), fColumns, fClientHeight) ? TRUE : FALSE);
}

void CPixelGridView::DisableScrollBar() {
  if (fScrollBar) EnableWindow(fScrollBar, FALSE);
}

void CPixelGridView::OnVScroll(int32_t code) {
  if (!fScrollBar) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  // The thumb position is read from the bar, since the scroll message itself carries only 16 bits
  // of it.
  GetScrollInfo(fScrollBar, SB_CTL, &info);
  const int32_t to = GridScrollAfter(code, fScroll, info.nTrackPos, int32_t(info.nPage), fScrollMaximum);
  if (to == fScroll && code != SB_THUMBTRACK) return;
  fScroll = to;
  SetScrollPos(fScrollBar, SB_CTL, fScroll, TRUE);
  InvalidateRect(Handle(), nullptr, TRUE);
}

void CPixelGridView::DrawCell(HDC dc, int32_t cell, const RECT& r, bool lab) {
  // A selected cell shows the background around it instead of its frame.
  Ring(dc, r, fSelection.Selected(cell) ? GetSysColor(COLOR_3DFACE) : kCellFrame);
  const int32_t w = kGridCell - 2, h = kGridCell - 2;
  const int32_t channels = DocumentChannelCount;
  if (channels <= 0) return;
  // Channels are interleaved: a 14 by 14 interior with 3 channels takes 588 bytes in rows of 42.
  std::vector<uint8_t> pixels(size_t(w) * size_t(h) * size_t(channels));
  FillColourCell(*fCells[size_t(cell)], {pixels.data(), w, h, channels}, lab);
  const VShortRect at{int16_t(r.top + 1), int16_t(r.left + 1), int16_t(r.bottom - 1), int16_t(r.right - 1)};
  DisplayPixels(at, {channels, DocumentImageMode}, {pixels.data(), channels, w * channels}, dc);
}

void CPixelGridView::OnPaint() {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(Handle(), &ps);
  if (!dc) return;
  // Ends the painting also when a cell's colour cannot be converted.
  struct TEnd {
    HWND window;
    PAINTSTRUCT* ps;
    ~TEnd() { EndPaint(window, ps); }
  } end{Handle(), &ps};
  FDragImageHide hide;
  // A press in the other grid changed the active side; the selection kept here is dropped before
  // the cells are drawn.
  if (sKeepActive != fKeep) fSelection.Clear();
  const bool lab = DocumentImageMode == host::plugInModeLabColor || DocumentImageMode == host::plugInModeLab48;
  for (int32_t k = 0; k < CellCount(); ++k) {
    const RECT r = CellRect(k);
    // Rows wholly above or below the area to be painted are skipped, which spares their colour
    // conversion.
    if (r.bottom <= ps.rcPaint.top || r.top >= ps.rcPaint.bottom) continue;
    DrawCell(dc, k, r, lab);
  }
}

// ---------------------------------------------------------------------------
// The pointer.

void CPixelGridView::OnLButtonDown(WPARAM flags, POINT point) {
  if (point.x < 0 || point.x >= fColumns * kGridCell) return;
  const TGridPoint at = Content(point);
  const int32_t cell = GridCellAt(at.x, at.y, fColumns, CellCount());
  // A press beyond the last cell leaves the selection and the active side as they were.
  if (cell < 0) return;
  // Set before the palette is told, because the repaint it causes compares this side with each
  // grid's own.
  sKeepActive = fKeep;
  if (fPalette) fPalette->GridPressed(fKeep);
  if (!(flags & MK_CONTROL)) fSelection.Clear();
  fSelection.Select(cell);
  InvalidateRect(Handle(), nullptr, FALSE);
  // Band points are in content coordinates, so the start stays on its cell when the grid scrolls.
  fBandStart = fBandCurrent = at;
  fTracking = true;
  SetCapture(Handle());
  UpdateWindow(Handle());
}

void CPixelGridView::OnMouseMove(WPARAM flags, POINT point) {
  TGridPoint at = Content(point);
  at.x = std::max(at.x, 0);
  at.y = std::max(at.y, 0);
  if (!fTracking || (at.x == fBandCurrent.x && at.y == fBandCurrent.y)) return;
  fBandCurrent = at;
  SelectBand((flags & MK_CONTROL) != 0);
  InvalidateRect(Handle(), nullptr, FALSE);
  UpdateWindow(Handle());
}

void CPixelGridView::OnLButtonUp(POINT point) {
  if (!fTracking) return;
  // The release records its point but selects nothing more: the selection stays as the last move
  // left it.
  fTracking = false;
  if (GetCapture() == Handle()) ReleaseCapture();
  TGridPoint at = Content(point);
  fBandCurrent = {std::max(at.x, 0), std::max(at.y, 0)};
}

bool CPixelGridView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Signed coordinates are needed, as the captured mouse can be left of or above the window. The
  // point has a meaning for the mouse messages only.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  result = 0;
  switch (message) {
    case WM_SIZE:
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return true;
    case WM_PAINT:
      OnPaint();
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnLButtonDown(wParam, point);
      return true;
    case WM_MOUSEMOVE:
      OnMouseMove(wParam, point);
      return true;
    case WM_LBUTTONUP:
      OnLButtonUp(point);
      return true;
    case WM_CAPTURECHANGED:
      // Someone else took the mouse: the band ends where it was.
      if (reinterpret_cast<HWND>(lParam) != Handle()) fTracking = false;
      return true;
    case WM_VSCROLL:
      if (reinterpret_cast<HWND>(lParam) == fScrollBar) OnVScroll(LOWORD(wParam));
      return true;
    default:
      return false;
  }
}
