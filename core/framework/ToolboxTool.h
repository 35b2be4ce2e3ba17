// The base of every tool chosen from the toolbox, and the form of the tools
// whose first member is a preference parameter.
#pragma once

#include "core/framework/Parameter.h"
#include "core/framework/Tool.h"

#include <cstdint>
#include <utility>

// The toolbox state (tools layer) makes a tool its current one by id and
// shows its options pane. It registers this hook when it exists; until then
// a toolbox tool's activation selects nothing.
using TToolboxSelectHook = void (*)(int32_t toolId);
extern TToolboxSelectHook ToolboxSelectTool;

// The overshoot of a point past the visible range [first, end) of one axis:
// the distance beyond the nearer edge, 0 inside.
int32_t PointerOvershoot(int32_t point, int32_t first, int32_t end);

class TToolboxTool : public FTool {
 public:
  using FTool::FTool;
  // The shared drag step: a pointer outside the event view's visible part
  // scrolls the view by the overshoot on each axis. Nothing without a view.
  void MouseDrag() override;
  // The toolbox selects this tool by its id.
  void Activate() override;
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
