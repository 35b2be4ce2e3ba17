// The system's colour lists and the reference colour: static objects, built
// at each start of the run time, so every run starts with empty lists.
#pragma once

#include "base/RunTime.h"
#include "keepdrop/KeepDropList.h"

// Filled by the eyedroppers, the palettes and the workspace records; read by
// the keep/drop operators. Only these two are saved.
extern TStatic<TKeepDropList> KeepColours;
extern TStatic<TKeepDropList> DropColours;
// Filled by the highlighters; shown by the detail palette.
extern TStatic<TKeepDropList> KeepHighlightColours;
extern TStatic<TKeepDropList> DropHighlightColours;
// The lone entry that the magic brush and the magic wand sample.
extern TStatic<TKeepDropColour> ReferenceColour;

// KeepColours for true, DropColours for false.
TKeepDropList& GetColourList(bool keep);

// Each constructs its object anew: a list with one enabled set holding one
// empty entry, the reference colour empty.
void ConstructKeepColours();
void ConstructDropColours();
void ConstructKeepHighlightColours();
void ConstructDropHighlightColours();
void ConstructReferenceColour();
