#include "paths/PathPreference.h"

#include "base/RunTime.h"

#include <algorithm>

namespace {
TStatic<TPathPreference> gPathPreference;
}  // namespace

TPathPreference& PathPreference() { return *gPathPreference; }
void ConstructPathPreference() { gPathPreference.Construct(); }

void TPathPreference::BeginLoad() {
  source = kSourceSelection;
  tolerance = kDefaultTolerance;
  choke = kDefaultChoke;
}

void TPathPreference::ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload,
                                 bool workspace) {
  if (key != kKey || length != kLength) return;
  // The values come from a file: kept inside the dialog's ranges, so that the
  // tracing level computed from the choke cannot overflow, and an unknown
  // source falls back to the selection.
  uint32_t s = GetRecordU32(payload);
  source = s == kSourceChannel ? kSourceChannel : kSourceSelection;
  tolerance = std::clamp(GetRecordI32(payload + 4), 0, kMaxTolerance);
  choke = std::clamp(GetRecordI32(payload + 8), 0, kMaxChoke);
}

void TPathPreference::WriteRecords() {
  uint8_t payload[kLength];
  PutRecordU32(payload, source);
  PutRecordU32(payload + 4, uint32_t(tolerance));
  PutRecordU32(payload + 8, uint32_t(choke));
  WritePreferenceRecord(kKey, kLength, payload);
}

int32_t ReadPathPreference(FFile& file, const std::string& signature) {
  return ReadOnePreference(file, signature, PathPreference());
}

int32_t WritePathPreference(FFile& file, const std::string& signature) {
  return WriteOnePreference(file, signature, PathPreference(), TPathPreference::kKey,
                            TPathPreference::kLength);
}
