/*
 * Forwards theme calls to library entries that Bind looks up on first use and then keeps in its
 * cached pointers. When the library or an entry is missing, a local fallback is cached instead, so
 * callers get a null theme, FALSE or E_FAIL and need no check of their own. A TThemeHolder
 * remembers which styles object opened its theme, and CloseTheme hands the theme back to that one.
 */
#include "core/framework/win/VisualStyles.h"

#include "core/framework/win/SystemLibrary.h"

namespace {
ThemeHandle WINAPI NoOpen(HWND, LPCWSTR) { return nullptr; }
HRESULT WINAPI NoClose(ThemeHandle) { return E_FAIL; }
HRESULT WINAPI NoDraw(ThemeHandle, HDC, int, int, const RECT*, const RECT*) { return E_FAIL; }
HRESULT WINAPI NoSetTheme(HWND, LPCWSTR, LPCWSTR) { return E_FAIL; }
BOOL WINAPI NoThemes() { return FALSE; }

constexpr int32_t kToolbarButtonPart = 1;

class TSystemThemeLoader final : public IThemeLibraryLoader {
 public:
  HMODULE Load() override { return LoadSystemLibrary("UxTheme.dll"); }
  FARPROC Find(HMODULE module, const char* name) override { return GetProcAddress(module, name); }
};
}  // namespace

template <class Proc>
Proc TVisualStyles::Bind(Proc& cached, const char* name, Proc fallback) {
  if (cached) return cached;
  // A failed load is remembered in fLoadTried, so the loader is asked once however many entries
  // are bound later.
  if (!fModule && !fLoadTried) {
    fLoadTried = true;
    fModule = fLoader.Load();
  }
  FARPROC found = fModule ? fLoader.Find(fModule, name) : nullptr;
  // The fallback is cached too, so a missing entry is not looked up again.
  cached = found ? reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(found)) : fallback;
  return cached;
}

ThemeHandle TVisualStyles::OpenThemeData(HWND window, const wchar_t* classList) {
  return Bind(fOpen, "OpenThemeData", &NoOpen)(window, classList);
}

HRESULT TVisualStyles::CloseThemeData(ThemeHandle theme) {
  return Bind(fClose, "CloseThemeData", &NoClose)(theme);
}

HRESULT TVisualStyles::DrawThemeBackground(ThemeHandle theme, HDC dc, int32_t part, int32_t state,
                                           const RECT& rect, const RECT* clip) {
  return Bind(fDraw, "DrawThemeBackground", &NoDraw)(theme, dc, part, state, &rect, clip);
}

HRESULT TVisualStyles::SetWindowTheme(HWND window, const wchar_t* application,
                                      const wchar_t* identifiers) {
  return Bind(fSetTheme, "SetWindowTheme", &NoSetTheme)(window, application, identifiers);
}

BOOL TVisualStyles::IsAppThemed() { return Bind(fThemed, "IsAppThemed", &NoThemes)(); }

TVisualStyles& VisualStyles() {
  // The loader is built first and so outlives the styles, which hold a reference to it.
  static TSystemThemeLoader loader;
  static TVisualStyles styles(loader);
  return styles;
}

TThemeHolder::~TThemeHolder() { CloseTheme(*this); }

bool OpenToolbarTheme(TThemeHolder& holder, HWND window, TVisualStyles& styles) {
  CloseTheme(holder);
  holder.fTheme = styles.OpenThemeData(window, L"TOOLBAR");
  // Set together with the theme, so a theme that is not null has a styles object that CloseTheme
  // can use.
  holder.fStyles = holder.fTheme ? &styles : nullptr;
  return holder.fTheme != nullptr;
}

void CloseTheme(TThemeHolder& holder) {
  // A second close does nothing, so the destructor may follow an explicit close.
  if (!holder.fTheme) return;
  holder.fStyles->CloseThemeData(holder.fTheme);
  holder.fTheme = nullptr;
  holder.fStyles = nullptr;
}

HRESULT DrawThemeBackgroundLazy(const TThemeHolder& holder, HDC dc, int32_t state,
                                const RECT& rect, TVisualStyles& styles) {
  return styles.DrawThemeBackground(holder.Theme(), dc, kToolbarButtonPart, state, rect, nullptr);
}

HRESULT DisableWindowTheme(HWND window, TVisualStyles& styles) {
  return styles.SetWindowTheme(window, L" ", L" ");
}

BOOL IsAppThemedLazy(TVisualStyles& styles) { return styles.IsAppThemed(); }
