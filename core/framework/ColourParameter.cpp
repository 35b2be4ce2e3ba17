/*
 * Keeps a display colour in two forms: a packed RGB reference in value and its components in the
 * document's mode in converted. SetColour and StoreValue change value, then refresh converted, and
 * only then notify observers. Reset and EndLoad refresh converted even when value stays the same,
 * because it also depends on the document's mode. The functions at the end construct the four
 * static colours, each with its record key and default.
 */
#include "core/framework/ColourParameter.h"

#include "core/framework/SettingsParameters.h"

#include "core/host/DocumentChannels.h"
#include "core/host/HostServices.h"
#include "core/host/PlugIn.h"

#include <climits>
#include <cstring>

namespace {
constexpr TColourHolder kRGB{3, 3};
constexpr size_t kMaxPromptLength = 254;

// Guards the table lookup in DocumentColourHolder: only modes 0 to 13 are used as an index.
bool DocumentModeKnown() { return DocumentImageMode >= 0 && DocumentImageMode < 14; }
bool HostConvertsColours() { return HostCallbacks.colorServices != nullptr; }

// Only the low byte of each component is kept. The shifts are done unsigned so the top byte can
// fill the sign bit.
int32_t PackColourReference(const uint16_t c[4]) {
  return int32_t(uint32_t(c[0] & 0xFF) | uint32_t(c[1] & 0xFF) << 8 | uint32_t(c[2] & 0xFF) << 16 |
                 uint32_t(c[3] & 0xFF) << 24);
}
}  // namespace

TColourHolder DocumentColourHolder() {
  if (!DocumentModeKnown()) return {0, -1};
  if (Is16Bit()) return {DocumentChannelCount, DocumentImageMode};
  int32_t mode = PixelMapModePerMode[DocumentImageMode];
  // The channel count is that of the mapped mode, not of the document's own, so both halves of the
  // holder describe the same colour.
  return {ChannelsPerMode[mode], mode};
}

void ColourReferenceComponents(int32_t colour, uint16_t components[4]) {
  uint32_t c = uint32_t(colour);
  for (int i = 0; i < 4; ++i) components[i] = uint16_t((c >> (8 * i)) & 0xFF);
}

TColourParameter::TColourParameter(uint32_t k, const int32_t* defaultColour)
    : TPreferenceParameter(k, *defaultColour, INT_MIN, INT_MAX) {
  ComputeConverted();
}

void TColourParameter::ComputeConverted() {
  uint16_t rgb[4];
  ColourReferenceComponents(value, rgb);
  TColourHolder document = DocumentColourHolder();
  if (HostConvertsColours() && document.mode >= 0) {
    // The host writes to a separate buffer, so a failed conversion leaves nothing of itself in
    // converted. ConvertColour takes the target holder first and the source second.
    uint16_t out[4];
    std::memcpy(out, rgb, sizeof out);
    if (ConvertColour(document, kRGB, rgb, out) == 0) {
      std::memcpy(converted, out, sizeof converted);
      return;
    }
  }
  // Without a conversion the components stay those of the value itself, not
  // the conversion of an older colour.
  std::memcpy(converted, rgb, sizeof converted);
}

void TColourParameter::SetColour(const uint16_t colour[4], int32_t channels, int32_t mode) {
  // -1 is the mode DocumentColourHolder gives while no document mode is known.
  if (mode == -1) return;
  uint16_t rgb[4];
  std::memcpy(rgb, colour, sizeof rgb);
  if (mode != kRGB.mode) {
    // A failed conversion gives no colour to store.
    if (!HostConvertsColours() || ConvertColour(kRGB, {channels, mode}, colour, rgb) != 0) return;
  }
  value = PackColourReference(rgb);
  ComputeConverted();
  NotifyObservers();
}

void TColourParameter::GetColour(int32_t channels, int32_t mode, uint16_t colour[4]) const {
  TColourHolder document = DocumentColourHolder();
  // The document's mode is the one the converted colour is in.
  if (mode == document.mode) {
    std::memcpy(colour, converted, sizeof converted);
    return;
  }
  if (mode == kRGB.mode) {
    ColourReferenceComponents(value, colour);
    return;
  }
  std::memcpy(colour, converted, sizeof converted);
  if (HostConvertsColours() && document.mode >= 0)
    ConvertColour({channels, mode}, document, converted, colour);
}

void TColourParameter::ChooseColour(const std::string& prompt) {
  TColourHolder document = DocumentColourHolder();
  if (!HostConvertsColours() || document.mode < 0) return;
  uint16_t picked[4];
  // The picker's result starts out as the present colour.
  std::memcpy(picked, converted, sizeof picked);
  if (PickColour(prompt.substr(0, kMaxPromptLength), converted, document, document, picked,
                 false) != 0)
    return;
  // The pick is in the document's mode, so SetColour converts it to RGB for value and then back;
  // converted may therefore differ slightly from what was picked.
  SetColour(picked, document.channels, document.mode);
}

void TColourParameter::StoreValue(int32_t v) {
  if (v == value) return;
  value = v;
  ComputeConverted();
  NotifyObservers();
}

void TColourParameter::Reset() {
  // StoreValue returns early for an equal value and would leave converted as it was, so it is
  // recomputed here without a notification.
  if (value == defaultValue)
    ComputeConverted();
  else
    StoreValue(defaultValue);
}

void TColourParameter::ReadRecord(uint32_t k, uint32_t length, const uint8_t* payload,
                                  bool workspace) {
  // The length is checked before the payload is read, and a record with another key is left alone.
  if (k != key || length != 4) return;
  StoreValue(GetRecordI32(payload));
}

// A load that brings no changed value does not get past the first test in StoreValue, so converted
// is refreshed here.
void TColourParameter::EndLoad() { ComputeConverted(); }

TStatic<TColourParameter> SolidColour;
TStatic<TColourParameter> QuickMaskColour;
TStatic<TColourParameter> KeepHighlightColour;
TStatic<TColourParameter> DropHighlightColour;

namespace {
// Colour references: red in the lowest byte, then green, then blue.
constexpr int32_t kWhite = -1;         // all four bytes 255
constexpr int32_t kQuickMask = 39372;  // 0x99CC: red 204, green 153
constexpr int32_t kGreen = 65280;
constexpr int32_t kRed = 255;
}  // namespace

// ReadRecord matches saved records by this key; with a changed key, colours already saved would no
// longer be read.
void ConstructSolidColour() { SolidColour.Construct('SolC', &kWhite); }
void ConstructQuickMaskColour() { QuickMaskColour.Construct('QuiC', &kQuickMask); }
void ConstructKeepHighlightColour() { KeepHighlightColour.Construct('KepC', &kGreen); }
void ConstructDropHighlightColour() { DropHighlightColour.Construct('DrpC', &kRed); }

