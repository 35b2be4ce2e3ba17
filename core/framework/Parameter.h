// Parameters: integer settings with a key, a default and a range, which tell
// their observers when they change. The preference forms store themselves as
// records of the preferences and workspace files.
#pragma once

#include "core/framework/Preferences.h"

#include <cstdint>
#include <map>
#include <vector>

class TParameterUI;

class TParameter {
 public:
  // The range is the two bounds in either order; the value and the default
  // are the given value clamped into it.
  TParameter(uint32_t key, int32_t value, int32_t boundA, int32_t boundB);
  virtual ~TParameter();
  TParameter(const TParameter&) = delete;
  TParameter& operator=(const TParameter&) = delete;

  // Clamps; stores and notifies only when the value changes. Virtual, so
  // that a pair keeps its rule also when set through the plain parameter.
  virtual void SetValue(int32_t v);
  void NotifyObservers();
  void AddObserver(TParameterUI* observer);
  void RemoveObserver(TParameterUI* observer);
  bool HasObserver(const TParameterUI* observer) const;
  int32_t Clamp(int32_t v) const { return v < minimum ? minimum : v > maximum ? maximum : v; }

  uint32_t key;
  int32_t value;
  int32_t defaultValue;
  int32_t minimum;
  int32_t maximum;

 private:
  friend class TParameterUI;
  std::vector<TParameterUI*> fObservers;
  // Set while a notification runs, so that a parameter destroyed by one of
  // its observers stops notifying the rest.
  bool* fDestroyed = nullptr;
};

// The observer side: watches at most one parameter per key.
class TParameterUI {
 public:
  explicit TParameterUI(TParameter* parameter = nullptr);
  virtual ~TParameterUI();
  TParameterUI(const TParameterUI&) = delete;
  TParameterUI& operator=(const TParameterUI&) = delete;

  virtual void ParameterChanged(uint32_t key) = 0;
  // The parameter watched under a key, or none.
  TParameter* Observed(uint32_t key) const;
  // The first parameter watched (the lowest key), or none.
  TParameter* FirstObserved() const;
  // Sets the first parameter watched, clamped to its range, its observers
  // told when the value changed; nothing for an observer without one.
  void SetParameterValue(int32_t value);

 private:
  friend class TParameter;
  std::map<uint32_t, TParameter*> fObserved;
};

// A second observer base for classes that watch two sets of parameters.
class TDoubleParameterUI : public TParameterUI {
 public:
  using TParameterUI::TParameterUI;
};

// A parameter saved as a record: key, 4 bytes, the value.
class TPreferenceParameter : public TParameter, public FPreference {
 public:
  TPreferenceParameter(uint32_t key, int32_t value, int32_t boundA, int32_t boundB);
  void Reset() override;
  void ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool workspace) override;
  void WriteRecords() override;
};

// A pair in 0..255, low <= high: the inherited value is the low one. Saved as
// key, 8 bytes, low and high.
class TDoubleParameter : public TPreferenceParameter {
 public:
  TDoubleParameter(uint32_t key, int32_t low, int32_t high);
  // The low value clamped into the range; the high value follows when the
  // low one passes it. One notification for the change.
  void SetValue(int32_t v) override;
  // Moves the pair together, keeping its distance inside the range.
  void SetLow(int32_t v);
  void SetHigh(int32_t v);
  int32_t Low() const { return value; }
  int32_t High() const { return high; }

  void Reset() override;
  void ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool workspace) override;
  void WriteRecords() override;

  int32_t high;
  int32_t defaultHigh;
};
