// The web palette's page rules: a link loads its page only when it is not
// the page already there, and hiding the palette replaces the page by an
// address that cannot exist, which stops a playing movie and lets the next
// link load its page afresh.
#pragma once

#include <string>

inline constexpr char kNoPageAddress[] = "c:\\_ANY_NON_EXISTING_FILE.html";

// What the palette does for one request: hand the address to the browser,
// and show the palette and bring it to the front.
struct TWebPageStep {
  bool load = false;
  bool show = false;
  friend bool operator==(const TWebPageStep&, const TWebPageStep&) = default;
};

class TWebPageState {
 public:
  const std::string& CurrentAddress() const { return fCurrent; }
  // A link: the address becomes the current one; loaded when it differs
  // and there is a browser; shown in every case.
  TWebPageStep Navigate(const std::string& address, bool browser);
  // The palette is being hidden: with a browser the no-page address is
  // loaded (when not already there). Never a show step: a palette being
  // hidden must not show itself again.
  TWebPageStep Hiding(bool browser);

 private:
  // True when the address is new; it becomes the current one.
  bool Take(const std::string& address);

  std::string fCurrent;
};
