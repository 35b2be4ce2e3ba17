/*
 * Holds one choke amount, loads and saves it as a preference record, and runs the whole-image
 * choke with it. ConstructChokePrefs has to run before ChokePrefs is used.
 */
#include "tools/ChokePrefs.h"

#include "base/RunTime.h"
#include "core/framework/Document.h"
#include "core/host/DocumentChannels.h"
#include "tools/ChokeActions.h"

#include <algorithm>
#include <memory>

namespace {
TStatic<TChokePrefs> gChokePrefs;
}  // namespace

TChokePrefs& ChokePrefs() { return *gChokePrefs; }
void ConstructChokePrefs() { gChokePrefs.Construct(); }

void TChokePrefs::ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool) {
  // A record of another length is ignored, so a short payload is never read as four bytes.
  if (key != kKey || length != kLength) return;
  amount = std::clamp(GetRecordI32(payload), -kMost, kMost);
}

void TChokePrefs::WriteRecords() {
  uint8_t payload[kLength];
  PutRecordU32(payload, uint32_t(amount));
  WritePreferenceRecord(kKey, kLength, payload);
}

bool RunChokeCommand(FDocument& document, TChokeAmountDialog dialog) {
  if (!dialog || !GetMaskChannel()) return false;
  int32_t& amount = ChokePrefs().amount;
  if (!dialog(&amount)) return false;
  amount = std::clamp(amount, -TChokePrefs::kMost, TChokePrefs::kMost);
  // Hundredths become pixels: the default 50 gives 0.5, the limit 500 gives 5.0.
  const double d = amount * 0.01;
  if (Is16Bit()) {
    auto action = std::make_unique<TSChokeAction>(d);
    // The unique_ptr still owns the action here, so a dropped one is freed on return.
    if (TSChokeAction::DiscardIfUnchanged(*action)) return false;
    document.DoAction(action.release());
  } else {
    auto action = std::make_unique<TChokeAction>(d);
    if (TChokeAction::DiscardIfUnchanged(*action)) return false;
    document.DoAction(action.release());
  }
  return true;
}
