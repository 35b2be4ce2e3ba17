#include "keepdrop/KeepDropColourLists.h"

TStatic<TKeepDropList> KeepColours;
TStatic<TKeepDropList> DropColours;
TStatic<TKeepDropList> KeepHighlightColours;
TStatic<TKeepDropList> DropHighlightColours;
TStatic<TKeepDropColour> ReferenceColour;

TKeepDropList& GetColourList(bool keep) { return keep ? *KeepColours : *DropColours; }

void ConstructKeepDropColourLists() {
  KeepColours.Construct();
  DropColours.Construct();
  KeepHighlightColours.Construct();
  DropHighlightColours.Construct();
  ReferenceColour.Construct();
}
