#include "core/framework/Parameter.h"

#include <algorithm>

TParameter::TParameter(uint32_t k, int32_t v, int32_t boundA, int32_t boundB)
    : key(k),
      value(0),
      defaultValue(0),
      minimum(std::min(boundA, boundB)),
      maximum(std::max(boundA, boundB)) {
  value = defaultValue = Clamp(v);
}

TParameter::~TParameter() {
  if (fDestroyed) *fDestroyed = true;
  for (TParameterUI* o : fObservers) {
    auto at = o->fObserved.find(key);
    if (at != o->fObserved.end() && at->second == this) o->fObserved.erase(at);
  }
}

void TParameter::SetValue(int32_t v) {
  v = Clamp(v);
  if (v == value) return;
  value = v;
  NotifyObservers();
}

bool TParameter::HasObserver(const TParameterUI* observer) const {
  return std::find(fObservers.begin(), fObservers.end(), observer) != fObservers.end();
}

void TParameter::NotifyObservers() {
  // Over a snapshot: an observer may detach itself or others while told, and
  // one that has left is not called again.
  std::vector<TParameterUI*> snapshot = fObservers;
  bool destroyed = false;
  bool* outer = fDestroyed;
  fDestroyed = &destroyed;
  // A destroyed parameter must not be touched again; an enclosing
  // notification of it learns of it through its own flag.
  auto leave = [&] {
    if (!destroyed) fDestroyed = outer;
    else if (outer) *outer = true;
  };
  try {
    for (TParameterUI* o : snapshot) {
      if (!HasObserver(o)) continue;
      o->ParameterChanged(key);
      if (destroyed) break;
    }
  } catch (...) {
    leave();
    throw;
  }
  leave();
}

void TParameter::AddObserver(TParameterUI* observer) {
  auto at = observer->fObserved.find(key);
  // The observer watches one parameter per key: leaving the old one's set too
  // keeps it from telling an observer that may be gone by then.
  if (at != observer->fObserved.end() && at->second != this) at->second->RemoveObserver(observer);
  if (!HasObserver(observer)) fObservers.push_back(observer);
  observer->fObserved[key] = this;
}

void TParameter::RemoveObserver(TParameterUI* observer) {
  fObservers.erase(std::remove(fObservers.begin(), fObservers.end(), observer), fObservers.end());
  auto at = observer->fObserved.find(key);
  if (at != observer->fObserved.end() && at->second == this) observer->fObserved.erase(at);
}

TParameterUI::TParameterUI(TParameter* parameter) {
  if (parameter) parameter->AddObserver(this);
}

TParameterUI::~TParameterUI() {
  while (!fObserved.empty()) fObserved.begin()->second->RemoveObserver(this);
}

TParameter* TParameterUI::Observed(uint32_t key) const {
  auto at = fObserved.find(key);
  return at == fObserved.end() ? nullptr : at->second;
}

TParameter* TParameterUI::FirstObserved() const {
  return fObserved.empty() ? nullptr : fObserved.begin()->second;
}

void TParameterUI::SetParameterValue(int32_t v) {
  if (TParameter* p = FirstObserved()) p->SetValue(v);
}

TPreferenceParameter::TPreferenceParameter(uint32_t k, int32_t v, int32_t boundA, int32_t boundB)
    : TParameter(k, v, boundA, boundB) {}

void TPreferenceParameter::Reset() { SetValue(defaultValue); }

void TPreferenceParameter::ReadRecord(uint32_t k, uint32_t length, const uint8_t* payload,
                                      bool workspace) {
  if (k != key || length != 4) return;
  SetValue(GetRecordI32(payload));
}

void TPreferenceParameter::WriteRecords() { WritePreferenceValue(key, value); }

TDoubleParameter::TDoubleParameter(uint32_t k, int32_t low, int32_t h)
    : TPreferenceParameter(k, low, 0, 255), high(0), defaultHigh(0) {
  high = defaultHigh = std::min(255, std::max(value, h));
}

void TDoubleParameter::SetValue(int32_t v) {
  v = Clamp(v);
  if (v == value) return;
  value = v;
  if (high < value) high = value;
  NotifyObservers();
}

void TDoubleParameter::SetLow(int32_t v) {
  if (v == value) return;
  int32_t distance = high - value;
  int32_t low = std::max(minimum, std::min(v, maximum - distance));
  if (low == value) return;
  high += low - value;
  value = low;
  NotifyObservers();
}

void TDoubleParameter::SetHigh(int32_t v) {
  if (v == high) return;
  int32_t h = std::min(maximum, std::max(value, v));
  if (h == high) return;
  high = h;
  NotifyObservers();
}

void TDoubleParameter::Reset() {
  int32_t low = Clamp(defaultValue);
  if (low != value) {
    value = low;
    // Observers of the first notice must not find the low value above the
    // high one: the high value follows at once, the default comes next.
    if (high < value) high = value;
    NotifyObservers();
  }
  if (high == defaultHigh) return;
  int32_t h = std::min(maximum, std::max(value, defaultHigh));
  if (h == high) return;
  high = h;
  NotifyObservers();
}

void TDoubleParameter::ReadRecord(uint32_t k, uint32_t length, const uint8_t* payload,
                                  bool workspace) {
  if (k != key || length != 8) return;
  value = Clamp(GetRecordI32(payload));
  high = std::min(maximum, std::max(value, GetRecordI32(payload + 4)));
  NotifyObservers();
}

void TDoubleParameter::WriteRecords() {
  uint8_t payload[8];
  PutRecordU32(payload, uint32_t(value));
  PutRecordU32(payload + 4, uint32_t(high));
  WritePreferenceRecord(key, 8, payload);
}
