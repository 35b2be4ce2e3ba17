/*
 * Maps key characters to registered tools, and turns steps and tablet pressure into changes of the
 * current tool's parameters. A step goes through ToolParameterFor, which picks the parameter, to
 * StepParameter, which sizes the change with ParameterDelta and adds it with saturation.
 * SetCurrentToolSize shares the lookup but sets a value outright. Where no tool or parameter is
 * found, nothing changes.
 */
#include "core/framework/ToolKeys.h"

#include "core/framework/ApplicationTargets.h"
#include "core/framework/CommandRules.h"
#include "core/framework/Messages.h"
#include "core/framework/Parameter.h"
#include "core/framework/Tool.h"
#include "core/framework/ToolboxTool.h"

#include <cmath>

bool HandChosenBySpace = false;

// Only lower-case letters match; an upper-case one gives 0.
int32_t ToolIdForCharacter(char character, ModifierWord modifiers) {
  using namespace tool_ids;
  switch (character) {
    case ' ':
    case 'h':
      return kHand;
    case 'i':
      return kKeepEyedropper;
    case 'o':
      return kDropEyedropper;
    case 'm':
      return kMagicBrush;
    case 'b':
      return kBrush;
    case 'f':
      return kMagicFill;
    case 'g':
      return kBucketFill;
    case 'w':
      return kMagicWand;
    case 'j':
      return kAirbrush;
    case 'z':
      return (modifiers & kControlBit) ? 0 : kZoom;
    case 'c':
      return kChisel;
    case 'k':
      return kKeepHighlighter;
    case 'l':
      return kDropHighlighter;
    case 'r':
      return kBlur;
    case 'p':
      return kPen;
    case 'n':
      return kMagicPen;
    default:
      return 0;
  }
}

FTool* ToolForKey(uint32_t virtualKey, ModifierWord modifiers) {
  int32_t id = ToolIdForCharacter(KeyCharacter(int32_t(virtualKey), 0), modifiers);
  return id ? FindTool(id) : nullptr;
}

int32_t ParameterDelta(int32_t minimum, int32_t maximum, double steps, ModifierWord modifiers) {
  double step = steps;
  // Ctrl keeps only the sign of the step: in 0..200 a step of 2 gives 4, with Ctrl 200. A step of
  // 0 counts as negative.
  if (modifiers & kControlBit) step = steps > 0 ? 100.0 : -100.0;
  // Truncated toward zero in double precision: 2 % of 0..10 is 0.2, which
  // gives 0 and so the one-unit step below.
  double exact = std::trunc((double(maximum) - double(minimum)) * step / 100.0);
  // A range wider than int32 (a colour parameter's) saturates rather than
  // overflowing the conversion; the parameter clamps the sum anyway.
  int32_t delta = exact >= 2147483647.0    ? INT32_MAX
                  : exact <= -2147483648.0 ? INT32_MIN
                                           : int32_t(exact);
  // Tested last, so Shift wins over Ctrl and still moves one unit in the step's direction.
  if ((modifiers & kShiftBit) || delta == 0) delta = step > 0 ? 1 : -1;
  return delta;
}

namespace {
// Sums near the int32 ends saturate; the parameter clamps them anyway.
int32_t SaturatedSum(int32_t a, int32_t b) {
  // Added in 64 bits because the int32 sum could overflow, which is undefined for signed values.
  int64_t s = int64_t(a) + int64_t(b);
  if (s > INT32_MAX) return INT32_MAX;
  if (s < INT32_MIN) return INT32_MIN;
  return int32_t(s);
}
}  // namespace

void StepParameter(TParameter& parameter, double steps, ModifierWord modifiers) {
  int32_t delta = ParameterDelta(parameter.minimum, parameter.maximum, steps, modifiers);
  // The pair is tested first because its ends have setters of their own; the plain value path
  // below is for other kinds.
  if (auto* pair = dynamic_cast<TDoubleParameter*>(&parameter)) {
    if (modifiers & kAltBit)
      pair->SetHigh(SaturatedSum(pair->High(), delta));
    else
      pair->SetLow(SaturatedSum(pair->Low(), delta));
    return;
  }
  parameter.SetValue(SaturatedSum(parameter.value, delta));
}

TParameter* ToolParameterFor(bool second, ModifierWord modifiers) {
  IApplicationTargets& targets = ApplicationTargets();
  int32_t id = targets.CurrentToolboxToolId();
  if (id == 0) return nullptr;
  // The cast gives null both for an unregistered id and for a tool that is not a toolbox tool.
  auto* tool = dynamic_cast<TToolboxTool*>(FindTool(id));
  if (!tool) return nullptr;
  // Alt on the magic pen takes precedence over the choice between first and second parameter.
  if (id == tool_ids::kMagicPen && (modifiers & kAltBit)) return targets.PenEdgeSoftness();
  return second ? tool->GetSecondParameter() : tool->GetParameter();
}

void AdjustToolParameter(double steps, ModifierWord modifiers, bool second) {
  if (TParameter* p = ToolParameterFor(second, modifiers)) StepParameter(*p, steps, modifiers);
}

void SetCurrentToolSize(double value, ModifierWord modifiers) {
  auto* pair = dynamic_cast<TDoubleParameter*>(ToolParameterFor(false, modifiers));
  // NaN has to stop here: it would pass both range tests below and reach the integer conversion,
  // which is undefined for it.
  if (!pair || std::isnan(value)) return;
  if (modifiers & kControlBit) value = value > 0 ? 100.0 : -100.0;
  // A pressure outside int32 would be undefined to convert; the pair clamps
  // to 0..255 in any case.
  double t = std::trunc(value);
  // The limits lie well inside int32 and leave ordinary pressures alone: 63.7 becomes 63.
  if (t < -1e9) t = -1e9;
  if (t > 1e9) t = 1e9;
  pair->SetHigh(int32_t(t));
}

int32_t PageScrollDistance(int32_t visibleHeight, bool down) {
  // Multiplying before dividing keeps the precision: a height of 105 gives 945 / 10 = 94, where
  // dividing first would give 90.
  int32_t d = visibleHeight * 9 / 10;
  return down ? d : -d;
}
