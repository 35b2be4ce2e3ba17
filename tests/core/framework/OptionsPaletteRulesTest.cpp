/*
 * Checks the rules of the options palette as plain data: tool id to pane template, pane to its
 * control bindings, the saved record to and from bytes, and control extents to palette size and
 * default place. No window is needed, since each rule gets its inputs as arguments and returns a
 * value to compare. The pane order ties the first two tests together: one proves that the tools
 * reach exactly those panes, the other walks the same list to check what each pane binds.
 */
#include "core/framework/OptionsPaletteRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(OptionsPaletteRules, EveryToolAndNoToolHasItsPaneAndAnUnknownIdNone) {
  struct Case {
    const char* tool;
    int32_t id, pane;
  };
  const Case cases[] = {
      {"none", 0, 109},           {"keep eyedropper", 3220, 110}, {"drop eyedropper", 3240, 110},
      {"magic brush", 3260, 116}, {"brush", 3270, 117},           {"magic fill", 3280, 115},
      {"bucket fill", 3290, 109}, {"magic wand", 3300, 114},      {"airbrush", 3310, 107},
      {"hand", 3315, 109},        {"zoom", 3320, 109},            {"chisel", 3330, 106},
      {"keep highlighter", 3340, 111}, {"drop highlighter", 3350, 111}, {"blur", 3360, 108},
      {"pen", 3375, 112},         {"magic pen", 3376, 113},
  };
  // Gathers the panes reached, so the comparison below fails both for a listed pane that no tool
  // opens and for a tool's pane left off the list. Several tools may share one: no tool, bucket
  // fill, hand and zoom all give 109.
  std::set<int32_t> panes;
  for (const Case& c : cases) {
    EXPECT_EQ(OptionsPaneTemplateForTool(c.id), c.pane) << c.tool;
    panes.insert(c.pane);
  }
  // Twelve panes, each the pane of some tool.
  EXPECT_EQ(panes, std::set<int32_t>(kOptionsPaneOrder.begin(), kOptionsPaneOrder.end()));
  // 3230 lies between the two eyedroppers, 3220 and 3240, and 3377 is one past the magic pen, so
  // ids must match exactly and not by range.
  for (int32_t unknown : {1, 3230, 3377, -1, 1940})
    EXPECT_FALSE(OptionsPaneTemplateForTool(unknown)) << unknown;
}

TEST(OptionsPaletteRules, DoubleSlidersShowTheirHalvesTipsAndFillTwoDisplays) {
  // Every control id of a pane is unique there; a double slider names two
  // displays, a single slider one, a box none, and no display serves two
  // thumbs of one pane.
  for (int32_t pane : kOptionsPaneOrder) {
    // Both sets start afresh for each pane, so two panes may use the same display id, but one pane
    // may not use it twice.
    std::set<int32_t> controls, displays;
    for (const TOptionsBinding& b : OptionsPaneBindings(pane)) {
      const std::string at = std::to_string(pane) + "/" + std::to_string(b.controlId);
      EXPECT_EQ(b.templateId, pane) << at;
      EXPECT_TRUE(controls.insert(b.controlId).second) << at;
      switch (b.kind) {
        case EOptionsControl::kBrushSlider:
          EXPECT_EQ(b.upperTip, 1042) << at;
          EXPECT_EQ(b.lowerTip, 507) << at;
          break;
        case EOptionsControl::kThresholdSlider:
          EXPECT_EQ(b.key, 1021u) << at;
          EXPECT_EQ(b.upperTip, 1043) << at;
          EXPECT_EQ(b.lowerTip, 1044) << at;
          break;
        // Other controls have a single tip, whose id is the control's own; 0 stands for no lower
        // half.
        default:
          EXPECT_EQ(b.upperTip, b.controlId) << at;
          EXPECT_EQ(b.lowerTip, 0) << at;
          break;
      }
      const bool isDouble = b.kind == EOptionsControl::kBrushSlider || b.kind == EOptionsControl::kThresholdSlider;
      const bool isSlider = isDouble || b.kind == EOptionsControl::kSlider;
      EXPECT_EQ(b.firstDisplay != 0, isSlider) << at;
      EXPECT_EQ(b.secondDisplay != 0, isDouble) << at;
      // A 0 means that the slot is unused, so it is skipped before the range and uniqueness
      // checks.
      for (int32_t d : {b.firstDisplay, b.secondDisplay})
        if (d) {
          EXPECT_GE(d, 553) << at;
          EXPECT_LE(d, 558) << at;
          EXPECT_TRUE(displays.insert(d).second) << at;
        }
    }
  }
  // Every pane but the no-options one binds something, each the setting
  // of its own tools.
  const struct {
    int32_t pane;
    std::vector<uint32_t> keys;
  } keys[] = {
      {kAirbrushPane, {'AirS', 'AirI'}}, {kBlurPane, {'BlSi', 'BlAm'}},   {kBrushPane, {'BrSi'}},
      {kChiselPane, {'ChSi', 'ChAm'}},   {kEyedropperPane, {'EyAA'}},     {kHighlighterPane, {'HilS'}},
      {kMagicBrushPane, {1021, 'MBSi', 0}}, {kMagicFillPane, {'MFAr'}}, {kMagicPenPane, {'MPAr', 'MPAt', 'PthE'}},
      {kMagicWandPane, {1021, 0}},       {kNoOptionsPane, {}},            {kPenPane, {'PthE'}},
  };
  // The comparison covers the order of the bindings as well as their keys. The 0 that ends the
  // magic brush's row belongs to its decontaminate box, which has no setting key here.
  for (const auto& k : keys) {
    std::vector<uint32_t> bound;
    for (const TOptionsBinding& b : OptionsPaneBindings(k.pane)) bound.push_back(b.key);
    EXPECT_EQ(bound, k.keys) << k.pane;
  }
  // 105 and 118 are the ids just outside the panes 106 to 117; an unknown pane gives an empty
  // list.
  EXPECT_TRUE(OptionsPaneBindings(105).empty());
  EXPECT_TRUE(OptionsPaneBindings(118).empty());
  // The magic brush's pane: threshold pair first (transition in 558), then
  // the size pair and the decontaminate box.
  const auto magic = OptionsPaneBindings(kMagicBrushPane);
  ASSERT_EQ(magic.size(), 3u);
  EXPECT_EQ(magic[0].firstDisplay, 558);
  EXPECT_EQ(magic[0].secondDisplay, 557);
  EXPECT_EQ(magic[1].key, uint32_t('MBSi'));
  EXPECT_EQ(magic[2].kind, EOptionsControl::kDecontaminate);
}

TEST(OptionsPaletteRules, RecordKeepsPlaceVisibilityAndTabletSwitch) {
  // A negative and a large coordinate show sign and byte order: -20 is stored as EC FF, and 1500
  // (0x05DC) as DC 05.
  const TOptionsPaletteRecord r{true, -20, 1500, 1};
  const auto bytes = EncodeOptionsPaletteRecord(r);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
            (std::vector<uint8_t>{1, 0, 0xEC, 0xFF, 0xDC, 0x05, 1, 0}));
  EXPECT_EQ(DecodeOptionsPaletteRecord(8, bytes.data()), r);
  // Reserved bytes are ignored; a visible byte other than 1 still shows.
  const uint8_t saved[] = {2, 0x7F, 10, 0, 20, 0, 0, 0x55};
  EXPECT_EQ(DecodeOptionsPaletteRecord(8, saved), (TOptionsPaletteRecord{true, 10, 20, 0}));
  const uint8_t longer[12] = {1};
  // The buffer holds 12 bytes, enough for each length tried, so the refusal comes from the length
  // alone.
  for (uint32_t length : {0u, 6u, 7u, 9u, 12u})
    EXPECT_FALSE(DecodeOptionsPaletteRecord(length, longer)) << length;
  EXPECT_FALSE(DecodeOptionsPaletteRecord(8, nullptr));
}

TEST(OptionsPaletteRules, SizeComesFromTheFarthestControlsAndPlaceFromTheFitArea) {
  // The widest and the lowest control differ: 219 + 7 gives 226 and 230 + 12 gives 242. Without
  // controls only the margins 7 and 12 remain.
  const TOptionsExtent corners[] = {{120, 40}, {219, 90}, {60, 230}};
  EXPECT_EQ(OptionsPaletteExtent(corners), (TOptionsExtent{226, 242}));
  EXPECT_EQ(OptionsPaletteExtent({}), (TOptionsExtent{7, 12}));
  // Right of the fit area 1280, tips 200 wide, palette 226: left 847.
  EXPECT_EQ(OptionsPaletteDefaultPlace(30, 1280, 200, 226), (TOptionsPlace{847, 32}));
  // With no tips the place is 1280 - 226 - 7 = 1047, and the top is 2 below the fit area's.
  EXPECT_EQ(OptionsPaletteDefaultPlace(0, 1280, 0, 226), (TOptionsPlace{1047, 2}));
}

}  // namespace
