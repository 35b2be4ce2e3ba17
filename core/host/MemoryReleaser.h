// Objects that can give memory back when the host runs out of it. The host
// memory allocators walk the registry before they give up.
#pragma once

#include <cstdint>

class TMemoryReleaser {
 public:
  // Links itself at the front of the registry.
  TMemoryReleaser();
  // Unlinks itself; a walk cursor on it moves to its successor first.
  virtual ~TMemoryReleaser();
  TMemoryReleaser(const TMemoryReleaser&) = delete;
  TMemoryReleaser& operator=(const TMemoryReleaser&) = delete;

  // Frees what it can; returns the bytes freed.
  virtual uint32_t Release(bool mayDiscard) = 0;

  TMemoryReleaser* next = nullptr;
};

// Asks the registered releasers, from the walk cursor on, until about
// bytesWanted are freed or none can free more; returns the bytes freed.
uint32_t ReleaseMemory(bool mayDiscard, uint32_t bytesWanted);
