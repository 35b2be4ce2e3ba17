/*
 * Shows one of two colour lists as an owner-drawn list box and turns presses, double clicks and
 * drops into operations on that list. A row's item data is a heap copy of an iterator into the
 * list, and the listener callbacks insert, delete or repaint rows, so the pointer code changes the
 * list and leaves the rows to follow. Measuring, drawing and freeing reach the box through its
 * parent, which passes those messages to ReflectKeepDropListMessage. Drags start inside the
 * button-down handler. All boxes share one drop position, which DragEnter or DragOver must fill
 * before Drop reads it.
 */
#include "ui/KeepDropListBox.h"

#include "core/framework/Messages.h"
#include "core/framework/win/VisualStyles.h"
#include "core/host/ColourServices.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostDisplay.h"
#include "core/host/PlugIn.h"
#include "keepdrop/ColourSwatch.h"
#include "keepdrop/KeepDropColourLists.h"

#include <windowsx.h>

#include <cstring>
#include <iterator>
#include <vector>

// The picker starts from this colour when the chosen entry holds no pixels. Both lists share it,
// and it stays all zero until the first successful pick.
uint16_t CKeepDropListBox::sLastPicked[4] = {0, 0, 0, 0};

namespace {

constexpr size_t kMaxPromptLength = 254;
constexpr int32_t kKeepPrompt = 1052, kDropPrompt = 1053;

// One drop position for every list box: only one drag runs at a time.
TDropPosition gDropPosition;
// Says whether gDropPosition may be used. The position keeps its old contents after this is
// cleared, so test the flag before reading the marker.
bool gDropPositionValid = false;

RECT ToRect(const TRowRect& r) { return {r.left, r.top, r.right, r.bottom}; }

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  // Empty and inverted rectangles are skipped, so callers can pass the strips around a swatch
  // without checking whether one has shrunk to nothing.
  if (r.right <= r.left || r.bottom <= r.top) return;
  // The stock DC brush takes the colour set on the device context, so there is no brush to create
  // or free per call.
  SetDCBrushColor(dc, colour);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// A one-pixel frame: top and left in one colour, bottom and right in another.
void Frame(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  // Order decides the corners: the bottom and right strips come last, so the top-right and
  // bottom-left pixels take the second colour.
  Fill(dc, {r.left, r.top, r.right, r.top + 1}, topLeft);
  Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, topLeft);
  Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

HICON ModuleIcon(int32_t id) {
  // Shared: the system keeps one handle per resource.
  return static_cast<HICON>(LoadImageW(static_cast<HINSTANCE>(ModuleHandle), MAKEINTRESOURCEW(id),
                                       IMAGE_ICON, 32, 32, LR_SHARED));
}

// A bitmap drawn in memory and then handed to an image list.
class TDragBitmap {
 public:
  TDragBitmap(HDC like, int32_t width, int32_t height) {
    fDc = CreateCompatibleDC(like);
    fBitmap = CreateCompatibleBitmap(like, width, height);
    // fOld doubles as the state of the object: it is set only while the bitmap is selected, and
    // Dc() returns null without it. If either creation fails, callers see no device context and
    // draw nothing.
    if (fDc && fBitmap) fOld = SelectObject(fDc, fBitmap);
  }
  ~TDragBitmap() {
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    if (fOld) SelectObject(fDc, fOld);
    if (fBitmap) DeleteObject(fBitmap);
    if (fDc) DeleteDC(fDc);
  }
  TDragBitmap(const TDragBitmap&) = delete;
  TDragBitmap& operator=(const TDragBitmap&) = delete;
  HDC Dc() const { return fOld ? fDc : nullptr; }
  // The image list of the picture (pixels of RGB(0, 0, 1) clear), or none.
  HIMAGELIST ImageList(int32_t width, int32_t height) {
    if (!Dc()) return nullptr;
    // The image list can only read the bitmap once it is out of the device context. Clearing fOld
    // makes Dc() return null from here on and keeps the destructor from deselecting a second time.
    SelectObject(fDc, fOld);
    fOld = nullptr;
    HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 0);
    // The image list takes a copy of the picture, so the bitmap can go with this object. A result
    // of -1 is a failure, and the caller then gets null rather than an empty list.
    if (list && ImageList_AddMasked(list, fBitmap, RGB(0, 0, 1)) < 0) {
      ImageList_Destroy(list);
      list = nullptr;
    }
    return list;
  }

 private:
  HDC fDc = nullptr;
  HBITMAP fBitmap = nullptr;
  HGDIOBJ fOld = nullptr;
};

// The image drag of one drag: begun with the hotspot, ended and freed once.
class TImageDrag {
 public:
  // Takes ownership of the image list, also when the drag cannot begin. A null list is accepted:
  // Get() then returns null and the destructor does nothing.
  TImageDrag(HIMAGELIST list, POINT hotspot) : fList(list) {
    if (fList && !ImageList_BeginDrag(fList, 0, hotspot.x, hotspot.y)) {
      ImageList_Destroy(fList);
      fList = nullptr;
    }
  }
  ~TImageDrag() {
    if (!fList) return;
    ImageList_EndDrag();
    ImageList_Destroy(fList);
  }
  TImageDrag(const TImageDrag&) = delete;
  TImageDrag& operator=(const TImageDrag&) = delete;
  HIMAGELIST Get() const { return fList; }

 private:
  HIMAGELIST fList;
};

}  // namespace

CKeepDropListBox::~CKeepDropListBox() {
  // While this object still takes the messages: the rows are freed and the
  // list left before the window goes.
  if (Handle() && IsWindow(Handle())) DestroyWindow(Handle());
}

TKeepDropList& CKeepDropListBox::ListOf(int32_t id) { return id == kKeepId ? *KeepColours : *DropColours; }

namespace {
// Zero means not measured yet; RowHeight then asks the system on each call.
int32_t gRowHeight = 0;
}  // namespace

// A scroll bar 17 pixels wide gives rows of 17 + 16 = 33 pixels, and a set column equally wide.
void CKeepDropListBox::Measure() { gRowHeight = GetSystemMetrics(SM_CXVSCROLL) + 16; }

int32_t CKeepDropListBox::RowHeight() { return gRowHeight > 0 ? gRowHeight : GetSystemMetrics(SM_CXVSCROLL) + 16; }

bool CKeepDropListBox::Create(HWND parent, int32_t id, const RECT& rect) {
  // Must be set before the control is created, because OnCreate already picks the list by this id.
  fId = id;
  // LBS_HASSTRINGS is absent on purpose of storage: an owner-drawn box without it keeps the
  // LB_INSERTSTRING parameter as item data instead of copying text, and InsertRow relies on that.
  constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | LBS_OWNERDRAWFIXED |
                           LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL;
  return CreateControl(L"LISTBOX", L"", kStyle, rect, parent, id);
}

int32_t CKeepDropListBox::RowCount() const {
  if (!Handle()) return 0;
  const LRESULT n = SendMessageW(Handle(), LB_GETCOUNT, 0, 0);
  return n == LB_ERR ? 0 : int32_t(n);
}

// Null covers both a row that does not exist and a row whose data DeleteRow has just cleared, so
// callers must test the result.
const TKeepDropColourIterator* CKeepDropListBox::RowItem(int32_t row) const {
  const LRESULT data = SendMessageW(Handle(), LB_GETITEMDATA, WPARAM(row), 0);
  if (data == LB_ERR || data == 0) return nullptr;
  return reinterpret_cast<const TKeepDropColourIterator*>(data);
}

void CKeepDropListBox::InsertRow(int32_t before, const TKeepDropColourIterator& item) {
  // The row owns this copy from a successful insert until DeleteRow or DeleteItem frees it. When
  // the insert fails no row holds it, so it is freed here.
  auto* copy = new TKeepDropColourIterator(item);
  const LRESULT at = SendMessageW(Handle(), LB_INSERTSTRING, WPARAM(before), reinterpret_cast<LPARAM>(copy));
  if (at == LB_ERR || at == LB_ERRSPACE) delete copy;
}

void CKeepDropListBox::DeleteRow(int32_t row) {
  // The copy is taken off the row first, so the parent's delete notice
  // finds nothing to free whoever hands it on.
  const TKeepDropColourIterator* copy = RowItem(row);
  SendMessageW(Handle(), LB_SETITEMDATA, WPARAM(row), 0);
  SendMessageW(Handle(), LB_DELETESTRING, WPARAM(row), 0);
  delete copy;
}

void CKeepDropListBox::MeasureItem(MEASUREITEMSTRUCT& item) { item.itemHeight = UINT(RowHeight()); }

// Frees the copy of a row that the control removes by itself. For rows removed through DeleteRow
// the data is already zero, and deleting null does nothing.
void CKeepDropListBox::DeleteItem(const DELETEITEMSTRUCT& item) {
  delete reinterpret_cast<TKeepDropColourIterator*>(item.itemData);
}

// A snapshot in client coordinates that includes the scroll position through the top row; take a
// new one after scrolling or resizing.
TRowGeometry CKeepDropListBox::Geometry() const {
  RECT client{};
  GetClientRect(Handle(), &client);
  const LRESULT top = SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0);
  return {top == LB_ERR ? 0 : int32_t(top), RowHeight(), SetCellWidth(), client.right};
}

// Accepts -1, the result for an entry without a row, and does nothing. The background is not
// erased because DrawItem repaints the row's whole area.
void CKeepDropListBox::InvalidateRow(int32_t row, bool setPartOnly) {
  RECT r{};
  if (row < 0 || SendMessageW(Handle(), LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
    return;
  if (setPartOnly) r.right = r.left + SetCellWidth();
  InvalidateRect(Handle(), &r, FALSE);
}

// The end iterator stands for no set and is ignored. A set's cell spans its rows, so a set of
// three colours invalidates three strips, one per row.
void CKeepDropListBox::InvalidateSetCells(set_iterator set) {
  if (set == GetList().SetsEnd()) return;
  for (int32_t i = 0, n = RowCount(); i < n; ++i)
    if (const TKeepDropColourIterator* item = RowItem(i); item && item->NamesEntry() && item->Set() == set)
      InvalidateRow(i, true);
}

// ---------------------------------------------------------------------------
// The list's notifications.

void CKeepDropListBox::ColourChanged(colour_iterator colour) { InvalidateRow(RowOfColour(colour)); }
// The box passes itself as the row store, so the shared row code works through its InsertRow,
// DeleteRow and RowItem.
void CKeepDropListBox::ColourInserted(colour_iterator colour) { InsertColourRow(*this, GetList(), colour); }
void CKeepDropListBox::ColourRemoved(colour_iterator colour) { RemoveColourRow(*this, colour); }

// The visible selection is the list's, not the control's own, which is why the row must be
// repainted by hand. Moving the caret scrolls a newly selected row into view.
void CKeepDropListBox::SelectionChanged(colour_iterator colour, bool selected) {
  const int32_t row = RowOfColour(colour);
  if (row < 0) return;
  if (selected) SendMessageW(Handle(), LB_SETCARETINDEX, WPARAM(row), FALSE);
  InvalidateRow(row);
}

void CKeepDropListBox::SetInserted(set_iterator set) { InsertSetRows(*this, GetList(), set); }

void CKeepDropListBox::SetRemoved(set_iterator set) {
  // The hot set is forgotten before its rows go; otherwise later mouse moves would compare and
  // repaint with an iterator to a removed set.
  if (fHotSet == set) fHotSet = GetList().SetsEnd();
  RemoveSetRows(*this, set);
}

// Only the set column depends on the enabled state, so the swatches need no repaint.
void CKeepDropListBox::SetEnabledChanged(set_iterator set, bool) { InvalidateSetCells(set); }

// ---------------------------------------------------------------------------
// Drawing.

void CKeepDropListBox::DrawSetCell(HDC dc, set_iterator set, const RECT& whole, bool pressed, bool hot) const {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), frame = GetSysColor(COLOR_WINDOWFRAME);
  RECT cell = whole;
  // The lowest pixel line is the separator to the next cell; the frame and face are drawn in what
  // remains above it.
  Fill(dc, {cell.left, cell.bottom - 1, cell.right, cell.bottom}, frame);
  --cell.bottom;
  const bool enabled = set->enabled;
  // A pressed cell looks sunken, an enabled one has a flat dark frame, and a disabled one looks
  // raised.
  if (pressed) Frame(dc, cell, shadow, light);
  else if (enabled) Frame(dc, cell, shadow, shadow);
  else Frame(dc, cell, light, shadow);
  const RECT inside{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
  Fill(dc, inside, hot ? COLORREF(HotSetFace(face, light)) : face);
  const bool keep = fId == kKeepId;
  const bool lit = enabled || pressed;
  const int32_t icon = keep ? (lit ? 193 : 195) : (lit ? 192 : 194);
  // A lit icon sits one pixel further right and down: with the centre at 50 it starts at 35, an
  // unlit one at 34.
  const int32_t shift = lit ? 15 : 16;
  if (HICON h = ModuleIcon(icon))
    DrawIconEx(dc, (inside.left + inside.right) / 2 - shift, (inside.top + inside.bottom) / 2 - shift, h, 32, 32, 0,
               nullptr, DI_NORMAL);
}

void CKeepDropListBox::DrawColourCell(HDC dc, const colour_iterator& colour, const RECT& whole) const {
  RECT cell = whole;
  Fill(dc, {cell.left, cell.bottom - 1, cell.right, cell.bottom}, GetSysColor(COLOR_WINDOWFRAME));
  --cell.bottom;
  const bool selected = GetList().Selection() == colour;
  const TRowRect s = SwatchRect({cell.left, cell.top, cell.right, cell.bottom});
  const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  // Four strips surround the swatch and leave its area alone, so the swatch is not first covered
  // by the background colour.
  Fill(dc, {cell.left, cell.top, cell.right, s.top}, back);
  Fill(dc, {cell.left, s.bottom, cell.right, cell.bottom}, back);
  Fill(dc, {cell.left, s.top, s.left, s.bottom}, back);
  Fill(dc, {s.right, s.top, cell.right, s.bottom}, back);
  if (s.right <= s.left || s.bottom <= s.top) return;
  const COLORREF line = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWFRAME);
  Frame(dc, ToRect(s), line, line);
  const RECT in{s.left + 1, s.top + 1, s.right - 1, s.bottom - 1};
  const int32_t w = in.right - in.left, h = in.bottom - in.top;
  // A swatch two pixels wide or high is all frame, leaving w or h at 0, and without channels there
  // is nothing to render.
  if (w <= 0 || h <= 0 || DocumentChannelCount <= 0) return;
  const int32_t channels = DocumentChannelCount;
  // One byte per channel, interleaved and without row padding: 20 by 10 pixels with 3 channels
  // take 600 bytes, with a step of 3 to the next pixel and 60 to the next row.
  std::vector<uint8_t> pixels(size_t(w) * size_t(h) * size_t(channels));
  DrawColourSwatch(*colour, {pixels.data(), w, h, channels}, FilterRect,
                   DocumentImageMode == host::plugInModeLabColor || DocumentImageMode == host::plugInModeLab48);
  const VShortRect at{int16_t(in.top), int16_t(in.left), int16_t(in.bottom), int16_t(in.right)};
  DisplayPixels(at, {channels, DocumentImageMode}, {pixels.data(), channels, w * channels}, dc);
}

void CKeepDropListBox::DrawItem(const DRAWITEMSTRUCT& item) {
  // Focus and selection actions are ignored, since the highlight comes from the list. An item id
  // of -1 is what an empty list box sends, and zero data marks a row being deleted.
  if (!(item.itemAction & ODA_DRAWENTIRE) || item.itemID == UINT(-1) || !item.itemData) return;
  FDragImageHide hide;
  const auto* colour = reinterpret_cast<const TKeepDropColourIterator*>(item.itemData);
  if (!colour->NamesEntry()) return;
  const RECT row = item.rcItem;
  const int32_t saved = SaveDC(item.hDC);
  // The set cell is drawn at its full height for each of its rows and clipped to the current one.
  // With 33-pixel rows and a three-row set starting at 0, the cell is 0 to 99 and the second row
  // paints only the slice from 33 to 66.
  IntersectClipRect(item.hDC, row.left, row.top, row.right, row.bottom);
  const TRowRect cell = SetCellRect(*this, Geometry(), colour->Set());
  DrawSetCell(item.hDC, colour->Set(), {row.left, cell.top, row.left + SetCellWidth(), cell.bottom}, false,
              fHotSet == colour->Set());
  RestoreDC(item.hDC, saved);
  DrawColourCell(item.hDC, *colour, {row.left + SetCellWidth(), row.top, row.right, row.bottom});
}

// ---------------------------------------------------------------------------
// The pointer.

LRESULT CKeepDropListBox::OnCreate(LPARAM lParam) {
  if (ControlHandling(WM_CREATE, 0, lParam) == -1) return -1;
  DisableWindowTheme(Handle());
  // Must precede AddListener, because the notifications and NoHotSet compare against this value
  // and need an iterator of this list.
  fHotSet = GetList().SetsEnd();
  fLeaveTracked = false;
  GetList().AddListener(this);
  // Lets WM_DESTROY leave the list only if it was joined, as creation can fail before this point.
  fAttached = true;
  return 0;
}

void CKeepDropListBox::OnMouseMove(POINT point) {
  // Leave tracking ends once WM_MOUSELEAVE has been sent, so OnMouseLeave clears the flag and the
  // next move asks again.
  if (!fLeaveTracked) fLeaveTracked = TrackMouseLeave();
  set_iterator hot = GetList().SetsEnd();
  const int32_t row = RowAtPoint(*this, Geometry(), point.y);
  if (row >= 0 && point.x <= SetCellWidth())
    if (const TKeepDropColourIterator* item = RowItem(row); item && item->NamesEntry()) hot = item->Set();
  if (hot == fHotSet) return;
  // Both the old and the new cell are only marked here. Painting happens later, when fHotSet
  // already has its new value.
  InvalidateSetCells(fHotSet);
  InvalidateSetCells(hot);
  fHotSet = hot;
}

void CKeepDropListBox::OnMouseLeave() {
  if (!NoHotSet()) {
    InvalidateSetCells(fHotSet);
    fHotSet = GetList().SetsEnd();
  }
  fLeaveTracked = false;
}

void CKeepDropListBox::OnLButtonDown(POINT point) {
  const int32_t row = RowAtPoint(*this, Geometry(), point.y);
  if (row < 0) return;
  const TKeepDropColourIterator* item = RowItem(row);
  if (!item || !item->NamesEntry()) return;
  // A copy, not a reference into the row: erasing the colour after a drag deletes the row and
  // frees the row's iterator while this one is still in use.
  const colour_iterator colour = *item;
  POINT screen = point;
  ClientToScreen(Handle(), &screen);
  TKeepDropList& list = GetList();
  if (point.x <= SetCellWidth()) {
    const set_iterator set = colour.Set();
    const TRowRect cell = SetCellRect(*this, Geometry(), set);
    // DrawItem draws set cells unpressed, so the pressed look is painted straight onto the window
    // and lasts until the next repaint.
    if (HDC dc = GetDC(Handle())) {
      DrawSetCell(dc, set, ToRect(cell), true, fHotSet == set);
      ReleaseDC(Handle(), dc);
    }
    if (DragDrop::DetectDrag(Handle(), screen)) {
      // The press has become a drag, so the cell is repainted unpressed at once, before tracking
      // begins. A plain click switches the set instead, and SetEnabledChanged repaints it.
      InvalidateSetCells(set);
      UpdateWindow(Handle());
      DragSet(set, point);
    } else {
      list.EnableSet(set, !set->enabled);
    }
    return;
  }
  list.Select(colour);
  // Paints the new selection now, before the drag detection takes over.
  UpdateWindow(Handle());
  if (DragDrop::DetectDrag(Handle(), screen)) DragColour(colour, row, point);
}

void CKeepDropListBox::DragSet(set_iterator set, POINT press) {
  const TRowGeometry g = Geometry();
  const TRowRect cell = SetCellRect(*this, g, set);
  // The picture covers the whole set, even rows scrolled out of view: three colours at 33 pixels
  // make it 99 high.
  const int32_t width = g.clientWidth, height = cell.bottom - cell.top;
  HIMAGELIST image = nullptr;
  if (HDC like = GetDC(Handle())) {
    TDragBitmap bitmap(like, width, height);
    if (HDC dc = bitmap.Dc()) {
      DrawSetCell(dc, set, {0, 0, SetCellWidth(), height}, false, false);
      int32_t y = 0;
      for (auto entry = set->colours.begin(); entry != set->colours.end(); ++entry, y += g.rowHeight)
        DrawColourCell(dc, GetList().At(set, entry), {SetCellWidth(), y, width, y + g.rowHeight});
      image = bitmap.ImageList(width, height);
    }
    ReleaseDC(Handle(), like);
  }
  // The hotspot is the press relative to the cell, so the picture stays under the pointer as
  // grabbed: a press at y 50 in a cell starting at 33 gives 17.
  TImageDrag drag(image, {press.x - cell.left, press.y - cell.top});
  // Drop inserts a copy and leaves the original in place. Erasing it here when the answer is 1
  // completes the move; with another answer the set stays.
  if (DragDrop::TrackDrag(set, drag.Get()) == 1) GetList().EraseSet(set);
}

void CKeepDropListBox::DragColour(const colour_iterator& colour, int32_t row, POINT press) {
  // Stays zero if the row has no rectangle. The width then turns negative once the set column is
  // taken off, and the drag runs without a picture.
  RECT r{};
  SendMessageW(Handle(), LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
  r.left += SetCellWidth();
  const int32_t width = r.right - r.left, height = r.bottom - r.top;
  HIMAGELIST image = nullptr;
  if (width > 0 && height > 0)
    if (HDC like = GetDC(Handle())) {
      TDragBitmap bitmap(like, width, height);
      if (HDC dc = bitmap.Dc()) {
        DrawColourCell(dc, colour, {0, 0, width, height});
        image = bitmap.ImageList(width, height);
      }
      ReleaseDC(Handle(), like);
    }
  TImageDrag drag(image, {press.x - r.left, press.y - r.top});
  // As in DragSet, the answer 1 means the original goes, after the target has had its copy.
  if (DragDrop::TrackDrag(colour, drag.Get()) == 1) GetList().EraseColour(colour);
}

void CKeepDropListBox::OnLButtonDblClk(POINT point) {
  // The second press of a quick pair arrives as a double click. Treating it as a press lets fast
  // clicking switch the set each time.
  if (point.x <= SetCellWidth()) {
    OnLButtonDown(point);
    return;
  }
  const int32_t row = RowAtPoint(*this, Geometry(), point.y);
  if (row < 0) return;
  if (const TKeepDropColourIterator* item = RowItem(row); item && item->NamesEntry()) ChooseColour(*item);
}

void CKeepDropListBox::ChooseColour(const colour_iterator& colour) {
  std::string prompt = LoadResString(fId == kKeepId ? kKeepPrompt : kDropPrompt, 0);
  // Cuts by bytes, so the limit holds for the loaded string as stored.
  if (prompt.size() > kMaxPromptLength) prompt.resize(kMaxPromptLength);
  uint16_t start[4];
  std::memcpy(start, colour->HasPixels() ? colour->mean : sLastPicked, sizeof start);
  const TColourHolder holder{DocumentChannelCount, DocumentImageMode};
  uint16_t picked[4] = {0, 0, 0, 0};
  // A non-zero result leaves both the entry and the last picked colour as they were.
  if (::PickColour(prompt, start, holder, holder, picked, Is16Bit()) != 0) return;
  *colour = TKeepDropColour();
  // The entry was emptied just before, so the picked colour is its only pixel and alone determines
  // the mean.
  colour->AddPixel(picked);
  // The entry was changed through the iterator, not by a list operation, so the listeners hear of
  // it only through this call.
  GetList().NotifyColourChanged(colour);
  std::memcpy(sLastPicked, colour->mean, sizeof sLastPicked);
}

// ---------------------------------------------------------------------------
// Dropping.

const TDropPosition& CKeepDropListBox::CurrentDropPosition() { return gDropPosition; }

RECT CKeepDropListBox::GetScreenRect(RECT& rect) const {
  GetClientRect(Handle(), &rect);
  // Two points make one rectangle, converted from client to screen coordinates in place; the
  // argument and the result are the same.
  MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Stores the marker in this box's client coordinates. It therefore has meaning only for the box
// that computed it, and DragLeave has to clear it before another box takes over.
bool CKeepDropListBox::ComputeDropPosition(bool asSet, POINT screen) {
  ScreenToClient(Handle(), &screen);
  gDropPositionValid = ::ComputeDropPosition(*this, Geometry(), asSet, screen.x, screen.y, gDropPosition);
  return gDropPositionValid;
}

void CKeepDropListBox::DrawDropMarker(HDC dc) const {
  if (!gDropPositionValid) return;
  int32_t xy[16];
  DropMarkerPolygon(gDropPosition.marker, xy);
  POINT points[8];
  for (int i = 0; i < 8; ++i) points[i] = {xy[2 * i], xy[2 * i + 1]};
  // The marker inverts what lies under it, so drawing it twice in one place would remove it.
  // Callers draw it once on freshly painted ground; the null pen keeps the outline from adding
  // pixels.
  const int oldRop = SetROP2(dc, R2_NOT);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Polygon(dc, points, 8);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SetROP2(dc, oldRop);
}

namespace {
void DrawMarkerNow(const CKeepDropListBox& box) {
  if (HDC dc = GetDC(box.Handle())) {
    box.DrawDropMarker(dc);
    ReleaseDC(box.Handle(), dc);
  }
}
}  // namespace

void CKeepDropListBox::MoveDropMarker(POINT screen, bool asSet) {
  // The old state is saved first, because ComputeDropPosition overwrites the shared flag and
  // marker.
  const bool hadMarker = gDropPositionValid;
  const TRowRect old = gDropPosition.marker;
  ComputeDropPosition(asSet, screen);
  // An unmoved marker is left alone to avoid flicker; the drop position itself has already been
  // updated.
  if (hadMarker && gDropPositionValid && old == gDropPosition.marker) return;
  FDragImageHide hide;
  if (hadMarker) {
    const RECT r = ToRect(old);
    // Erases the background too, as the marker can reach below the last row, where no row would
    // paint over it.
    InvalidateRect(Handle(), &r, TRUE);
  }
  // The old marker must be painted away before the new one is inverted in, or overlapping parts
  // would come out wrong.
  UpdateWindow(Handle());
  DrawMarkerNow(*this);
}

// Clears the marker from the screen but leaves the flag set. Callers reset the flag afterwards,
// since this needs it to know whether there is a marker.
void CKeepDropListBox::RemoveMarker() {
  if (gDropPositionValid) {
    const RECT r = ToRect(gDropPosition.marker);
    InvalidateRect(Handle(), &r, TRUE);
  }
  UpdateWindow(Handle());
}

int32_t CKeepDropListBox::DragEnter(const colour_iterator&, POINT screen, ModifierWord) {
  // Answers 0 when the point gives no position, and no marker is drawn.
  if (!ComputeDropPosition(false, screen)) return 0;
  DrawMarkerNow(*this);
  return 1;
}

int32_t CKeepDropListBox::DragOver(const colour_iterator&, POINT screen, ModifierWord) {
  // Without a new position the old marker is wiped and none is drawn, and the answer becomes 0
  // until the pointer reaches a usable place again.
  MoveDropMarker(screen, false);
  return gDropPositionValid ? 1 : 0;
}

int32_t CKeepDropListBox::DragEnter(const set_iterator&, POINT screen, ModifierWord) {
  if (!ComputeDropPosition(true, screen)) return 0;
  DrawMarkerNow(*this);
  return 1;
}

int32_t CKeepDropListBox::DragOver(const set_iterator&, POINT screen, ModifierWord) {
  MoveDropMarker(screen, true);
  return gDropPositionValid ? 1 : 0;
}

void CKeepDropListBox::DragLeave() {
  RemoveMarker();
  gDropPositionValid = false;
}

void CKeepDropListBox::Drop(int32_t, const colour_iterator& item) {
  RemoveMarker();
  if (!gDropPositionValid) return;
  gDropPositionValid = false;
  TKeepDropList& list = GetList();
  const TDropPosition p = gDropPosition;
  if (p.asNewSet) {
    // A colour dropped between sets founds a set of its own, which inherits the enabled state of
    // the set it came from.
    const auto set = list.InsertSet(p.set, TKeepDropSet(*item, item.Set()->enabled));
    list.Select(list.At(set, set->colours.begin()));
  } else {
    list.Select(list.InsertColour(p.set, p.colour, *item));
  }
}

void CKeepDropListBox::Drop(int32_t, const set_iterator& item) {
  RemoveMarker();
  if (!gDropPositionValid) return;
  gDropPositionValid = false;
  // Inserts a copy of the whole set with its colours; unlike a dropped colour, it does not change
  // the selection.
  GetList().InsertSet(gDropPosition.set, *item);
}

// ---------------------------------------------------------------------------

LRESULT CKeepDropListBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Decoded for every message but meaningful only for the mouse ones. The macros keep the sign, so
  // points left of or above the client area come out negative.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_CREATE:
      return OnCreate(lParam);
    case WM_DESTROY:
      if (fAttached) {
        // The list is left first, so no notification can reach the box while its rows are being
        // taken down.
        GetList().RemoveListener(this);
        fAttached = false;
      }
      // Runs from the last row down so the remaining indexes stay valid, and frees each copy here
      // without depending on the parent to hand on the delete notice.
      for (int32_t i = RowCount() - 1; i >= 0; --i) DeleteRow(i);
      return ControlHandling(message, wParam, lParam);
    case WM_SIZE: {
      RECT client{};
      GetClientRect(Handle(), &client);
      // Swatches stretch with the width while the set column keeps its own, so only the part to
      // its right is repainted.
      client.left = SetCellWidth();
      InvalidateRect(Handle(), &client, FALSE);
      return ControlHandling(message, wParam, lParam);
    }
    case WM_MOUSEMOVE:
      OnMouseMove(point);
      // Mouse messages end here; passing them on would let the list box run its own selection and
      // scrolling beside the list's.
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(point);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(point);
      return 0;
    default:
      return ControlHandling(message, wParam, lParam);
  }
}

// False tells the parent that the message is not for these boxes, leaving result untouched, so it
// can go on with its own handling.
bool ReflectKeepDropListMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (!m || m->CtlType != ODT_LISTBOX) return false;
      // This message carries no window handle, so the control id is the only way to recognise the
      // box.
      if (m->CtlID != UINT(CKeepDropListBox::kKeepId) && m->CtlID != UINT(CKeepDropListBox::kDropId)) return false;
      CKeepDropListBox::MeasureItem(*m);
      result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (!d || d->CtlType != ODT_LISTBOX) return false;
      // Control ids are not consulted here: the window handle leads to the object, and a window of
      // another class or without an object yields null.
      auto* box = dynamic_cast<CKeepDropListBox*>(TWindowObject::FromHandle(d->hwndItem));
      if (!box) return false;
      box->DrawItem(*d);
      result = TRUE;
      return true;
    }
    case WM_DELETEITEM: {
      auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
      if (!d || d->CtlType != ODT_LISTBOX) return false;
      // The type check matters because item data of other list boxes is not an iterator copy and
      // must not be deleted as one.
      if (!dynamic_cast<CKeepDropListBox*>(TWindowObject::FromHandle(d->hwndItem))) return false;
      CKeepDropListBox::DeleteItem(*d);
      result = TRUE;
      return true;
    }
    default:
      return false;
  }
}
