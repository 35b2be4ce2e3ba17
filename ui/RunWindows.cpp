/*
 * Carries out the window steps of an interactive run by passing each on to the work window, the
 * palettes or the application. One static object serves the runs and keeps only the work window's
 * pointer between steps, so CreateWorkWindow must have succeeded before FitAndShowWorkWindow,
 * which throws without a window.
 */
#include "ui/RunWindows.h"

#include "core/framework/Application.h"
#include "core/framework/win/HostWindow.h"
#include "tools/BrushEngine.h"
#include "ui/PaletteRegistry.h"
#include "ui/WorkWindow.h"
#include "ui/WorkWindowParts.h"

#include <stdexcept>

namespace {

int32_t SystemScreenDepth(HDC screen) {
  // A planar display spreads a pixel over its planes, so 1 bit on each of 4 planes counts as 4.
  return GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
}

class TWorkWindowRun final : public IRunWindows {
 public:
  bool DisplayShowsEnoughColours() override {
    HDC screen = GetDC(nullptr);
    if (ScreenBitsPerPixel(screen) <= 8) return ReportTooFewColours(screen);
    ReleaseDC(nullptr, screen);
    return true;
  }
  bool CreateWorkWindow() override {
    fWindow = ::CreateWorkWindow();
    return fWindow != nullptr;
  }
  void CreatePalettes() override { ::CreatePalettes(); }
  void FitAndShowWorkWindow() override {
    if (!fWindow) throw std::logic_error("no work window to show");
    fWindow->FitToImage(true);
    ShowWindow(fWindow->Handle(), SW_SHOW);
  }
  int32_t RunMessageLoop() override {
    if (!TheApplication) throw std::logic_error("no application to run");
    return TheApplication->Run();
  }
  void FreeDabCaches() override { ::FreeDabCaches(); }
  void DestroyPalettes() override { ::DestroyPalettes(); }
  void DeleteWorkWindow() override {
    TWorkWindow* window = fWindow;
    // Cleared first, so that fWindow never points to a window being destroyed.
    fWindow = nullptr;
    delete window;
  }

 private:
  TWorkWindow* fWindow = nullptr;
};

TWorkWindowRun gRun;

}  // namespace

TScreenDepthReader ScreenDepthReader = &SystemScreenDepth;

int32_t ScreenBitsPerPixel(HDC screen) {
  return ScreenDepthReader ? ScreenDepthReader(screen) : SystemScreenDepth(screen);
}

void InstallWorkWindowRun() { SetRunWindows(&gRun); }
