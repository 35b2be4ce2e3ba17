/*
 * Works on a copy and swaps one character: with key '^', "A~\tCtrl+~" becomes "A~\tCtrl+^".
 */
#include "core/framework/MenuItemState.h"

std::string ReplaceShortcutTilde(const std::string& text, char key) {
  const size_t tab = text.find('\t');
  if (tab == std::string::npos || key == 0) return text;
  const size_t tilde = text.find('~', tab + 1);
  if (tilde == std::string::npos) return text;
  std::string out = text;
  out[tilde] = key;
  return out;
}
