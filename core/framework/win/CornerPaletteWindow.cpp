/*
 * Stores a palette's top-left client corner and visibility in a preference record under its id,
 * and restores them from it; a record with another key or an undecodable payload changes nothing.
 */
#include "core/framework/win/CornerPaletteWindow.h"

#include "core/framework/WindowPlacement.h"

void FCornerPaletteWindow::ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool) {
  if (key != uint32_t(id)) return;
  const auto corner = DecodePaletteCorner(length, payload);
  if (!corner) return;
  MoveClientTo(corner->topLeft);
  KeepWindowOnScreen(Handle());
  ShowPalette(false);
  // A palette recorded as visible starts hidden with this flag set, so WriteRecords still records
  // it as visible.
  hiddenByTab = corner->visible;
}

void FCornerPaletteWindow::WriteRecords() {
  const VRect client = ClientScreenRect();
  TPaletteCorner c;
  c.visible = shown || hiddenByTab;
  c.topLeft = VShortPoint{int16_t(client.top), int16_t(client.left)};
  const auto payload = EncodePaletteCorner(c);
  WritePreferenceRecord(uint32_t(id), kPaletteCornerSize, payload.data());
}
