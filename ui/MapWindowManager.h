// The navigators in the preferences and workspace files: one 'MapW' record
// per open navigator, in list order. A load closes the open navigators and
// brings back the saved ones hidden, and shows them when it ends.
#pragma once

#include "base/RunTime.h"
#include "core/framework/Preferences.h"

class TMapWindowManager final : public FPreference {
 public:
  void Reset() override;
  void BeginLoad() override;
  void ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool workspace) override;
  void EndLoad() override;
  void WriteRecords() override;
};

extern TStatic<TMapWindowManager> MapWindowManager;
void ConstructMapWindowManager();
