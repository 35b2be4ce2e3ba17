// What the fuzz targets share: a scratch folder of the process (the
// fuzzer's parallel jobs must not share files), a stop that libFuzzer
// reports as a crash, and the preference records of one key loaded through
// the run's own registry.
#pragma once

#include "core/framework/File.h"
#include "core/framework/Preferences.h"
#include "base/RunTime.h"
#include "tests/support/PreferenceFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzzsupport {

inline const std::string& Folder() {
  static const std::string folder = TestFileFolder("tessary-fuzz-" + std::to_string(long(getpid())));
  return folder;
}

[[noreturn]] inline void Fail(const char* target, const std::string& what) {
  std::fprintf(stderr, "%s fuzz: %s\n", target, what.c_str());
  std::abort();
}

inline const std::string& Signature() {
  static const std::string s = "Tessary 4.0.1";
  return s;
}

// The run time of a run without a document, started once: its registry
// holds every preference object of the program.
inline void StartRun() {
  static const bool started = [] {
    TRunTime::Start();
    return true;
  }();
  (void)started;
}

// A signed file holding one record of the key with the payload, loaded as
// the preferences file and as a workspace; the load's result.
inline int32_t LoadRecord(uint32_t key, const uint8_t* payload, size_t size, bool workspace) {
  const std::string name = "record";
  TRecordBytes bytes;
  bytes.Record('PSig', Signature()).Record(key, std::string(reinterpret_cast<const char*>(payload), size));
  WriteTestFile(Folder() + name, bytes.Bytes());
  FFile file(Folder(), name);
  return LoadPreferences(file, Signature(), workspace);
}

inline std::string WriteBytes(const std::string& name, const uint8_t* data, size_t size) {
  WriteTestFile(Folder() + name, std::vector<uint8_t>(data, data + size));
  return Folder() + name;
}

}  // namespace fuzzsupport
