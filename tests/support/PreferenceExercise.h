// Runs every preferences operation over arbitrary file bytes and checks what
// must hold whatever the bytes: results in range, values inside their ranges,
// and a file that can always be saved again and then loads what was saved.
// Shared by the seeded random test and the fuzz target.
#pragma once

#include "core/framework/Parameter.h"
#include "core/framework/Preferences.h"
#include "keepdrop/KeepDropPreferences.h"
#include "paths/PathPreference.h"
#include "tests/support/PreferenceFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace preference_exercise {

// The document the keep/drop records of the exercise belong to: RGB, at 8
// or 16 bits.
inline std::optional<TKeepDropDocument> Document(bool deep = false) {
  TKeepDropDocument d;
  d.rect = {0, 0, 48, 64};
  d.mode = 3;
  d.title = "Exercise.tif";
  d.holder = {3, 3};
  d.maxSample = deep ? 32768 : 255;
  return d;
}

inline const std::string& Signature() {
  static const std::string s = "Tessary 4.0.1";
  return s;
}

// A small registry like the program's: plain, pair and path records.
struct TRegistry {
  TPreferenceParameter deco{'Deco', 0, 0, 1};
  TPreferenceParameter intensity{'AirI', 5, 1, 96};
  TDoubleParameter pair{1021, 32, 224};
  TDoubleParameter size{'BrSi', 128, 144};
  TPathPreference path;
  TKeepDropList keep, drop;
  int32_t mismatches = 0, damages = 0;
  bool deep = false;
  TKeepDropPreferences keepDrop{keep, drop, [this] { return Document(deep); }, [this] { ++mismatches; },
                                [this](bool) { ++damages; }};

  explicit TRegistry(bool deep = false) : deep(deep) {}

  std::string Invalid() const {
    for (const TKeepDropList* list : {&keep, &drop}) {
      if (list->Sets().empty()) return "a colour list without sets";
      for (const TKeepDropSet& set : list->Sets()) {
        if (set.colours.empty()) return "a colour set without entries";
        for (const TKeepDropColour& c : set.colours)
          for (uint16_t m : c.mean)
            if (c.HasPixels() && m > Document(deep)->maxSample) return "a colour beyond the document's depth";
      }
      size_t colours = 0;
      for (const TKeepDropSet& set : list->Sets())
        for (const TKeepDropColour& c : set.colours) colours += c.HasPixels() ? 1 : 0;
      if (colours > TKeepDropPreferences::kMostFileColours) return "more colours than a file may bring";
      if (!list->Selection().NamesEntry()) return "a colour list selecting no entry";
    }
    for (const TParameter* p : {static_cast<const TParameter*>(&deco),
                                static_cast<const TParameter*>(&intensity)})
      if (p->value < p->minimum || p->value > p->maximum) return "value out of its range";
    for (const TDoubleParameter* d : {&pair, &size})
      if (d->Low() < 0 || d->Low() > d->High() || d->High() > 255) return "pair out of order";
    if (path.source > 1 || path.tolerance < 0 || path.tolerance > 200 || path.choke < 0 ||
        path.choke > 100)
      return "path settings out of range";
    return std::string();
  }
  std::vector<int32_t> Values() const {
    std::vector<int32_t> values = {deco.value, intensity.value, pair.Low(), pair.High(),
                                   size.Low(), size.High(), int32_t(path.source), path.tolerance,
                                   path.choke};
    // The saved form of the colour lists: sets with colours, their flags and means.
    for (const TKeepDropList* list : {&keep, &drop}) {
      values.push_back(-1);
      for (const TKeepDropSet& set : list->Sets()) {
        if (!set.HasSampledColour()) continue;
        values.push_back(set.enabled ? -2 : -3);
        for (const TKeepDropColour& c : set.colours)
          if (c.HasPixels()) values.insert(values.end(), c.mean, c.mean + 4);
      }
    }
    return values;
  }
};

inline bool InRange(int32_t r, int32_t low, int32_t high) { return r >= low && r <= high; }

// Empty when everything held; else what failed.
inline std::string Exercise(const std::string& folder, const uint8_t* data, size_t size, bool deep = false) {
  const std::string name = "exercise";
  WriteTestFile(folder + name, std::vector<uint8_t>(data, data + size));
  TRegistry registry(deep);
  for (bool workspace : {false, true}) {
    FFile file(folder, name);
    int32_t r = LoadPreferences(file, Signature(), workspace);
    if (!InRange(r, 0, 3)) return "load result " + std::to_string(r);
    std::string bad = registry.Invalid();
    if (!bad.empty()) return bad + " after a load";
    if (FFile::sCurrent) return "current file left set";
  }
  {
    FFile file(folder, name);
    if (!InRange(ReadOnePreference(file, Signature(), registry.path), 0, 3))
      return "single read result";
  }
  {
    FFile file(folder, name, true);
    int32_t w = WriteOnePreference(file, Signature(), registry.path, TPathPreference::kKey,
                                   TPathPreference::kLength);
    if (!InRange(w, 0, 3)) return "single write result";
  }
  // Whatever the file held, saving over it works, and loading gives back
  // exactly what was saved.
  std::vector<int32_t> saved = registry.Values();
  {
    FFile file(folder, name, true);
    if (SavePreferences(Signature(), file) != 0) return "save over the file failed";
  }
  registry.deco.SetValue(1 - registry.deco.value);
  registry.pair.SetLow(registry.pair.Low() == 0 ? 1 : 0);
  registry.path.choke = registry.path.choke == 0 ? 1 : 0;
  registry.drop.AppendSet();
  registry.drop.NewColour();
  const uint16_t stray[4] = {1, 2, 3, 0};
  registry.drop.Selection()->AddPixel(stray);
  {
    FFile file(folder, name);
    if (LoadPreferences(file, Signature(), false) != 0) return "saved file does not load";
  }
  if (registry.Values() != saved) return "saved values did not come back";
  return std::string();
}

// 'KDIn' of the exercise's document.
inline std::string KeepDropDocumentPayload() {
  std::vector<uint8_t> head = TRecordBytes().U32(0).U32(0).U32(48).U32(64).U32(3).Bytes();
  std::string payload(head.begin(), head.end());
  std::string title = Document()->title;
  title.resize(260, '\0');
  return payload + title;
}

// A valid file of the small registry, the starting point for mutations.
inline std::vector<uint8_t> ValidFile() {
  return TRecordBytes()
      .Record('PSig', Signature())
      .Record('BrSi', {120, 140})
      .Record(1021, {40, 200})
      .Record(226, {1, 90, 20})
      .Record('AirI', {7})
      .Record('Deco', {1})
      .Record('KDIn', KeepDropDocumentPayload())
      .Record('KDSe', {1, 1})
      .Record('KDCo', {1, 20 | 30u << 16, 40})
      .Record('KDCo', {1, 250 | 5u << 16, 9})
      .Record('KDSe', {1, 0})
      .Record('KDCo', {1, 7 | 7u << 16, 7})
      .Record('KDCo', {0, 100 | 110u << 16, 120})
      .Bytes();
}

}  // namespace preference_exercise
