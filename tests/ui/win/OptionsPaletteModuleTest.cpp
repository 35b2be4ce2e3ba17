// The options palette of the real module in the mini host: F6 and the tool
// keys bring the current tool's pane, a drag on the brush's size slider
// changes the next stroke, and record 1940 carries the palette's place,
// visibility and the tablet switch from one run to the next.
#include "core/framework/OptionsPaletteRules.h"
#include "core/framework/Preferences.h"
#include "minihost/DocumentFile.h"
#include "minihost/ImageFile.h"
#include "minihost/MiniHost.h"
#include "tests/support/PreferenceFiles.h"
#include "tests/support/win/ScriptedModuleTest.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using minihost::THost;

namespace {

class OptionsPaletteModule : public TScriptedModuleTest {
 protected:
  std::string ShotsFolder() const override { return "options-palette-shots"; }
};

// Flat grey, fully opaque: the brush erases what it touches.
void GreyDocument(THost& h) {
  h.document.width = 200;
  h.document.height = 120;
  h.geometry.filterRect = {0, 0, 120, 200};
  h.geometry.wholeSize = {120, 200};
  h.document.colour.assign(size_t(200 * 120 * 3), uint16_t(128));
  h.Build();
}

// Where a control of a pane template lies in the palette's client area (the
// panes sit at its top-left), measured on a dialog of the same template made
// here: the same font gives the same pixels.
LRESULT CALLBACK PlainSlider(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }
INT_PTR CALLBACK NoHandling(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

RECT TemplateItemRect(int32_t templateId, int32_t controlId) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &PlainSlider;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TessarySlider";
  RegisterClassW(&wc);
  RECT r{0, 0, 0, 0};
  // A pane is a child dialog: it needs a parent.
  HWND parent = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), parent, &NoHandling, 0);
  if (!dialog) {
    DestroyWindow(parent);
    return r;
  }
  if (HWND item = GetDlgItem(dialog, controlId)) {
    GetWindowRect(item, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  }
  DestroyWindow(dialog);
  DestroyWindow(parent);
  UnregisterClassW(L"TessarySlider", GetModuleHandleW(nullptr));
  return r;
}

// The erased run of the mask's middle row, across a vertical stroke at x 100.
int32_t ErasedWidth(THost& h) {
  const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
  if (!mask) return -1;
  int32_t n = 0;
  for (int32_t x = 0; x < 200; ++x) n += mask->Sample(60, x) < 128;
  return n;
}

std::optional<std::pair<int32_t, int32_t>> SavedPair(const std::vector<uint8_t>& bytes, uint32_t key) {
  for (size_t at = 0; at + 12 <= bytes.size(); at += 12 + GetRecordU32(&bytes[at + 8]))
    if (GetRecordU32(&bytes[at + 4]) == key && GetRecordU32(&bytes[at + 8]) == 8 && at + 20 <= bytes.size())
      return std::make_pair(int32_t(GetRecordU32(&bytes[at + 12])), int32_t(GetRecordU32(&bytes[at + 16])));
  return std::nullopt;
}

// Where record 1940's payload starts in the file, or 0.
size_t OptionsRecordAt(const std::vector<uint8_t>& bytes) {
  for (size_t at = 0; at + 12 <= bytes.size(); at += 12 + GetRecordU32(&bytes[at + 8]))
    if (GetRecordU32(&bytes[at + 4]) == kOptionsPaletteRecordKey &&
        GetRecordU32(&bytes[at + 8]) == kOptionsPaletteRecordSize && at + 20 <= bytes.size())
      return at + 12;
  return 0;
}

std::optional<TOptionsPaletteRecord> SavedOptionsRecord(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadTestFile(path);
  const size_t at = OptionsRecordAt(bytes);
  if (!at) return std::nullopt;
  return DecodeOptionsPaletteRecord(kOptionsPaletteRecordSize, &bytes[at]);
}

void PatchOptionsRecord(const std::string& path, const TOptionsPaletteRecord& r) {
  std::vector<uint8_t> bytes = ReadTestFile(path);
  const size_t at = OptionsRecordAt(bytes);
  ASSERT_GT(at, 0u);
  const auto payload = EncodeOptionsPaletteRecord(r);
  std::copy(payload.begin(), payload.end(), bytes.begin() + std::ptrdiff_t(at));
  WriteTestFile(path, bytes);
}

bool SamePicture(const minihost::TImageFile& a, const minihost::TImageFile& b) {
  return a.width == b.width && a.height == b.height && a.samples == b.samples;
}

TEST_F(OptionsPaletteModule, F6ShowsTheMagicBrushsPaneAndAToolKeyBringsItsOwn) {
  THost h;
  GreyDocument(h);
  std::filesystem::create_directories(ShotsFolder());
  // The palette opens at its default place; F6 hides it and shows it again.
  auto player = Player(h,
                       "key F6\nwait 100\nkey F6\nwait 200\nscreenshot magic-brush.png on 1940\n"
                       "key B\nwait 200\nscreenshot brush.png on 1940\n"
                       "key M\nwait 200\nscreenshot magic-brush-again.png on 1940\n"
                       "key Ctrl+Q\n");
  EXPECT_EQ(RunFilter(h, *player), 1110);
  minihost::TImageFile magic, brush, again;
  std::string error;
  const std::string at = ShotsFolder() + "/";
  ASSERT_TRUE(minihost::ReadImageFile(at + "magic-brush.png", magic, error)) << error;
  ASSERT_TRUE(minihost::ReadImageFile(at + "brush.png", brush, error)) << error;
  ASSERT_TRUE(minihost::ReadImageFile(at + "magic-brush-again.png", again, error)) << error;
  // The palette holds the largest pane, so it is larger than the brush's
  // one slider; the brush's pane is not the magic brush's, and the magic
  // brush's comes back as it was.
  EXPECT_GT(magic.width, 100);
  EXPECT_GT(magic.height, 100);
  EXPECT_FALSE(SamePicture(magic, brush));
  EXPECT_TRUE(SamePicture(magic, again));
  for (const auto& box : capture.Boxes()) ADD_FAILURE() << "box: " << box.text;
}

TEST_F(OptionsPaletteModule, ADragOnTheBrushsSizeSliderWidensTheNextStroke) {
  const RECT slider = TemplateItemRect(kBrushPane, 510);
  ASSERT_GT(slider.right - slider.left, 50);
  const int32_t y = slider.bottom - 3;  // the lower half moves the pair
  const int32_t from = slider.left + (slider.right - slider.left) / 2;
  const int32_t to = slider.left + (slider.right - slider.left) * 4 / 5;
  const std::string stroke = "drag 100 10 to 100 110 in 8 steps\nwait 100\nkey Ctrl+S\n";
  const std::string drag = "drag " + std::to_string(from) + " " + std::to_string(y) + " to " + std::to_string(to) +
                           " " + std::to_string(y) + " in 6 steps on 1940\nwait 200\n";
  struct TResult {
    int32_t width;
    std::optional<std::pair<int32_t, int32_t>> size;
  };
  auto run = [&](const std::string& steps) {
    std::filesystem::remove_all(PreferencesPath());
    THost h;
    GreyDocument(h);
    auto player = Player(h, "key B\nwait 100\n" + steps);
    EXPECT_EQ(RunFilter(h, *player), 0) << steps;
    return TResult{ErasedWidth(h), SavedPair(ReadTestFile(PreferencesPath()), 'BrSi')};
  };
  const TResult plain = run(stroke);
  const TResult dragged = run(drag + stroke);
  ASSERT_TRUE(plain.size);
  ASSERT_TRUE(dragged.size);
  EXPECT_GT(plain.width, 0);
  EXPECT_GT(dragged.size->second, plain.size->second) << "the outer size grew";
  EXPECT_EQ(dragged.size->second - dragged.size->first, plain.size->second - plain.size->first)
      << "the pair kept its spread";
  EXPECT_GT(dragged.width, plain.width);
  for (const auto& box : capture.Boxes()) ADD_FAILURE() << "box: " << box.text;
}

TEST_F(OptionsPaletteModule, RecordCarriesPlaceVisibilityAndTheTabletSwitchAcrossRuns) {
  auto run = [&](const std::string& steps) {
    THost h;
    GreyDocument(h);
    auto player = Player(h, steps + "wait 100\nkey Ctrl+Q\n");
    EXPECT_EQ(RunFilter(h, *player), 1110) << steps;
    return SavedOptionsRecord(PreferencesPath());
  };
  const auto first = run("");
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->visible) << "shown at its default place";

  const struct {
    const char* name;
    std::optional<TOptionsPaletteRecord> patch;
    const char* steps;
    TOptionsPaletteRecord saved;
  } runs[] = {
      {"Ctrl+E turns the switch on", TOptionsPaletteRecord{true, 300, 400, 0}, "key Ctrl+E\n", {true, 300, 400, 1}},
      {"the next run starts with it on; F6 hides", std::nullopt, "key F6\n", {false, 300, 400, 1}},
      {"a record with it off and hidden", TOptionsPaletteRecord{false, 200, 150, 0}, "", {false, 200, 150, 0}},
      {"hidden stays hidden until F6", std::nullopt, "key F6\n", {true, 200, 150, 0}},
  };
  for (const auto& r : runs) {
    if (r.patch) PatchOptionsRecord(PreferencesPath(), *r.patch);
    EXPECT_EQ(run(r.steps), std::optional<TOptionsPaletteRecord>(r.saved)) << r.name;
  }
}

}  // namespace
