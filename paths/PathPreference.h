// The Make Work Path settings: one static preference object, which that
// plug-in reads and rewrites alone in the preferences file, and which the
// interactive runs load and save with every other preference object.
#pragma once

#include "core/framework/Preferences.h"

#include <cstdint>
#include <string>

class TPathPreference : public FPreference {
 public:
  static constexpr uint32_t kKey = 226;
  static constexpr uint32_t kLength = 12;
  enum : uint32_t { kSourceSelection = 0, kSourceChannel = 1 };
  static constexpr int32_t kDefaultTolerance = 30;
  static constexpr int32_t kDefaultChoke = 50;
  static constexpr int32_t kMaxTolerance = 200;  // hundredths of a pixel
  static constexpr int32_t kMaxChoke = 100;      // percent

  // Reset leaves the values alone: only a signed file brings defaults.
  void BeginLoad() override;
  void ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool workspace) override;
  void WriteRecords() override;

  uint32_t source = kSourceSelection;
  int32_t tolerance = kDefaultTolerance;
  int32_t choke = kDefaultChoke;
};

// The static object; live while the run time is started.
TPathPreference& PathPreference();
void ConstructPathPreference();

// 0 to 3 as LoadPreferences, for the path settings alone.
int32_t ReadPathPreference(FFile& file, const std::string& signature);
// 0 record 226 rewritten in place or appended, 2 file started anew, 3 file error.
int32_t WritePathPreference(FFile& file, const std::string& signature);
