// The visual-styles library, tried once a process at the first use of any of
// its entries and never freed. Each entry is bound on first use, or replaced
// by a fallback that says "no theme", and the choice holds for the process:
// without the library the button bars draw the classic way.
#pragma once

#include <windows.h>

#include <cstdint>

using ThemeHandle = HANDLE;

// Where the library comes from: the system folder in the program, a fake in
// tests.
class IThemeLibraryLoader {
 public:
  virtual HMODULE Load() = 0;
  virtual FARPROC Find(HMODULE module, const char* name) = 0;

 protected:
  ~IThemeLibraryLoader() = default;
};

class TVisualStyles {
 public:
  explicit TVisualStyles(IThemeLibraryLoader& loader) : fLoader(loader) {}
  TVisualStyles(const TVisualStyles&) = delete;
  TVisualStyles& operator=(const TVisualStyles&) = delete;

  ThemeHandle OpenThemeData(HWND window, const wchar_t* classList);
  HRESULT CloseThemeData(ThemeHandle theme);
  HRESULT DrawThemeBackground(ThemeHandle theme, HDC dc, int32_t part, int32_t state,
                              const RECT& rect, const RECT* clip);
  HRESULT SetWindowTheme(HWND window, const wchar_t* application, const wchar_t* identifiers);
  BOOL IsAppThemed();

 private:
  using OpenProc = ThemeHandle(WINAPI*)(HWND, LPCWSTR);
  using CloseProc = HRESULT(WINAPI*)(ThemeHandle);
  using DrawProc = HRESULT(WINAPI*)(ThemeHandle, HDC, int, int, const RECT*, const RECT*);
  using SetThemeProc = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  using ThemedProc = BOOL(WINAPI*)();

  // The entry, or the fallback when the library or the entry is missing.
  template <class Proc>
  Proc Bind(Proc& cached, const char* name, Proc fallback);

  IThemeLibraryLoader& fLoader;
  HMODULE fModule = nullptr;
  bool fLoadTried = false;
  OpenProc fOpen = nullptr;
  CloseProc fClose = nullptr;
  DrawProc fDraw = nullptr;
  SetThemeProc fSetTheme = nullptr;
  ThemedProc fThemed = nullptr;
};

// The process's visual styles, from "UxTheme.dll" in the system folder.
TVisualStyles& VisualStyles();

// The theme of one drawing object (a button bar): null while none is open;
// closed through the styles that opened it when the holder goes.
class TThemeHolder {
 public:
  TThemeHolder() = default;
  ~TThemeHolder();
  TThemeHolder(const TThemeHolder&) = delete;
  TThemeHolder& operator=(const TThemeHolder&) = delete;

  ThemeHandle Theme() const { return fTheme; }

 private:
  friend bool OpenToolbarTheme(TThemeHolder&, HWND, TVisualStyles&);
  friend void CloseTheme(TThemeHolder&);
  ThemeHandle fTheme = nullptr;
  TVisualStyles* fStyles = nullptr;
};

// Closes the holder's theme, then opens the toolbar theme for the window;
// true when one is open.
bool OpenToolbarTheme(TThemeHolder& holder, HWND window, TVisualStyles& styles = VisualStyles());
// Closes the holder's theme when it has one; it is null afterwards.
void CloseTheme(TThemeHolder& holder);
// Draws the toolbar button part in the given state, without clipping; E_FAIL
// without visual styles.
HRESULT DrawThemeBackgroundLazy(const TThemeHolder& holder, HDC dc, int32_t state,
                                const RECT& rect, TVisualStyles& styles = VisualStyles());
// Turns visual styles off for one window: names of one space match no theme
// section. E_FAIL without visual styles.
HRESULT DisableWindowTheme(HWND window, TVisualStyles& styles = VisualStyles());
// FALSE without visual styles.
BOOL IsAppThemedLazy(TVisualStyles& styles = VisualStyles());
