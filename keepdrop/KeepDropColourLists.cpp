/*
 * Holds the shared colour lists and the lone reference entry; GetColourList returns the list
 * itself, not a copy, so edits reach its other users, and the list must have been constructed
 * first.
 */
#include "keepdrop/KeepDropColourLists.h"

TStatic<TKeepDropList> KeepColours;
TStatic<TKeepDropList> DropColours;
TStatic<TKeepDropList> KeepHighlightColours;
TStatic<TKeepDropList> DropHighlightColours;
TStatic<TKeepDropColour> ReferenceColour;

TKeepDropList& GetColourList(bool keep) { return keep ? *KeepColours : *DropColours; }

void ConstructKeepColours() { KeepColours.Construct(); }
void ConstructDropColours() { DropColours.Construct(); }
void ConstructKeepHighlightColours() { KeepHighlightColours.Construct(); }
void ConstructDropHighlightColours() { DropHighlightColours.Construct(); }
void ConstructReferenceColour() { ReferenceColour.Construct(); }
