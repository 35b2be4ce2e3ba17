// The preferences and workspace file engine: a file is a flat sequence of
// records, the first carrying the program's signature. Every setting that
// outlives a run is an FPreference that writes its own records and picks its
// own records out of every record it is offered.
#pragma once

#include "core/framework/File.h"

#include <cstdint>
#include <string>
#include <vector>

// One record as it lies in a file: magic, key, payload length (each 32-bit
// little-endian), then the payload.
struct TPreferenceRecord {
  static constexpr uint32_t kMagic = 'Pref';  // the bytes "ferP"
  static constexpr uint32_t kHeaderSize = 12;
  uint32_t magic;
  uint32_t key;     // a four-character code as a multi-character constant, or a small number
  uint32_t length;  // payload bytes
};

// Key of the first record of every file; its payload is the signature text.
constexpr uint32_t kSignatureKey = 'PSig';

// Error codes of the record reader, carried by XFileError.
enum : int32_t { kBadRecordMagic = -50, kRecordCutShort = -39 };

// Results of the load and save operations.
enum : int32_t {
  kPrefsLoaded = 0,
  kPrefsNoSignature = 1,
  kPrefsOtherSignature = 2,
  kPrefsFileError = 3,
};

class FPreference {
 public:
  // Links itself at the front of the registry.
  FPreference();
  virtual ~FPreference();
  FPreference(const FPreference&) = delete;
  FPreference& operator=(const FPreference&) = delete;

  // The operations in slot order; each does nothing here.
  // Called by the interactive run when the file is missing or unsigned.
  virtual void FirstRun() {}
  virtual void Reset() {}
  // The signature matched; no record has been offered yet.
  virtual void BeginLoad() {}
  virtual void ReadRecordEarly(uint32_t key, uint32_t length, const uint8_t* payload,
                               bool workspace) {}
  virtual void ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload,
                          bool workspace) {}
  virtual void EndLoad() {}
  // Writes this object's records at the current file position.
  virtual void WriteRecords() {}
  virtual void ReservedSlot() {}

  // Both are harmless when repeated: an object is in the registry at most once.
  void Link();
  void Unlink();
  bool Linked() const;
  FPreference* Next() const { return fNext; }

  static FPreference* sFirst;

 private:
  FPreference* fNext = nullptr;
};

// Reads one record at the current file position. True at the end of the file
// (fewer than four bytes left). A wrong magic is XFileError -50; a record cut
// short, including a length past the end of the file, XFileError -39, found
// before the payload is allocated.
bool ReadPreferenceRecord(uint32_t& key, uint32_t& length, std::vector<uint8_t>& payload);
// Writes magic, key, length and payload at the current position.
void WritePreferenceRecord(uint32_t key, uint32_t length, const void* payload);
// A 4-byte payload of one signed value, little-endian.
void WritePreferenceValue(uint32_t key, int32_t value);
// Little-endian fields of a payload.
uint32_t GetRecordU32(const uint8_t* at);
int32_t GetRecordI32(const uint8_t* at);
void PutRecordU32(uint8_t* at, uint32_t value);

// Reads the first record wherever its key: 0 its payload is the signature,
// 1 no record or a wrong magic, 2 another payload. Other file errors pass on.
int32_t CheckPreferenceSignature(const std::string& signature);

// 0 loaded, 1 no signature, 2 another signature, 3 file error. With the
// workspace flag, 1 and 2 touch no object.
int32_t LoadPreferences(FFile& file, const std::string& signature, bool workspace);
// Writes the new content beside the file (its path + ".new") and replaces the
// file with it in one step: 0 saved, 3 file error (the file then holds its
// previous content, whole). The file stays open, on the new content.
int32_t SavePreferences(const std::string& signature, FFile& file);

// The single-object forms, for a plug-in that reads and rewrites its own
// record of the preferences file without the rest of the registry.
// Reset, signature check, BeginLoad, every later record, EndLoad: 0 to 3.
int32_t ReadOnePreference(FFile& file, const std::string& signature, FPreference& object);
// Rewrites the object's record in its place (the first record with the key
// and length), or appends it after the last record: 0. A file without the
// signature is started anew with it: 2. 3 file error, the file as it was. The
// new content replaces the file in one step, as in SavePreferences.
int32_t WriteOnePreference(FFile& file, const std::string& signature, FPreference& object,
                           uint32_t key, uint32_t length);
