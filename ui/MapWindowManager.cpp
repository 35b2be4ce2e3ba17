/*
 * Saves the navigators as preference records and rebuilds them from such records. Reset and the
 * start of a load both clear the open ones, so restored windows do not mix with earlier ones. Each
 * record then makes one hidden window, and the end of the load shows them all.
 */
#include "ui/MapWindowManager.h"

#include "core/framework/Messages.h"
#include "core/framework/NavigatorRecord.h"
#include "core/framework/WindowPlacement.h"
#include "ui/MapWindow.h"

#include <vector>

TStatic<TMapWindowManager> MapWindowManager;

void TMapWindowManager::Reset() { DestroyMapWindows(); }

void TMapWindowManager::BeginLoad() { DestroyMapWindows(); }

void TMapWindowManager::ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool) {
  if (key != kNavigatorRecordKey) return;
  const std::optional<TNavigatorRecord> record = DecodeNavigatorRecord(length, payload);
  if (!record) return;
  // Records beyond the limit are dropped.
  if (int32_t(MapWindowList().size()) >= kMostRestoredNavigators) return;
  TMapWindow* window = CreateMapWindow();
  if (!window) return;
  window->SetClientRect(record->client);
  TParameter& mode = window->View().parameters.viewMode;
  // A mode out of range is clamped, and the title below is chosen by the clamped value.
  mode.SetValue(ClampedNavigatorMode(record->viewMode, mode.maximum));
  window->ShowWholeImage();
  // The saved size wins over the fit.
  window->SetClientRect(record->client);
  SetWindowTextString(window->Handle(), LoadResString(kNavigatorTitleBase, mode.value));
}

void TMapWindowManager::EndLoad() {
  // Loops over a copy, so a change to the list during Show cannot upset the loop.
  for (TMapWindow* w : std::vector<TMapWindow*>(MapWindowList())) w->Show();
}

void TMapWindowManager::WriteRecords() {
  for (TMapWindow* w : MapWindowList()) {
    TNavigatorRecord r;
    r.client = CutToShortRect(w->ClientScreenRect());
    r.viewMode = uint32_t(w->View().parameters.viewMode.value);
    const auto payload = EncodeNavigatorRecord(r);
    WritePreferenceRecord(kNavigatorRecordKey, kNavigatorRecordSize, payload.data());
  }
}

void ConstructMapWindowManager() { MapWindowManager.Construct(); }
