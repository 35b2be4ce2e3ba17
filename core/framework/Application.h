// The application object of the framework. One exists while the run time is
// started; TheApplication points at it.
#pragma once

#include <cstdint>

class FApplication {
 public:
  FApplication();
  virtual ~FApplication();
  FApplication(const FApplication&) = delete;
  FApplication& operator=(const FApplication&) = delete;

  // Called once the run time has constructed the static objects.
  virtual bool InitInstance();
  // The window that owns message boxes, or none.
  void* MainWindow() const { return fMainWindow; }
  void SetMainWindow(void* window) { fMainWindow = window; }

 private:
  void* fMainWindow = nullptr;
};

extern FApplication* TheApplication;

class TTessaryApplication : public FApplication {
 public:
  // The interactive run of the filter's start and the selection's execute:
  // its result is 0 applied or 1110 left without applying.
  static int32_t RunInteraction();
  // How many application objects were made in this process (one per run).
  static int32_t sConstructions;

  TTessaryApplication();
};
