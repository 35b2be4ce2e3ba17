/*
 * Runs the palette registry on fake palettes that hold only an id and two flags, so creation,
 * lookup, destruction and the Tab toggling can be checked without windows. The registry makes
 * palettes from a table of rows and reaches their state through the TPaletteOps specialization
 * below. A fake's destructor looks back at the registry and the two globals and logs what can
 * still reach it, which is how the order of steps inside Destroy becomes visible. The fixture
 * therefore keeps the global registry pointer set until Destroy has run.
 */
#include "core/framework/PaletteRegistry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct TFakePalette;
using TRegistry = TPaletteRegistryOf<TFakePalette>;

// Globals, because the fakes' destructors and the rows' setter functions have no fixture to refer
// to.
TRegistry* gRegistry = nullptr;
std::vector<std::string> gLog;
TFakePalette* gToolbox = nullptr;
TFakePalette* gOptions = nullptr;

struct TFakePalette {
  explicit TFakePalette(int32_t i) : id(i) {}
  // Adds a suffix for each way the palette can still be reached, so a bare "destroy 1940" in the
  // log means that it was already forgotten everywhere. It dereferences gRegistry, which must not
  // be null while a fake is alive.
  ~TFakePalette() {
    // Nothing may reach a palette on its way out.
    gLog.push_back("destroy " + std::to_string(id) +
                   (gRegistry->Find(id) ? " still found" : "") +
                   (gToolbox == this || gOptions == this ? " still global" : "") +
                   (gRegistry->CreationOrder().empty() ? "" : " still listed"));
  }
  int32_t id;
  // Both flags false means hidden for a reason other than Tab, and Tab must not bring such a
  // palette back.
  bool shown = false;
  bool hiddenByTab = false;
};

}  // namespace

// A specialization must stand in a namespace that encloses its primary template and come before
// the first use that would instantiate it, so the unnamed namespace is closed around it.
template <>
struct TPaletteOps<TFakePalette> {
  static bool Shown(const TFakePalette& p) { return p.shown; }
  static bool HiddenByTab(const TFakePalette& p) { return p.hiddenByTab; }
  static void ShowPlain(TFakePalette& p) {
    p.shown = true;
    p.hiddenByTab = false;
  }
  static void HideByTab(TFakePalette& p) {
    p.shown = false;
    p.hiddenByTab = true;
  }
};

namespace {

// Gives each id a factory function of its own without parameters, the form that a row takes.
template <int32_t Id>
std::unique_ptr<TFakePalette> Make() {
  return std::make_unique<TFakePalette>(Id);
}
std::unique_ptr<TFakePalette> Fails() { return nullptr; }

// A row holds the id, the factory and an optional setter for a global pointer. The ids are
// deliberately unsorted, so creation order can be told from id order.
const TRegistry::TRow kRows[] = {
    {1963, Make<1963>, [](TFakePalette* p) { gToolbox = p; }},
    {1960, Make<1960>, nullptr},
    {1962, Make<1962>, nullptr},
    {1940, Make<1940>, [](TFakePalette* p) { gOptions = p; }},
    {1964, Make<1964>, nullptr},
    {32956, Make<32956>, nullptr},
    {1967, Make<1967>, nullptr},
};

class PaletteRegistry : public testing::Test {
 protected:
  void SetUp() override {
    gRegistry = &registry;
    gLog.clear();
  }
  void TearDown() override {
    // Destroy comes before the pointer is cleared, because the destructors use it. It also resets
    // the two palette globals, which SetUp leaves alone.
    registry.Destroy();
    gRegistry = nullptr;
  }
  std::set<int32_t> Shown() {
    std::set<int32_t> ids;
    for (TFakePalette* p : registry.CreationOrder())
      if (p->shown) ids.insert(p->id);
    return ids;
  }
  // The application's Tab and Shift+Tab, without navigators.
  void Tab(bool withToolbox) {
    // If Tab has hidden a palette that counts, the hidden ones return; otherwise the shown ones
    // are hidden. The question is answered before Show changes any flag.
    registry.Show(registry.AnyHiddenByTab(withToolbox), withToolbox);
  }
  TRegistry registry;
};

TEST_F(PaletteRegistry, CreatesInFixedOrderAndFindsById) {
  registry.Create(kRows, std::size(kRows));
  std::vector<int32_t> order;
  for (TFakePalette* p : registry.CreationOrder()) order.push_back(p->id);
  EXPECT_EQ(order, (std::vector<int32_t>{1963, 1960, 1962, 1940, 1964, 32956, 1967}));
  ASSERT_TRUE(registry.Find(1967));
  EXPECT_EQ(registry.Find(1967)->id, 1967);
  EXPECT_EQ(registry.Find(1961), nullptr);
  EXPECT_EQ(gToolbox, registry.Find(1963));
  EXPECT_EQ(gOptions, registry.Find(1940));
}

TEST_F(PaletteRegistry, PalettesThatCannotBeMadeAreAbsentAndTheRestGoOn) {
  const TRegistry::TRow rows[] = {
      {1963, Make<1963>, [](TFakePalette* p) { gToolbox = p; }},
      {1960, nullptr, nullptr},  // not built
      {1940, Fails, [](TFakePalette* p) { gOptions = p; }},
      {1967, Make<1967>, nullptr},
  };
  // Covers both ways to be absent: a row without a factory and a factory that returns null.
  // Neither is counted or found, and the row after them is still made.
  registry.Create(rows, std::size(rows));
  EXPECT_EQ(registry.Count(), 2u);
  EXPECT_EQ(registry.Find(1960), nullptr);
  EXPECT_EQ(registry.Find(1940), nullptr);
  EXPECT_EQ(gOptions, nullptr);
  ASSERT_TRUE(registry.Find(1967));
  registry.Find(1963)->shown = true;
  Tab(true);
  EXPECT_TRUE(registry.AnyHiddenByTab(true));
}

TEST_F(PaletteRegistry, DestroyForgetsEveryPaletteBeforeFreeingIt) {
  registry.Create(kRows, std::size(kRows));
  registry.Destroy();
  EXPECT_EQ(gToolbox, nullptr);
  EXPECT_EQ(gOptions, nullptr);
  EXPECT_TRUE(registry.CreationOrder().empty());
  EXPECT_EQ(registry.Find(1963), nullptr);
  // Palettes are freed in ascending id order, not in creation order, and no entry carries a
  // suffix.
  EXPECT_EQ(gLog, (std::vector<std::string>{"destroy 1940", "destroy 1960", "destroy 1962",
                                            "destroy 1963", "destroy 1964", "destroy 1967",
                                            "destroy 32956"}));
  registry.Show(false, true);  // nothing left to reach
  EXPECT_FALSE(registry.AnyHiddenByTab(true));
}

TEST_F(PaletteRegistry, TabAndShiftTabStateTable) {
  registry.Create(kRows, std::size(kRows));
  using S = std::set<int32_t>;
  struct Step {
    const char* what;
    S shown;
    bool anyHidden;
  } steps[] = {
      {"tab", S{}, true},
      {"tab", S{1963, 1940}, false},
      {"shift+tab", S{1963}, true},
      {"tab", S{1963, 1940}, false},
      {"tab", S{}, true},
      {"shift+tab", S{1940}, true},  // the toolbox stays hidden by Tab
      {"tab", S{1963, 1940}, false},
      {"tab", S{}, true},
      {"command 1940", S{1940}, true},  // its own command shows it
      {"tab", S{1963, 1940}, false},
  };
  // Only these two start shown. Each step builds on the state the previous one left, so the rows
  // cannot be reordered.
  registry.Find(1963)->shown = true;
  registry.Find(1940)->shown = true;
  for (const Step& s : steps) {
    const std::string what = s.what;
    if (what == "tab") Tab(true);
    else if (what == "shift+tab") Tab(false);
    else TPaletteOps<TFakePalette>::ShowPlain(*registry.Find(1940));
    EXPECT_EQ(Shown(), s.shown) << "after " << &s - steps << ": " << what;
    EXPECT_EQ(registry.AnyHiddenByTab(true), s.anyHidden) << "after " << &s - steps << ": " << what;
  }
  // Palettes hidden before the first Tab never came back.
  EXPECT_FALSE(registry.Find(1967)->shown);
  EXPECT_FALSE(registry.Find(1967)->hiddenByTab);
}

TEST_F(PaletteRegistry, ShiftTabDoesNotCountTheToolbox) {
  registry.Create(kRows, std::size(kRows));
  registry.Find(1963)->hiddenByTab = true;
  EXPECT_TRUE(registry.AnyHiddenByTab(true));
  EXPECT_FALSE(registry.AnyHiddenByTab(false));
  // Showing without the toolbox leaves it hidden even though its flag says that Tab hid it.
  registry.Show(true, false);
  EXPECT_FALSE(registry.Find(1963)->shown);
}

}  // namespace
