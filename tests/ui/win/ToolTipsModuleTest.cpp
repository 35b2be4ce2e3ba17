// The tool tips palette of the real module in the mini host: F11 hides and
// shows it, and it shows the pane of the tool chosen by key meanwhile.
#include "minihost/ImageFile.h"
#include "minihost/MiniHost.h"
#include "tests/support/win/ScriptedModuleTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using minihost::THost;

namespace {

class ToolTipsModule : public TScriptedModuleTest {};

void SmallDocument(THost& h) {
  h.document.width = 160;
  h.document.height = 100;
  h.geometry.filterRect = {0, 0, 100, 160};
  h.geometry.wholeSize = {100, 160};
  h.document.colour.assign(size_t(160 * 100 * 3), 0);
  for (size_t i = 0; i < h.document.colour.size(); ++i) h.document.colour[i] = uint16_t((i * 7) % 256);
  h.Build();
}

std::vector<uint16_t> Picture(const std::string& path) {
  minihost::TImageFile picture;
  std::string error;
  EXPECT_TRUE(minihost::ReadImageFile(path, picture, error)) << error;
  return picture.samples;
}

TEST_F(ToolTipsModule, F11ShowsThePaneOfTheToolChosenWhileItWasHidden) {
  THost h;
  SmallDocument(h);
  std::filesystem::create_directories("tool-tips-shots");
  auto player = Player(h,
                       "wait 200\n"
                       "key F11\nwait 100\n"
                       "key W\nwait 100\n"
                       "key F11\nwait 200\n"
                       "screenshot tool-tips-shots/wand.png on 1964\n"
                       "key M\nwait 200\n"
                       "screenshot tool-tips-shots/magic-brush.png on 1964\n"
                       "key W\nwait 200\n"
                       "screenshot tool-tips-shots/wand-again.png on 1964\n"
                       "key Ctrl+Q\n");
  RunFilter(h, *player);
  const std::vector<uint16_t> wand = Picture("tool-tips-shots/wand.png");
  const std::vector<uint16_t> brush = Picture("tool-tips-shots/magic-brush.png");
  const std::vector<uint16_t> again = Picture("tool-tips-shots/wand-again.png");
  ASSERT_FALSE(wand.empty());
  // The wand's pane came while the palette was hidden (a hidden palette
  // has no picture to take); the magic brush's replaces it, and the wand
  // brings the same picture back.
  EXPECT_NE(wand, brush);
  EXPECT_EQ(wand, again);
}

}  // namespace
