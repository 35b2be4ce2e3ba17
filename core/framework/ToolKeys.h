// Keys that choose tools while they are held, and the steps that keys, the
// wheel and the tablet make on the current tool's parameters.
#pragma once

#include "core/framework/ModifierKeys.h"

#include <cstdint>

class FTool;
class TParameter;

// True while the hand tool has been chosen by the space bar over another
// tool: its release then always returns to the tool below.
extern bool HandChosenBySpace;

// The tool id of a key's character (taken without modifiers), 0 for none;
// z chooses nothing while Ctrl is held (Ctrl+Z is Undo).
int32_t ToolIdForCharacter(char character, ModifierWord modifiers);
// The registered tool of a virtual key, or none.
FTool* ToolForKey(uint32_t virtualKey, ModifierWord modifiers);

// The change of a parameter in minimum..maximum for a step: with Ctrl a
// whole range in the step's direction; (range x step / 100) truncated
// toward zero; with Shift, or when that truncates to 0, one unit.
int32_t ParameterDelta(int32_t minimum, int32_t maximum, double steps, ModifierWord modifiers);
// Steps a parameter by ParameterDelta: a pair moves its upper value with
// Alt, else its lower value with the distance kept; any other its value.
void StepParameter(TParameter& parameter, double steps, ModifierWord modifiers);

// The current toolbox tool's first (or second) parameter, or the pen tools'
// edge softness for the magic pen with Alt; none when there is none.
TParameter* ToolParameterFor(bool second, ModifierWord modifiers);
// Arrows, brackets and the wheel: steps the current tool's parameter.
void AdjustToolParameter(double steps, ModifierWord modifiers, bool second);
// The tablet's pressure (0..100) as the current tool's size: with Ctrl 100
// for a pressure above 0, else -100; a pair's upper value takes the value
// truncated to an integer, a parameter of another kind is left alone.
void SetCurrentToolSize(double value, ModifierWord modifiers);

// Page Up / Page Down: nine tenths of the visible height, truncated toward
// zero, up or down.
int32_t PageScrollDistance(int32_t visibleHeight, bool down);
