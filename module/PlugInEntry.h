// The plug-in entry: the sufficiency test of the host, selector dispatch with
// its result and finished rules, and the three entries.
#pragma once

#include "core/host/PlugIn.h"

#include <cstdint>

class TPlugIn {
 public:
  virtual ~TPlugIn() = default;
  virtual void About();
  virtual void SetParameterBlock(void* parameterBlock) = 0;
  virtual bool IsHostInsufficient() = 0;
  virtual int32_t DoSelector(int16_t selector) = 0;
  virtual void Main(int16_t selector, void* parameterBlock, intptr_t* data, int16_t* result);
};

class TFilter : public TPlugIn {
 public:
  void SetParameterBlock(void* parameterBlock) override;
  bool IsHostInsufficient() override;
  int32_t DoSelector(int16_t selector) override;
  virtual int32_t Parameters() { return 0; }
  virtual int32_t Prepare() = 0;
  virtual int32_t Start() = 0;
  virtual int32_t Continue() = 0;
  virtual int32_t Finish() { return 0; }
};

class TSelection : public TPlugIn {
 public:
  void SetParameterBlock(void* parameterBlock) override;
  bool IsHostInsufficient() override;
  int32_t DoSelector(int16_t selector) override;
  virtual int32_t Execute() = 0;
};

class TTessaryFilter : public TFilter {
 public:
  int32_t Prepare() override;
  int32_t Start() override;
  int32_t Continue() override;
};

class TTessarySelection : public TSelection {
 public:
  int32_t Execute() override;
};

class TMakeWorkPathSelection : public TSelection {
 public:
  void About() override {}
  int32_t Execute() override;
};

// The three entries, shared by the module's exports and the in-process tests.
void TessaryFilterEntry(int16_t selector, void* block, intptr_t* data, int16_t* result);
void TessarySelectionEntry(int16_t selector, void* block, intptr_t* data, int16_t* result);
void MakeWorkPathSelectionEntry(int16_t selector, void* block, intptr_t* data, int16_t* result);
