#include "core/framework/Application.h"

FApplication* TheApplication = nullptr;

FApplication::FApplication() { TheApplication = this; }

FApplication::~FApplication() {
  if (TheApplication == this) TheApplication = nullptr;
}

bool FApplication::InitInstance() { return true; }

int32_t TTessaryApplication::sConstructions = 0;

TTessaryApplication::TTessaryApplication() { ++sConstructions; }
