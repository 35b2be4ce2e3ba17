/*
 * Sends one-colour conversions and colour picking to the host through its single colour-services
 * callback. Request packs the source colour and both colour spaces into a record; Call passes it
 * on and unpacks the answer from the same record, so hue is rescaled once on each side.
 * ConvertColour answers equal modes by itself, and PickColour squeezes 16-bit samples to 8 bits
 * around the picker. Nothing is kept between calls, but the callback must already be in
 * HostCallbacks.
 */
#include "core/host/ColourServices.h"

#include "core/host/DocumentChannels.h"
#include "core/host/HostServices.h"
#include "core/host/HostSuites.h"
#include "core/host/PlugIn.h"

#include <algorithm>
#include <cstring>

// The host checks the request's size field: 36 bytes in the 32-bit module.
static_assert(sizeof(void*) != 4 || sizeof(host::ColorServicesInfo) == 36);

namespace {

// Our colours carry the HSB hue 0..255 for a full turn; the host counts it in
// degrees. (h * 360 + 128) / 256 out and (h * 256 + 180) / 360 back, both
// truncating, make 255 -> 359 -> 255 and 128 -> 180 -> 128.
int16_t HueToDegrees(int32_t h) { return int16_t((h * 360 + 128) / 256); }
int16_t HueFromDegrees(int32_t h) { return int16_t((h * 256 + 180) / 360); }

// A mode outside 0..13 gives -1, the value of plugIncolorServicesChosenSpace; the range test must
// come before the table is indexed.
int16_t SpaceOf(const TColourHolder& holder) {
  return int16_t(holder.mode >= 0 && holder.mode < 14 ? ColourSpacePerMode[holder.mode] : -1);
}

host::ColorServicesInfo Request(int16_t selector, const TColourHolder& source,
                                const TColourHolder& destination, const uint16_t colour[4]) {
  // Zeroing clears the reserved pointers and the selector parameter, which a conversion leaves
  // null.
  host::ColorServicesInfo info{};
  info.infoSize = int32_t(sizeof(host::ColorServicesInfo));
  info.selector = selector;
  info.sourceSpace = SpaceOf(source);
  info.resultSpace = SpaceOf(destination);
  for (int i = 0; i < 4; ++i) info.colorComponents[i] = int16_t(colour[i]);
  if (info.sourceSpace == host::plugIncolorServicesHSBSpace)
    info.colorComponents[0] = HueToDegrees(info.colorComponents[0]);
  return info;
}

// Without a callback this returns paramErr before destination is touched; otherwise destination is
// written whatever the host's result is.
int16_t Call(host::ColorServicesInfo& info, uint16_t destination[4]) {
  if (!HostCallbacks.colorServices) return host::paramErr;
  int16_t result = HostCallbacks.colorServices(&info);
  if (info.resultSpace == host::plugIncolorServicesHSBSpace)
    info.colorComponents[0] = HueFromDegrees(info.colorComponents[0]);
  for (int i = 0; i < 4; ++i) destination[i] = uint16_t(info.colorComponents[i]);
  return result;
}


int16_t Pick(const std::string& prompt, const uint16_t source[4], const TColourHolder& sourceHolder,
             const TColourHolder& destinationHolder, uint16_t destination[4]) {
  host::ColorServicesInfo info =
      Request(host::plugIncolorServicesChooseColor, sourceHolder, destinationHolder, source);
  // A length-prefixed text of at most 255 characters.
  uint8_t text[256];
  // The length must fit the leading byte: a 300-byte prompt is cut to 255 and fills text exactly.
  size_t n = std::min<size_t>(prompt.size(), 255);
  text[0] = uint8_t(n);
  std::memcpy(text + 1, prompt.data(), n);
  // text lives in this stack frame, so the pointer holds only until Pick returns.
  info.selectorParameter.pickerPrompt = text;
  return Call(info, destination);
}

}  // namespace

int16_t ConvertColour(const TColourHolder& destinationHolder, const TColourHolder& sourceHolder,
                      const uint16_t source[4], uint16_t destination[4]) {
  // Equal modes need no host call. Only the clamped channel count is copied, so with 3 channels
  // destination[3] keeps its old value.
  if (destinationHolder.mode == sourceHolder.mode) {
    int32_t n = std::clamp<int32_t>(sourceHolder.channels, 0, 4);
    std::copy(source, source + n, destination);
    return 0;
  }
  host::ColorServicesInfo info =
      Request(host::plugIncolorServicesConvertColor, sourceHolder, destinationHolder, source);
  return Call(info, destination);
}

int16_t PickColour(const std::string& prompt, const uint16_t source[4],
                   const TColourHolder& sourceHolder, const TColourHolder& destinationHolder,
                   uint16_t destination[4], bool sixteenBit) {
  if (!sixteenBit || !Is16Bit())
    return Pick(prompt, source, sourceHolder, destinationHolder, destination);
  // The picker works in 8 bits: through the colour-space suite and back.
  TColorSpaceSuiteUse use;
  uint8_t narrow[4];
  Convert16To8(source, narrow, 4);
  uint16_t wide[4] = {narrow[0], narrow[1], narrow[2], narrow[3]};
  // These zeros are what gets widened if Call finds no callback and writes nothing.
  uint16_t picked[4] = {0, 0, 0, 0};
  int16_t result = Pick(prompt, wide, sourceHolder, destinationHolder, picked);
  for (int i = 0; i < 4; ++i) narrow[i] = uint8_t(picked[i]);
  Convert8To16(narrow, destination, 4);
  return result;
}
