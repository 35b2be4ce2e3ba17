/*
 * Builds palettes as real windows and checks that the lookup by id, the global pointers and the
 * ordered list agree. One test passes a hand-made table with a failing row to CreatePalettesFrom,
 * then takes the surviving palettes through hiding, showing and destruction. The other builds the
 * standard set with CreatePalettes. Pointers and list outlive a test body, so the fixture destroys
 * the palettes after each test.
 */
#include "tests/ui/win/UiFixture.h"
#include "ui/PaletteRegistry.h"

#include <iterator>

namespace {
using namespace uitest;

// A palette whose window the system refuses.
class TRefusedPalette : public FPaletteWindow {
 public:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // FALSE here makes the system abandon the window, so creation fails by the system's own path
    // and not by a faked return value.
    if (message == WM_NCCREATE) return FALSE;
    return FPaletteWindow::HandleMessage(message, wParam, lParam);
  }
};

class PaletteRegistryWin : public UiFixture {
 protected:
  // The palettes go first, while what the base fixture set up still stands. After the first test
  // this is a repeated DestroyPalettes on an empty registry.
  void TearDown() override {
    DestroyPalettes();
    UiFixture::TearDown();
  }
};

TEST_F(PaletteRegistryWin, AFailingFactoryLeavesThePaletteAbsentAndTheRunGoesOn) {
  // The refused row stands in the middle, so that the web palette after it proves the run
  // continued.
  const TPaletteRegistry::TRow rows[] = {
      {kToolboxPalette, [] { return MakePalette<FPaletteWindow>(kToolboxPalette); },
       [](FPaletteWindow* p) { ToolboxPalette = p; }},
      {kOptionsPalette, [] { return MakePalette<TRefusedPalette>(kOptionsPalette); },
       [](FPaletteWindow* p) { OptionsPalette = p; }},
      {kWebPalette, [] { return MakePalette<FPaletteWindow>(kWebPalette); },
       [](FPaletteWindow* p) { WebPalette = p; }},
  };
  CreatePalettesFrom(rows, std::size(rows));
  EXPECT_EQ(FindPalette(kOptionsPalette), nullptr);
  EXPECT_EQ(OptionsPalette, nullptr);
  ASSERT_NE(FindPalette(kWebPalette), nullptr);
  EXPECT_EQ(FindPalette(kWebPalette), WebPalette);
  ASSERT_EQ(PaletteList().size(), 2u);
  EXPECT_EQ(PaletteList()[0], ToolboxPalette);

  // Tab over real windows: the shown toolbox goes and comes back.
  ToolboxPalette->ShowPalette(true);
  // The same call works as a toggle: with nothing hidden by Tab it hides, and the hiddenByTab flag
  // this leaves makes the second call show.
  ShowPalettes(AnyPaletteHiddenByTab(true), true);
  EXPECT_FALSE(IsWindowVisible(ToolboxPalette->Handle()));
  EXPECT_TRUE(ToolboxPalette->hiddenByTab);
  ShowPalettes(AnyPaletteHiddenByTab(true), true);
  EXPECT_TRUE(IsWindowVisible(ToolboxPalette->Handle()));
  EXPECT_FALSE(IsWindowVisible(WebPalette->Handle())) << "hidden before the Tab, still hidden";

  // Copied now, because DestroyPalettes clears the pointer and IsWindow needs the old handle.
  const HWND toolbox = ToolboxPalette->Handle();
  DestroyPalettes();
  EXPECT_EQ(ToolboxPalette, nullptr);
  EXPECT_EQ(WebPalette, nullptr);
  EXPECT_TRUE(PaletteList().empty());
  EXPECT_EQ(FindPalette(kToolboxPalette), nullptr);
  EXPECT_FALSE(IsWindow(toolbox));
  ShowPalettes(false, true);  // reaches nothing
  EXPECT_FALSE(AnyPaletteHiddenByTab(true));
}

TEST_F(PaletteRegistryWin, EveryPaletteIsMadeInTheRegistrysOrder) {
  CreatePalettes();
  // Every palette is built: the toolbox, the keep and drop palettes, the
  // options, tool tips, detail and web palettes.
  ASSERT_NE(FindPalette(kToolboxPalette), nullptr);
  EXPECT_EQ(FindPalette(kToolboxPalette), ToolboxPalette);
  ASSERT_NE(FindPalette(kKeepColoursPalette), nullptr);
  EXPECT_EQ(FindPalette(kKeepColoursPalette), KeepColoursPalette);
  EXPECT_EQ(FindPalette(kDropColoursPalette), DropColoursPalette);
  ASSERT_NE(FindPalette(kOptionsPalette), nullptr);
  EXPECT_EQ(FindPalette(kOptionsPalette), OptionsPalette);
  EXPECT_EQ(FindPalette(kToolTipsPalette), ToolTipsPalette);
  EXPECT_EQ(FindPalette(kKeepDropDetailPalette), KeepDropDetailPalette);
  ASSERT_NE(KeepDropDetailPalette, nullptr);
  EXPECT_FALSE(KeepDropDetailPalette->shown) << "hidden until asked for";
  ASSERT_NE(FindPalette(kWebPalette), nullptr);
  EXPECT_EQ(FindPalette(kWebPalette), WebPalette);
  // Vector equality covers order and length too, so a palette that is missing, extra or out of
  // turn fails here.
  EXPECT_EQ(PaletteList(), (std::vector<FPaletteWindow*>{ToolboxPalette, KeepColoursPalette, DropColoursPalette,
                                                         OptionsPalette, ToolTipsPalette, KeepDropDetailPalette,
                                                         WebPalette}));
}

}  // namespace
