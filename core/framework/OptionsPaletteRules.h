// The options palette's tables and arithmetic: which pane each tool shows,
// what every pane's controls are bound to, the palette's 8-byte record, its
// size from the panes' controls and its default place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The panes' templates, in the order the palette creates them.
enum : int32_t {
  kChiselPane = 106,
  kAirbrushPane = 107,
  kBlurPane = 108,
  kNoOptionsPane = 109,
  kEyedropperPane = 110,
  kHighlighterPane = 111,
  kPenPane = 112,
  kMagicPenPane = 113,
  kMagicWandPane = 114,
  kMagicFillPane = 115,
  kMagicBrushPane = 116,
  kBrushPane = 117,
};
constexpr std::array<int32_t, 12> kOptionsPaneOrder{107, 108, 117, 106, 110, 111, 116, 115, 113, 114, 109, 112};

// The template of the tool's pane; none for an id of no tool. Tool 0 (none),
// the bucket fill, the hand and the zoom share the no-options pane.
std::optional<int32_t> OptionsPaneTemplateForTool(int32_t toolId);

// The control kinds a pane binds.
enum class EOptionsControl { kSlider, kBrushSlider, kThresholdSlider, kCheckBox, kDecontaminate };

// One bound control of a pane. A double slider fills two value displays,
// the first for its upper half's thumb (edge or transition), the second for
// the lower one (size or threshold); a single slider fills the first; 0 is
// none. The tips are the string rows over the control's upper and lower
// halves; a control of one tip has it in upperTip.
struct TOptionsBinding {
  int32_t templateId;
  int32_t controlId;
  EOptionsControl kind;
  uint32_t key;  // the parameter; 0 for the decontaminate box, which knows its own
  int32_t firstDisplay, secondDisplay;
  int32_t upperTip, lowerTip;
};
// Every binding of the template's pane, in the pane's order; none for a
// template that is no pane.
std::span<const TOptionsBinding> OptionsPaneBindings(int32_t templateId);

// The labels drawn in a face of their own: the groups' titles bold, the
// help and no-options texts italic.
enum : int32_t { kPaneHelpText = 541 };
constexpr std::array<int32_t, 4> kPaneTitleLabels{542, 545, 548, 551};

// Record 1940: u8 visible, a reserved byte, i16 client top and i16 client
// left (screen), u8 tablet-support switch, a reserved byte; little-endian.
struct TOptionsPaletteRecord {
  bool visible = false;
  int16_t top = 0, left = 0;
  uint8_t tablet = 0;
  friend bool operator==(const TOptionsPaletteRecord&, const TOptionsPaletteRecord&) = default;
};
constexpr uint32_t kOptionsPaletteRecordKey = 1940;
constexpr uint32_t kOptionsPaletteRecordSize = 8;
std::array<uint8_t, kOptionsPaletteRecordSize> EncodeOptionsPaletteRecord(const TOptionsPaletteRecord& r);
// None for a payload of any other length. Reserved bytes are ignored, and
// any non-zero visible byte counts as visible.
std::optional<TOptionsPaletteRecord> DecodeOptionsPaletteRecord(uint32_t length, const uint8_t* payload);

struct TOptionsExtent {
  int32_t width, height;
  friend bool operator==(const TOptionsExtent&, const TOptionsExtent&) = default;
};
// The palette window's size from the right and bottom edges of every
// control of every pane, measured from the window's top-left corner: the
// largest of each plus 7 in width and 12 in height.
TOptionsExtent OptionsPaletteExtent(std::span<const TOptionsExtent> controlCorners);

// The default window position {left, top}: 2 pixels under the top of the
// usable area, its right edge 7 pixels left of the tool tips palette's
// client width measured from the usable area's right edge.
struct TOptionsPlace {
  int32_t left, top;
  friend bool operator==(const TOptionsPlace&, const TOptionsPlace&) = default;
};
TOptionsPlace OptionsPaletteDefaultPlace(int32_t fitTop, int32_t fitRight, int32_t tipsClientWidth,
                                         int32_t optionsWindowWidth);
