// A display colour held as a saved parameter: the value is a colour reference
// (red in the lowest byte, then green, then blue), and beside it the same
// colour in the document's colour mode, through the host's colour services.
#pragma once

#include "core/framework/Parameter.h"
#include "core/host/ColourServices.h"

#include <cstdint>
#include <string>

class TColourParameter : public TPreferenceParameter {
 public:
  // The whole int32 range: a colour is never clamped.
  TColourParameter(uint32_t key, const int32_t* defaultColour);

  // Stores a colour given in a colour mode (nothing while no document mode is
  // known), recomputes the converted colour and always notifies.
  void SetColour(const uint16_t colour[4], int32_t channels, int32_t mode);
  // The colour in the requested mode.
  void GetColour(int32_t channels, int32_t mode, uint16_t colour[4]) const;
  // Asks the host's colour picker; only a picked colour is stored.
  void ChooseColour(const std::string& prompt);

  void Reset() override;
  void ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool workspace) override;
  void EndLoad() override;

  // The colour in the document's mode: four components holding 8-bit values.
  uint16_t converted[4];

 private:
  void ComputeConverted();
  // Stores a changed value and converts it before observers are told, so
  // that what they read in ParameterChanged is the new colour.
  void StoreValue(int32_t v);
};

// The mode the converted colours are in: the document's own for a 16-bit
// document, else the display pixel map's mode for the document's mode.
// Unknown ({0, -1}) while no document mode is known.
TColourHolder DocumentColourHolder();
// The red, green, blue and top bytes of a colour reference.
void ColourReferenceComponents(int32_t colour, uint16_t components[4]);
