// The Choke command's amount, in hundredths of a pixel (positive chokes,
// negative spreads), kept between runs as preference record 32790, and the
// command itself: the amount asked for, then one whole-image choke.
#pragma once

#include "core/framework/Preferences.h"

#include <cstdint>

class FDocument;

class TChokePrefs final : public FPreference {
 public:
  static constexpr uint32_t kKey = 32790;
  static constexpr uint32_t kLength = 4;
  static constexpr int32_t kDefault = 50;
  static constexpr int32_t kMost = 500;

  void Reset() override { amount = kDefault; }
  // A value from a file is held to -500..500.
  void ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool workspace) override;
  void WriteRecords() override;

  int32_t amount = kDefault;
};

// The static object; live while the run time is started.
TChokePrefs& ChokePrefs();
void ConstructChokePrefs();

// Asks for the amount, editing it in place; true for OK. The windows' layer
// has the dialog.
using TChokeAmountDialog = bool (*)(int32_t* amount);

// The command on the document: the dialog on the stored amount (which
// keeps what was edited also on Cancel), then on OK the whole mask choked by
// amount / 100 pixels, at the mask's depth; an action that changes nothing
// is dropped. False when nothing was committed.
bool RunChokeCommand(FDocument& document, TChokeAmountDialog dialog);
