// The blur tool: the brush's stroke road softening the mask under the
// brush, the more the fuller the coverage (radius amount / 20); chosen again
// quickly, or by Apply Tool To All, it blurs the whole mask once (radius
// amount / 10). Pixels painted as keep never change.
#pragma once

#include "core/framework/Parameter.h"
#include "base/RunTime.h"
#include "tools/BrushTool.h"

#include <cstdint>

enum : int32_t { kBlurToolId = 3360 };
constexpr uint32_t kBlurSizeKey = 'BlSi';
constexpr uint32_t kBlurAmountKey = 'BlAm';
constexpr int32_t kBlurAmountDefault = 10;
constexpr int32_t kBlurAmountMin = 4;
constexpr int32_t kBlurAmountMax = 40;

// The radii the amount gives.
constexpr double BlurStrokeRadius(int32_t amount) { return double(amount) / 20; }
constexpr double BlurWholeRadius(int32_t amount) { return double(amount) / 10; }

class TBlurTool final : public TBrushTool {
 public:
  // The size pair joins the registries before the amount.
  TBlurTool();

  // 3200 under Caps Lock, else 3360; no erase or restore cursors.
  void SetCursor() override;
  // With true, and a last view with a document: the whole mask blurred in
  // one undoable step, committed even when nothing changes.
  void Reselect(bool doubleClick) override;
  TParameter* GetSecondParameter() override { return &amount; }
  FAction* NewStrokeAction(TBufferImage& mask, bool newStep) override;
  FAction* NewStrokeSAction(TSBufferImage& mask, bool newStep) override;

  TPreferenceParameter amount;
};

extern TStatic<TBlurTool> BlurTool;
void InitBlurTool();
