#include "keepdrop/KeepDropPreferences.h"

#include "base/Exceptions.h"
#include "base/HostErrors.h"
#include "core/framework/Messages.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostServices.h"
#include "core/host/PlugIn.h"
#include "keepdrop/KeepDropColourLists.h"

#include <algorithm>
#include <cstring>

TStatic<TKeepDropPreferences> KeepDropPreferences;

void ConstructKeepDropPreferences() { KeepDropPreferences.Construct(*KeepColours, *DropColours); }

namespace {
// List fields of the set and colour records.
enum : uint32_t { kDropList = 0, kKeepList = 1 };

bool KnownMode(int32_t mode) { return mode >= 0 && mode < 14; }

uint16_t GetRecordU16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }

void PutRecordU16(uint8_t* at, uint16_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}
}  // namespace

std::optional<TKeepDropDocument> CurrentKeepDropDocument() {
  TKeepDropDocument d;
  try {
    d.title = GetDocumentTitle();
  } catch (const XPlugInError&) {
    return std::nullopt;
  } catch (const XCancel&) {
    return std::nullopt;
  }
  const bool wide = Is16Bit();
  const int32_t mode = DocumentImageMode;
  d.rect = FilterRect;
  d.maxSample = wide ? 32768 : 255;
  if (!KnownMode(mode)) return d;
  if (wide) {
    d.mode = mode;
    d.holder = {DocumentChannelCount, mode};
  } else {
    d.mode = PixelMapModePerMode[mode];
    d.holder = {ChannelsPerMode[d.mode], d.mode};
  }
  return d;
}

void ShowWorkspaceMismatch() {
  ShowMessageText(TKeepDropPreferences::kMismatchMessage, kMessageError);
}

void ShowDamagedColourRecords(bool workspace) {
  if (workspace)
    ShowMessageText(1015, kMessageError);
  else
    ShowMessageText(1101, kMessageWarning);
}

TKeepDropPreferences::TKeepDropPreferences(TKeepDropList& keep, TKeepDropList& drop,
                                           TDocumentSource document, TMismatchNotice notice,
                                           TDamageNotice damaged)
    : fKeep(keep),
      fDrop(drop),
      fDocumentSource(std::move(document)),
      fNotice(std::move(notice)),
      fDamaged(std::move(damaged)) {}

void TKeepDropPreferences::Reset() {
  fKeep.Clear();
  fDrop.Clear();
}

void TKeepDropPreferences::BeginLoad() {
  fMatched = false;
  fMismatchShown = false;
  fCut = false;
  fWorkspace = false;
  fTaken[0] = fTaken[1] = 0;
}

void TKeepDropPreferences::EndLoad() {
  if (!fCut) return;
  fCut = false;
  if (fDamaged) fDamaged(fWorkspace);
}

void TKeepDropPreferences::ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload,
                                      bool workspace) {
  if (key == kDocumentKey && length == kDocumentLength)
    ReadDocument(payload, workspace);
  else if (key == kSetKey && length == kSetLength && fMatched)
    ReadSet(payload);
  else if (key == kColourKey && length == kColourLength && fMatched)
    ReadColour(payload, workspace);
}

void TKeepDropPreferences::ReadDocument(const uint8_t* payload, bool workspace) {
  fRecordMode = GetRecordI32(payload + 16);
  fRecordChannels = KnownMode(fRecordMode) ? ChannelsPerMode[fRecordMode] : 0;
  // The stored title ends at its first zero byte, or fills the whole field.
  const uint8_t* title = payload + 20;
  const uint8_t* titleEnd = std::find(title, title + kTitleBytes, uint8_t(0));
  const std::string stored(title, titleEnd);
  std::optional<TKeepDropDocument> document = fDocumentSource();
  if (document && KnownMode(fRecordMode) && fRecordMode == document->mode &&
      document->title == stored) {
    fMatched = true;
    fDocument = *document;
    fTaken[0] = fTaken[1] = 0;
    Reset();
    return;
  }
  fMatched = false;
  // A mismatch is no error of the load: the other objects read on. One box
  // a file, however many of its 'KDIn' records name another document.
  if (workspace && fNotice && !fMismatchShown) {
    fMismatchShown = true;
    fNotice();
  }
}

void TKeepDropPreferences::ReadSet(const uint8_t* payload) {
  const uint32_t which = GetRecordU32(payload) != 0 ? kKeepList : kDropList;
  // A list that takes no more colours takes no more sets either.
  if (fTaken[which] >= kMostFileColours) return;
  TKeepDropList& list = which == kKeepList ? fKeep : fDrop;
  // A set that already has a colour is full; the fresh set left by clearing,
  // or one whose records have not brought a colour yet, is used as it is.
  if (list.SelectedSet()->HasSampledColour()) list.AppendSet();
  list.EnableSet(list.SelectedSet(), GetRecordU32(payload + 4) != 0);
}

void TKeepDropPreferences::ReadColour(const uint8_t* payload, bool workspace) {
  const uint32_t which = GetRecordU32(payload) != 0 ? kKeepList : kDropList;
  if (fTaken[which] >= kMostFileColours) {
    fCut = true;
    fWorkspace = workspace;
    return;
  }
  ++fTaken[which];
  uint16_t means[TKeepDropColour::kChannels];
  for (int c = 0; c < TKeepDropColour::kChannels; ++c) means[c] = GetRecordU16(payload + 4 + 2 * c);
  // A matched record has the document's mode, so the values pass unchanged.
  ConvertColour(fDocument.holder, TColourHolder{fRecordChannels, fRecordMode}, means, means);
  // A damaged file must not bring samples beyond the document's depth.
  for (uint16_t& m : means) m = std::min(m, fDocument.maxSample);
  TKeepDropList& list = which == kKeepList ? fKeep : fDrop;
  list.NewColour();
  // No change notice: the palettes are hidden while a file is read and drawn
  // anew when they show again.
  list.Selection()->AddPixel(means);
}

void TKeepDropPreferences::WriteRecords() {
  std::optional<TKeepDropDocument> document = fDocumentSource();
  if (!document) return;
  uint8_t info[kDocumentLength] = {};
  PutRecordU32(info + 0, uint32_t(document->rect.top));
  PutRecordU32(info + 4, uint32_t(document->rect.left));
  PutRecordU32(info + 8, uint32_t(document->rect.bottom));
  PutRecordU32(info + 12, uint32_t(document->rect.right));
  PutRecordU32(info + 16, uint32_t(document->mode));
  // At most the field's bytes; a title that fills it has no terminator.
  std::memcpy(info + 20, document->title.data(), std::min(document->title.size(), kTitleBytes));
  WritePreferenceRecord(kDocumentKey, kDocumentLength, info);
  WriteList(fKeep, kKeepList);
  WriteList(fDrop, kDropList);
}

void TKeepDropPreferences::WriteList(TKeepDropList& list, uint32_t which) {
  for (const TKeepDropSet& set : list.Sets()) {
    if (!set.HasSampledColour()) continue;
    uint8_t head[kSetLength];
    PutRecordU32(head, which);
    PutRecordU32(head + 4, set.enabled ? 1 : 0);
    WritePreferenceRecord(kSetKey, kSetLength, head);
    for (const TKeepDropColour& colour : set.colours) {
      if (!colour.HasPixels()) continue;
      uint8_t entry[kColourLength];
      PutRecordU32(entry, which);
      for (int c = 0; c < TKeepDropColour::kChannels; ++c)
        PutRecordU16(entry + 4 + 2 * c, colour.mean[c]);
      WritePreferenceRecord(kColourKey, kColourLength, entry);
    }
  }
}
