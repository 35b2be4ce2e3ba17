#include "core/framework/Preferences.h"

#include "core/framework/FileReplace.h"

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

void WriteBytes(const std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) WriteWhole(bytes.data(), uint32_t(bytes.size()));
}

// Bytes from..to of the current file.
std::vector<uint8_t> ReadBytes(int64_t from, int64_t to) {
  std::vector<uint8_t> bytes(size_t(to > from ? to - from : 0));
  SeekCurrentFile(int32_t(from), FSystemFile::begin);
  if (!bytes.empty()) ReadWhole(bytes.data(), uint32_t(bytes.size()));
  return bytes;
}

void ReopenOrFileError(FFile& file) {
  FFileException cause{0};
  if (!file.System().Open(file.Path(), FSystemFile::typeBinary | FSystemFile::modeReadWrite, &cause))
    throw XFileError(cause.osError);
  SeekCurrentFile(0, FSystemFile::end);
}

// The new content goes into a file beside the current one, which then
// replaces it in one step: a failure on the way (a full disk, a host killed
// mid-write) leaves the previous file whole. Afterwards the caller's file is
// open on the new content, at its end.
template <class F>
void ReplaceThroughSibling(FFile& file, F writeContent) {
  // A file that cannot be written and cut where it is (one opened for
  // reading, a device) is refused before anything is made beside it.
  SetLengthOrFileError(file, CurrentFileLength());
  const std::string sibling = file.Path() + ".new";
  try {
    {
      FFile next("", sibling, true);
      SetLengthOrFileError(next, 0);  // a remnant of an earlier failed save
      TCurrentFile current(next);
      writeContent();
      next.Close();
    }
    try {
      file.System().Close();
      ReplaceSystemFile(file.Path(), sibling);
    } catch (const FFileException& e) {
      ReopenOrFileError(file);
      throw XFileError(e.osError);
    }
    ReopenOrFileError(file);
  } catch (...) {
    RemoveSystemFile(sibling);
    throw;
  }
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
    ReplaceThroughSibling(file, [&] {
      WriteSignature(signature);
      ForEachPreference([](FPreference& p) { p.WriteRecords(); });
    });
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
      ReplaceThroughSibling(file, [&] {
        WriteSignature(signature);
        object.WriteRecords();
      });
      return kPrefsOtherSignature;
    }
    uint32_t k = 0, l = 0;
    std::vector<uint8_t> payload;
    int64_t start = 0, end = 0;
    for (;;) {
      start = CurrentPosition();
      bool atEnd = ReadPreferenceRecord(k, l, payload);
      // Only a record of the same length is replaced where it lies: anything
      // longer or shorter would clobber or strand the records behind it. At
      // the end, a stray remainder of 1 to 3 bytes is dropped, so the
      // appended record stays in step with the others.
      if (atEnd) {
        end = CurrentFileLength();
        break;
      }
      if (k == key && l == length) {
        end = CurrentPosition();
        break;
      }
    }
    const std::vector<uint8_t> head = ReadBytes(0, start);
    const std::vector<uint8_t> tail = ReadBytes(end, CurrentFileLength());
    ReplaceThroughSibling(file, [&] {
      WriteBytes(head);
      object.WriteRecords();
      WriteBytes(tail);
    });
  } catch (const XFileError&) {
    return kPrefsFileError;
  }
  return kPrefsLoaded;
}
