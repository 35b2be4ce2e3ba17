#include "core/framework/Preferences.h"

#include <algorithm>

FPreference* FPreference::sFirst = nullptr;

FPreference::FPreference() { Link(); }

FPreference::~FPreference() { Unlink(); }

bool FPreference::Linked() const {
  for (const FPreference* p = sFirst; p; p = p->fNext)
    if (p == this) return true;
  return false;
}

void FPreference::Link() {
  if (Linked()) return;
  fNext = sFirst;
  sFirst = this;
}

void FPreference::Unlink() {
  for (FPreference** at = &sFirst; *at; at = &(*at)->fNext) {
    if (*at == this) {
      *at = fNext;
      fNext = nullptr;
      return;
    }
  }
}

namespace {
// Takes the next link before the call, so an object may unlink itself from
// inside its own operation.
template <class F>
void ForEachPreference(F f) {
  for (FPreference* p = FPreference::sFirst; p;) {
    FPreference* next = p->Next();
    f(*p);
    p = next;
  }
}

int64_t CurrentPosition() { return SeekCurrentFile(0, FSystemFile::current); }

int64_t CurrentFileLength() {
  try {
    return FFile::sCurrent->System().GetLength();
  } catch (const FFileException& e) {
    throw XFileError(e.osError);
  }
}

// The framework's length failure would pass on as its own exception, which
// nobody above the engine expects: the save would fail the whole run.
void SetLengthOrFileError(FFile& file, int64_t length) {
  try {
    SetCurrentFileLength(file, length);
  } catch (const FFileException& e) {
    throw XFileError(e.osError);
  }
}

void ReadWhole(void* buffer, uint32_t count) {
  if (ReadCurrentFile(buffer, count) < count) throw XFileError(kRecordCutShort);
}

void WriteWhole(const void* buffer, uint32_t count) {
  // A write that moved less than asked is a full disk, not a success.
  if (WriteCurrentFile(buffer, count) != 0) throw XFileError(112);
}

void WriteSignature(const std::string& signature) {
  WritePreferenceRecord(kSignatureKey, uint32_t(signature.size()), signature.data());
}
}  // namespace

uint32_t GetRecordU32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

int32_t GetRecordI32(const uint8_t* at) { return int32_t(GetRecordU32(at)); }

void PutRecordU32(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
  at[2] = uint8_t(value >> 16);
  at[3] = uint8_t(value >> 24);
}

bool ReadPreferenceRecord(uint32_t& key, uint32_t& length, std::vector<uint8_t>& payload) {
  uint8_t magic[4];
  if (ReadCurrentFile(magic, 4) < 4) return true;
  if (GetRecordU32(magic) != TPreferenceRecord::kMagic) throw XFileError(kBadRecordMagic);
  uint8_t head[8];
  ReadWhole(head, 8);
  key = GetRecordU32(head);
  length = GetRecordU32(head + 4);
  // A damaged length must not become a huge allocation: checked against what
  // the file still holds before anything is allocated.
  if (int64_t(length) > CurrentFileLength() - CurrentPosition()) throw XFileError(kRecordCutShort);
  payload.resize(length);
  if (length) ReadWhole(payload.data(), length);
  return false;
}

void WritePreferenceRecord(uint32_t key, uint32_t length, const void* payload) {
  uint8_t head[TPreferenceRecord::kHeaderSize];
  PutRecordU32(head, TPreferenceRecord::kMagic);
  PutRecordU32(head + 4, key);
  PutRecordU32(head + 8, length);
  WriteWhole(head, sizeof head);
  if (length) WriteWhole(payload, length);
}

void WritePreferenceValue(uint32_t key, int32_t value) {
  uint8_t payload[4];
  PutRecordU32(payload, uint32_t(value));
  WritePreferenceRecord(key, 4, payload);
}

int32_t CheckPreferenceSignature(const std::string& signature) {
  uint32_t key = 0, length = 0;
  std::vector<uint8_t> payload;
  try {
    if (ReadPreferenceRecord(key, length, payload)) return kPrefsNoSignature;
  } catch (const XFileError& e) {
    if (e.Code() == kBadRecordMagic) return kPrefsNoSignature;
    throw;
  }
  bool same = payload.size() == signature.size() &&
              std::equal(payload.begin(), payload.end(), signature.begin(),
                         [](uint8_t a, char b) { return a == uint8_t(b); });
  return same ? kPrefsLoaded : kPrefsOtherSignature;
}

int32_t LoadPreferences(FFile& file, const std::string& signature, bool workspace) {
  TCurrentFile current(file);
  bool reset = false;
  try {
    SeekCurrentFile(0, FSystemFile::begin);
    int32_t r = CheckPreferenceSignature(signature);
    if (r != kPrefsLoaded && workspace) return r;
    reset = true;
    ForEachPreference([](FPreference& p) { p.Reset(); });
    if (r != kPrefsLoaded) return r;
    ForEachPreference([](FPreference& p) { p.BeginLoad(); });

    uint32_t key = 0, length = 0;
    std::vector<uint8_t> payload;
    // The early pass starts after the signature, where the check left off.
    while (!ReadPreferenceRecord(key, length, payload))
      ForEachPreference([&](FPreference& p) {
        p.ReadRecordEarly(key, length, payload.data(), workspace);
      });
    SeekCurrentFile(0, FSystemFile::begin);
    while (!ReadPreferenceRecord(key, length, payload))
      ForEachPreference(
          [&](FPreference& p) { p.ReadRecord(key, length, payload.data(), workspace); });
    ForEachPreference([](FPreference& p) { p.EndLoad(); });
  } catch (const XFileError&) {
    // A preferences file that fails before its first record is read still
    // leaves every object at its defaults; a workspace leaves them as they were.
    if (!workspace && !reset) ForEachPreference([](FPreference& p) { p.Reset(); });
    return kPrefsFileError;
  }
  return kPrefsLoaded;
}

int32_t SavePreferences(const std::string& signature, FFile& file) {
  TCurrentFile current(file);
  try {
    SeekCurrentFile(0, FSystemFile::begin);
    WriteSignature(signature);
    ForEachPreference([](FPreference& p) { p.WriteRecords(); });
    SetLengthOrFileError(file, CurrentPosition());
  } catch (const XFileError&) {
    return kPrefsFileError;
  }
  return kPrefsLoaded;
}

int32_t ReadOnePreference(FFile& file, const std::string& signature, FPreference& object) {
  TCurrentFile current(file);
  try {
    SeekCurrentFile(0, FSystemFile::begin);
    object.Reset();
    int32_t r = CheckPreferenceSignature(signature);
    if (r != kPrefsLoaded) return r;
    object.BeginLoad();
    uint32_t key = 0, length = 0;
    std::vector<uint8_t> payload;
    while (!ReadPreferenceRecord(key, length, payload)) {
      object.ReadRecord(key, length, payload.data(), false);
      object.ReadRecordEarly(key, length, payload.data(), false);
    }
    object.EndLoad();
  } catch (const XFileError&) {
    return kPrefsFileError;
  }
  return kPrefsLoaded;
}

int32_t WriteOnePreference(FFile& file, const std::string& signature, FPreference& object,
                           uint32_t key, uint32_t length) {
  TCurrentFile current(file);
  try {
    SeekCurrentFile(0, FSystemFile::begin);
    if (CheckPreferenceSignature(signature) != kPrefsLoaded) {
      SetLengthOrFileError(file, 0);
      // Cutting the file does not move the position everywhere.
      SeekCurrentFile(0, FSystemFile::begin);
      WriteSignature(signature);
      object.WriteRecords();
      return kPrefsOtherSignature;
    }
    uint32_t k = 0, l = 0;
    std::vector<uint8_t> payload;
    for (;;) {
      int64_t start = CurrentPosition();
      bool end = ReadPreferenceRecord(k, l, payload);
      // Only a record of the same length is overwritten in place: anything
      // longer or shorter would clobber or strand the records behind it. At
      // the end, a stray remainder of 1 to 3 bytes is overwritten too, so
      // the appended record stays in step with the others.
      if (end || (k == key && l == length)) {
        SeekCurrentFile(int32_t(start), FSystemFile::begin);
        break;
      }
    }
    object.WriteRecords();
  } catch (const XFileError&) {
    return kPrefsFileError;
  }
  return kPrefsLoaded;
}
