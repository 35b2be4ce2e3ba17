/*
 * Gives four settings static storage but builds each one only when its construct function runs, so
 * none may be used before that start-up call.
 */
#include "core/framework/SettingsParameters.h"

TStatic<TPreferenceParameter> Decontaminate;
TStatic<TDoubleParameter> ThresholdTransition;
TStatic<TParameter> EyedropperOption;
TStatic<TParameter> HighlighterSize;

void ConstructDecontaminate() { Decontaminate.Construct('Deco', 0, 0, 1); }
void ConstructThresholdTransition() { ThresholdTransition.Construct(1021u, 32, 224); }
void ConstructEyedropperOption() { EyedropperOption.Construct('EyAA', 1, 0, 1); }
void ConstructHighlighterSize() { HighlighterSize.Construct('HilS', 50, 1, 255); }
