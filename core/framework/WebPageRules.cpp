/*
 * Decides whether a page is loaded by comparing addresses; a link's address is remembered even
 * when there is no browser.
 */
#include "core/framework/WebPageRules.h"

bool TWebPageState::Take(const std::string& address) {
  if (address == fCurrent) return false;
  fCurrent = address;
  return true;
}

TWebPageStep TWebPageState::Navigate(const std::string& address, bool browser) {
  const bool fresh = Take(address);
  return {fresh && browser, true};
}

TWebPageStep TWebPageState::Hiding(bool browser) {
  if (!browser) return {};
  return {Take(kNoPageAddress), false};
}
