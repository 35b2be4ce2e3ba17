// The chisel: in erase mode it chokes the mask under the brush, in restore
// mode it spreads it, by the amount's distance. A stroke keeps two work
// images while the button is down, the mask as the stroke found it and the
// coverage laid down so far, so going over a spot again never chokes it
// further than one full pass does.
#pragma once

#include "base/RunTime.h"
#include "core/framework/Parameter.h"
#include "core/image/BufferImage.h"
#include "tools/BrushTool.h"

#include <cstdint>
#include <memory>

enum : int32_t { kChokeToolId = 3330 };
constexpr uint32_t kChokeSizeKey = 'ChSi';
constexpr uint32_t kChokeAmountKey = 'ChAm';
constexpr int32_t kChokeAmountDefault = 50;
constexpr int32_t kChokeAmountMin = 1;
constexpr int32_t kChokeAmountMax = 255;

// The stroke's work images of one depth; none between strokes.
template <class Image>
struct TChokeStrokeImages {
  std::unique_ptr<Image> start;
  std::unique_ptr<Image> coverage;
  void Reset() {
    start.reset();
    coverage.reset();
  }
};

class TChokeTool final : public TBrushTool {
 public:
  TChokeTool();

  // The signed distance in pixels: the amount x 8 / (255 - 1), negative in
  // restore mode.
  double GetAmount() const;
  // The brush's press, then fresh work images of the document's depth.
  void MouseDown() override;
  // As the brush's, then the work images go, also when the last step fails.
  void MouseUp(bool cancelled) override;
  // With true, and a last view with a document: the whole image choked in
  // one undoable step, committed even when it changes nothing.
  void Reselect(bool doubleClick) override;
  TParameter* GetSecondParameter() override { return &amount; }
  // The step's mask becomes the stroke's coverage so far; null without work
  // images.
  FAction* NewStrokeAction(TBufferImage& mask, bool newStep) override;
  FAction* NewStrokeSAction(TSBufferImage& mask, bool newStep) override;

  // The work images for a stroke over the current document, and their end.
  static void BeginStroke(bool deep);
  static void EndStroke();
  static bool StrokeImagesExist();

  TPreferenceParameter amount;
};

extern TStatic<TChokeTool> ChokeTool;
void InitChokeTool();
// The work images' row: none at the start, none after the stop.
void ConstructChokeWorkImages();
