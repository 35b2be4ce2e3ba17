// The framework's static settings parameters, constructed in start-up order
// by ConstructStaticObjects and live while the run time is started.
#pragma once

#include "core/framework/ColourParameter.h"
#include "core/framework/Parameter.h"
#include "base/RunTime.h"

extern TStatic<TColourParameter> SolidColour;          // 'SolC', white
extern TStatic<TColourParameter> QuickMaskColour;      // 'QuiC'
extern TStatic<TColourParameter> KeepHighlightColour;  // 'KepC', green
extern TStatic<TColourParameter> DropHighlightColour;  // 'DrpC', red
extern TStatic<TPreferenceParameter> Decontaminate;    // 'Deco', 0..1
extern TStatic<TDoubleParameter> ThresholdTransition;  // 1021, the keep/drop operators' pair
extern TStatic<TParameter> EyedropperOption;           // 'EyAA', not saved
extern TStatic<TParameter> HighlighterSize;            // 'HilS', not saved

// Each constructs its objects with their defaults and ranges.
void ConstructSolidColour();
void ConstructQuickMaskColour();
void ConstructKeepHighlightColour();
void ConstructDropHighlightColour();
void ConstructDecontaminate();
void ConstructThresholdTransition();
void ConstructEyedropperOption();
void ConstructHighlighterSize();
