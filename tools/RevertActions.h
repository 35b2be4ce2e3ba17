// Revert: the mask, and once the colours have been changed the colour
// channels too, back to what the host document held before the run, the
// path taken away, the document marked as not modified. Each revert holds
// the path it took: applying exchanges it with the document's, so undo
// gives the path back with the samples. 16-bit documents get the 16-bit
// forms, so their masks are neither rounded nor lost to undo.
#pragma once

#include "core/framework/Action.h"
#include "paths/Path.h"
#include "tools/HostActions.h"

#include <cstdint>

// The progress text while the mask is reverted (string 1218).
constexpr int32_t kRevertingProgressKind = 8;

// Base is one of the four host actions; the constructors of the concrete
// classes fill the buffer.
template <class Base>
class TRevertActionOf : public Base {
 public:
  // The path exchanged with the document's, the whole document
  // invalidated, then the buffer applied. When that fails the path goes
  // back, so the document stays as the history says.
  FAction* Apply(FDocument& document) override;
  // The buffer, 56 bytes an anchor held and 36.
  uint32_t MemorySize() const override;

  // The path this action holds: empty until its first apply.
  TPath heldPath;

 protected:
  using Base::Base;
};

// Colour and mask, 8-bit: the colours back to the host's own.
class TRevertAction final : public TRevertActionOf<THostAction> {
 public:
  TRevertAction();
};
// Colour and mask, 16-bit.
class TRevertSAction final : public TRevertActionOf<THostSAction> {
 public:
  TRevertSAction();
};
// The mask alone, 8-bit.
class TRevertOpacityAction final : public TRevertActionOf<THostOpacityAction> {
 public:
  TRevertOpacityAction();
};
// The mask alone, 16-bit.
class TRevertSOpacityAction final : public TRevertActionOf<THostSOpacityAction> {
 public:
  TRevertSOpacityAction();
};

// The Revert command's action by the document's depth and colour state, or
// null when it would change nothing (the path then stays) or there is no
// mask channel. XCancel (Esc) and std::bad_alloc from the computation pass
// through.
FAction* NewRevertAction();

extern template class TRevertActionOf<THostAction>;
extern template class TRevertActionOf<THostSAction>;
extern template class TRevertActionOf<THostOpacityAction>;
extern template class TRevertActionOf<THostSOpacityAction>;
