#include "core/framework/Tutorial.h"

#include "core/framework/ApplicationTargets.h"
#include "base/RunTime.h"

uint32_t ShowWelcomeAtStart = 1;

namespace {
TStatic<TTutorial> gTutorial;

// Runs inside the preferences load: a welcome screen that fails shows
// nothing and keeps the flag, and must not make the file count as damaged.
void ShowWelcomeScreen() noexcept {
  try {
    ApplicationTargets().RunWelcomeScreen();
  } catch (...) {
  }
}
}  // namespace

void ConstructTutorial() { gTutorial.Construct(); }

TTutorial::TTutorial() { ShowWelcomeAtStart = 1; }

void TTutorial::FirstRun() {
  ShowWelcomeAtStart = 1;
  ShowWelcomeScreen();
}

void TTutorial::ReadRecordEarly(uint32_t key, uint32_t length, const uint8_t* payload,
                                bool workspace) {
  if (key != kKey || length != kLength) return;
  ShowWelcomeAtStart = GetRecordU32(payload + 4);
  if (ShowWelcomeAtStart == 1 && !workspace) ShowWelcomeScreen();
}

void TTutorial::WriteRecords() {
  uint8_t payload[kLength];
  PutRecordU32(payload, 0);
  PutRecordU32(payload + 4, ShowWelcomeAtStart);
  WritePreferenceRecord(kKey, kLength, payload);
}
