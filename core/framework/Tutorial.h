// The welcome screen's show-at-start setting, record 'Tuto': it opens the
// welcome screen on the very first run and at the start of every run while
// it is on. The screen itself lies above the framework and is reached
// through the application targets' RunWelcomeScreen.
#pragma once

#include "core/framework/Preferences.h"

#include <cstdint>

// 1 on, anything else off; 1 at every start of the run time, then the
// saved value.
extern uint32_t ShowWelcomeAtStart;

class TTutorial final : public FPreference {
 public:
  static constexpr uint32_t kKey = 'Tuto';
  static constexpr uint32_t kLength = 8;  // 0 reserved, 4 the flag

  TTutorial();
  // No usable preferences file: on, and the welcome screen at once.
  void FirstRun() override;
  // The run's own load shows the screen when the record says on; a
  // workspace load only takes the value.
  void ReadRecordEarly(uint32_t key, uint32_t length, const uint8_t* payload,
                       bool workspace) override;
  void WriteRecords() override;
};

void ConstructTutorial();
