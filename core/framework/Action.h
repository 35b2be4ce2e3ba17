// An undoable change. Every action of the system returns itself from Apply:
// applying it a second time reverses it (XOR differences, swapped state), so
// one object serves for undo and redo.
#pragma once

#include <cstdint>

class FDocument;

enum : uint32_t { kNotModified = 0, kModified = 1, kLeaveModified = 2 };

class FAction {
 public:
  virtual ~FAction() = default;
  FAction(const FAction&) = delete;
  FAction& operator=(const FAction&) = delete;

  // Performs the change and returns the action to keep in its place.
  virtual FAction* Apply(FDocument& document) = 0;
  // The bytes the action holds, itself included; used by the memory release.
  virtual uint32_t MemorySize() const = 0;

  // True on the first action of a user step.
  bool newStep = false;
  // The modified flag that applying sets (kLeaveModified leaves it alone);
  // after each exchange it holds the flag the document had before. Derived
  // constructors set both fields; the default errs towards asking on Exit.
  uint32_t modifiedState = kModified;

 protected:
  FAction() = default;
};
