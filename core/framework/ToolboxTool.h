// The base of every tool chosen from the toolbox, and the form of the tools
// whose first member is a preference parameter.
#pragma once

#include "core/framework/Parameter.h"
#include "core/framework/Tool.h"

#include <utility>

class TToolboxTool : public FTool {
 public:
  using FTool::FTool;
  // The parameters the keys and the options palette adjust; none here.
  virtual TParameter* GetParameter() { return nullptr; }
  virtual TParameter* GetSecondParameter() { return nullptr; }
};

// The shared destructor of the brush-like tools: the parameter's preference
// part leaves the preference registry, the parameter goes, then the tool
// leaves the tool registry. The parameter's own destructor unlinks again,
// which is harmless.
template <class P>
class TPreferenceParameterTool : public TToolboxTool {
 public:
  template <class... A>
  explicit TPreferenceParameterTool(int32_t toolId, A&&... parameterArgs)
      : TToolboxTool(toolId), parameter(std::forward<A>(parameterArgs)...) {}
  ~TPreferenceParameterTool() override { parameter.Unlink(); }

  P parameter;
};
