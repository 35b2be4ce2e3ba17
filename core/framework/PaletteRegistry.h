// The registry of the floating palettes of one interactive run: made in a
// fixed order by factories, kept by id (walks go in ascending id order) and
// in creation order, found by id, and hidden and shown together by Tab.
//
// Generic over the palette type, so that the rules run in the portable tests
// too: TPaletteOps<P> says how a palette's two flags read and how it is
// shown and hidden (the window layer gives one for its palette windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The toolbox counts for Tab only when asked: Shift+Tab leaves it alone.
constexpr int32_t kToolboxPaletteId = 1963;

template <class P>
struct TPaletteOps;  // static bool Shown(const P&), HiddenByTab(const P&);
                     // static void ShowPlain(P&): shown, not hidden by Tab;
                     // static void HideByTab(P&): hidden, hidden by Tab.

template <class P>
class TPaletteRegistryOf {
 public:
  using Ops = TPaletteOps<P>;
  // One palette of the fixed order. A palette that is not built has no
  // factory; a factory gives null when its window cannot be made. `remember`
  // keeps the palette's own global pointer (null again when destroyed).
  struct TRow {
    int32_t id;
    std::unique_ptr<P> (*make)();
    void (*remember)(P*);
  };

  TPaletteRegistryOf() = default;
  ~TPaletteRegistryOf() { Destroy(); }
  TPaletteRegistryOf(const TPaletteRegistryOf&) = delete;
  TPaletteRegistryOf& operator=(const TPaletteRegistryOf&) = delete;

  // Makes the rows' palettes in order. A palette that cannot be made is
  // simply absent: the run goes on without it.
  void Create(const TRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const TRow& row = rows[i];
      if (!row.make || fPalettes.count(row.id)) continue;
      std::unique_ptr<P> palette = row.make();
      if (!palette) continue;
      P* kept = palette.get();
      fOrder.reserve(fOrder.size() + 1);
      fPalettes.emplace(row.id, TEntry{std::move(palette), row.remember});
      fOrder.push_back(kept);
      if (row.remember) row.remember(kept);
    }
  }

  // Forgets every palette before it goes, so that nothing (its global
  // pointer, the creation-order list, a lookup from inside a destructor)
  // reaches a freed palette; then destroys them in id order.
  void Destroy() {
    fOrder.clear();
    while (!fPalettes.empty()) {
      auto first = fPalettes.begin();
      TEntry entry = std::move(first->second);
      fPalettes.erase(first);
      if (entry.remember) entry.remember(nullptr);
      entry.palette.reset();
    }
  }

  P* Find(int32_t id) const {
    auto at = fPalettes.find(id);
    return at == fPalettes.end() ? nullptr : at->second.palette.get();
  }

  bool AnyHiddenByTab(bool includeToolbox) const {
    for (const auto& [id, entry] : fPalettes) {
      if (id == kToolboxPaletteId && !includeToolbox) continue;
      if (Ops::HiddenByTab(*entry.palette)) return true;
    }
    return false;
  }

  // Showing brings back the palettes hidden by Tab; hiding hides the shown
  // ones and marks them, so the next Tab brings back exactly those.
  void Show(bool show, bool includeToolbox) {
    for (auto& [id, entry] : fPalettes) {
      if (id == kToolboxPaletteId && !includeToolbox) continue;
      P& p = *entry.palette;
      if (show) {
        if (Ops::HiddenByTab(p)) Ops::ShowPlain(p);
      } else if (Ops::Shown(p)) {
        Ops::HideByTab(p);
      }
    }
  }

  // The palettes in creation order (not owned).
  const std::vector<P*>& CreationOrder() const { return fOrder; }
  size_t Count() const { return fPalettes.size(); }

 private:
  struct TEntry {
    std::unique_ptr<P> palette;
    void (*remember)(P*);
  };
  std::map<int32_t, TEntry> fPalettes;
  std::vector<P*> fOrder;
};
