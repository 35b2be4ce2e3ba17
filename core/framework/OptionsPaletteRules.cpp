/*
 * Answers the options palette's questions from two constant tables and plain arithmetic, keeping
 * no state. A tool id leads to a pane template, and the template to its run of control bindings.
 * The record functions mirror each other byte for byte, and the last two functions compute the
 * window's size and place.
 */
#include "core/framework/OptionsPaletteRules.h"

#include <algorithm>
#include <iterator>

namespace {

struct TToolPane {
  int32_t tool, pane;
};
// Tools without options still have rows, so the lookup can tell them from an unknown id, which
// gives no value.
constexpr TToolPane kToolPanes[] = {
    {0, kNoOptionsPane},       {3220, kEyedropperPane},  {3240, kEyedropperPane},
    {3260, kMagicBrushPane},   {3270, kBrushPane},       {3280, kMagicFillPane},
    {3290, kNoOptionsPane},    {3300, kMagicWandPane},   {3310, kAirbrushPane},
    {3315, kNoOptionsPane},    {3320, kNoOptionsPane},   {3330, kChiselPane},
    {3340, kHighlighterPane},  {3350, kHighlighterPane}, {3360, kBlurPane},
    {3375, kPenPane},          {3376, kMagicPenPane},
};

using K = EOptionsControl;
// Grouped by template, in ascending template order.
constexpr TOptionsBinding kBindings[] = {
    {kChiselPane, 510, K::kBrushSlider, 'ChSi', 553, 554, 1042, 507},
    {kChiselPane, 514, K::kSlider, 'ChAm', 556, 0, 514, 0},
    {kAirbrushPane, 510, K::kBrushSlider, 'AirS', 553, 554, 1042, 507},
    {kAirbrushPane, 515, K::kSlider, 'AirI', 556, 0, 515, 0},
    {kBlurPane, 510, K::kBrushSlider, 'BlSi', 553, 554, 1042, 507},
    {kBlurPane, 516, K::kSlider, 'BlAm', 556, 0, 516, 0},
    {kEyedropperPane, 518, K::kCheckBox, 'EyAA', 0, 0, 518, 0},
    {kHighlighterPane, 507, K::kSlider, 'HilS', 554, 0, 507, 0},
    {kPenPane, 521, K::kSlider, 'PthE', 555, 0, 521, 0},
    {kMagicPenPane, 519, K::kSlider, 'MPAr', 554, 0, 519, 0},
    {kMagicPenPane, 520, K::kSlider, 'MPAt', 556, 0, 520, 0},
    {kMagicPenPane, 524, K::kSlider, 'PthE', 553, 0, 524, 0},
    {kMagicWandPane, 511, K::kThresholdSlider, 1021, 554, 555, 1043, 1044},
    {kMagicWandPane, 522, K::kDecontaminate, 0, 0, 0, 522, 0},
    {kMagicFillPane, 523, K::kSlider, 'MFAr', 555, 0, 523, 0},
    {kMagicBrushPane, 511, K::kThresholdSlider, 1021, 558, 557, 1043, 1044},
    {kMagicBrushPane, 510, K::kBrushSlider, 'MBSi', 554, 555, 1042, 507},
    {kMagicBrushPane, 522, K::kDecontaminate, 0, 0, 0, 522, 0},
    {kBrushPane, 510, K::kBrushSlider, 'BrSi', 553, 554, 1042, 507},
};

void PutI16(uint8_t* p, int16_t v) {
  const auto u = uint16_t(v);
  p[0] = uint8_t(u & 0xFF);
  p[1] = uint8_t(u >> 8);
}
int16_t GetI16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (uint16_t(p[1]) << 8))); }

}  // namespace

std::optional<int32_t> OptionsPaneTemplateForTool(int32_t toolId) {
  for (const TToolPane& row : kToolPanes)
    if (row.tool == toolId) return row.pane;
  return std::nullopt;
}

// Returns one contiguous run, so a row placed outside its template's group would never be reached.
// Template 107 yields the two rows at indexes 2 and 3. For 109, which has no rows, both searches
// stop at the table's end and the span is empty.
std::span<const TOptionsBinding> OptionsPaneBindings(int32_t templateId) {
  const TOptionsBinding* first = std::find_if(std::begin(kBindings), std::end(kBindings),
                                              [&](const TOptionsBinding& b) { return b.templateId == templateId; });
  const TOptionsBinding* last = std::find_if(first, std::end(kBindings),
                                             [&](const TOptionsBinding& b) { return b.templateId != templateId; });
  return {first, size_t(last - first)};
}

std::array<uint8_t, kOptionsPaletteRecordSize> EncodeOptionsPaletteRecord(const TOptionsPaletteRecord& r) {
  // Zero-filled, so the reserved bytes 1 and 7 are written as 0.
  std::array<uint8_t, kOptionsPaletteRecordSize> out{};
  out[0] = r.visible ? 1 : 0;
  PutI16(&out[2], r.top);
  PutI16(&out[4], r.left);
  out[6] = r.tablet;
  return out;
}

std::optional<TOptionsPaletteRecord> DecodeOptionsPaletteRecord(uint32_t length, const uint8_t* payload) {
  // The length is checked before any byte is read, as the offsets below reach up to 6.
  if (length != kOptionsPaletteRecordSize || !payload) return std::nullopt;
  TOptionsPaletteRecord r;
  r.visible = payload[0] != 0;
  r.top = GetI16(&payload[2]);
  r.left = GetI16(&payload[4]);
  r.tablet = payload[6];
  return r;
}

// Width and height are maximised separately: corners {100, 40} and {60, 90} give {107, 102}. With
// no controls the result is {7, 12}.
TOptionsExtent OptionsPaletteExtent(std::span<const TOptionsExtent> controlCorners) {
  TOptionsExtent most{0, 0};
  for (const TOptionsExtent& c : controlCorners) {
    most.width = std::max(most.width, c.width);
    most.height = std::max(most.height, c.height);
  }
  return {most.width + 7, most.height + 12};
}

TOptionsPlace OptionsPaletteDefaultPlace(int32_t fitTop, int32_t fitRight, int32_t tipsClientWidth,
                                         int32_t optionsWindowWidth) {
  // With fitRight 1024, a tips width of 200 and a window width of 150, left is 667, so the window
  // ends at 817, 7 short of 824. Nothing is clamped: a narrow area can give a negative left.
  return {fitRight - tipsClientWidth - optionsWindowWidth - 7, fitTop + 2};
}
