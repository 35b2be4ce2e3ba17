// The keep and drop colours in the preferences file and in workspace files:
// 'KDIn' names the document they were sampled from, then one 'KDSe' per saved
// set and one 'KDCo' per saved entry, keep list first. Colours come back only
// into a run on the same document (same mode, byte-identical title).
#pragma once

#include "core/framework/Preferences.h"
#include "base/RunTime.h"
#include "core/host/ColourServices.h"
#include "core/image/Geometry.h"
#include "keepdrop/KeepDropList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The document as the records name it.
struct TKeepDropDocument {
  VRect rect;  // the working rectangle: stored, never compared
  // The document's mode at 16 bits, else the pixel map mode of its mode: an
  // 8-bit and a 16-bit document never match. -1 when the mode is unknown.
  int32_t mode = -1;
  std::string title;
  TColourHolder holder{0, -1};  // what restored means are converted into
  uint16_t maxSample = 255;     // 255, or 32768 at 16 bits
};

// The document of the current plug-in call. None when the host cannot give
// its title: colours that name no document could never be restored.
std::optional<TKeepDropDocument> CurrentKeepDropDocument();
// String 1014 in an error box.
void ShowWorkspaceMismatch();
// The damaged-file box: string 1015 (error) for a workspace, 1101 (warning)
// for the preferences file.
void ShowDamagedColourRecords(bool workspace);

class TKeepDropPreferences : public FPreference {
 public:
  static constexpr uint32_t kDocumentKey = 'KDIn';
  static constexpr uint32_t kSetKey = 'KDSe';
  static constexpr uint32_t kColourKey = 'KDCo';
  static constexpr uint32_t kDocumentLength = 280;
  static constexpr uint32_t kSetLength = 8;
  static constexpr uint32_t kColourLength = 12;
  static constexpr size_t kTitleBytes = 260;
  static constexpr int32_t kMismatchMessage = 1014;
  // The most colours a list takes from one file's records. A user samples a
  // handful; the pair tables of the two-list operator grow with the product
  // of the counts, so a damaged file must not bring more.
  static constexpr uint32_t kMostFileColours = 128;

  using TDocumentSource = std::function<std::optional<TKeepDropDocument>()>;
  // Called once per workspace file whose 'KDIn' names another document.
  using TMismatchNotice = std::function<void()>;
  // Called once per file whose colour records were cut at kMostFileColours;
  // the flag tells a workspace from the preferences file.
  using TDamageNotice = std::function<void(bool workspace)>;

  // Links itself into the preference registry; acts on the two lists.
  TKeepDropPreferences(TKeepDropList& keep, TKeepDropList& drop,
                       TDocumentSource document = CurrentKeepDropDocument,
                       TMismatchNotice notice = ShowWorkspaceMismatch,
                       TDamageNotice damaged = ShowDamagedColourRecords);

  // Clears the keep list, then the drop list.
  void Reset() override;
  // Forgets the previous file's match: a file without 'KDIn' restores nothing.
  void BeginLoad() override;
  // Only records whose key and length both fit; every other one is ignored.
  void ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool workspace) override;
  // Gives the damage notice when colours were left out.
  void EndLoad() override;
  void WriteRecords() override;

  // From the last 'KDIn' read: its mode (-1 before any) and that mode's
  // channel count (0 for a mode out of range).
  int32_t RecordMode() const { return fRecordMode; }
  int32_t RecordChannelCount() const { return fRecordChannels; }
  // The last 'KDIn' read named the current document.
  bool Matched() const { return fMatched; }

 private:
  void ReadDocument(const uint8_t* payload, bool workspace);
  void ReadSet(const uint8_t* payload);
  void ReadColour(const uint8_t* payload, bool workspace);
  void WriteList(TKeepDropList& list, uint32_t which);

  TKeepDropList& fKeep;
  TKeepDropList& fDrop;
  TDocumentSource fDocumentSource;
  TMismatchNotice fNotice;
  TDamageNotice fDamaged;
  bool fMismatchShown = false;  // this file's mismatch notice was given
  bool fCut = false;            // this file brought more colours than a list takes
  bool fWorkspace = false;      // the file being read is a workspace
  uint32_t fTaken[2] = {};      // colours taken since the last match: drop, keep
  int32_t fRecordMode = -1;
  int32_t fRecordChannels = 0;
  bool fMatched = false;
  TKeepDropDocument fDocument;  // the matched document
};

// The static object, over KeepColours and DropColours.
extern TStatic<TKeepDropPreferences> KeepDropPreferences;
void ConstructKeepDropPreferences();
