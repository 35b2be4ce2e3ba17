/*
 * Builds paths beside the module by plain string work and hands help links to the shell.
 * OpenHelpLink picks the target by id; for a movie it goes through OpenHelpMovie, which joins the
 * module's path and a string row in HelpMovieAddress. An empty string means that no address could
 * be formed, and callers test for it before opening anything.
 */
#include "core/framework/HelpLinks.h"

#include "core/framework/Application.h"
#include "core/framework/Messages.h"
#include "core/framework/Shell.h"

namespace {
// The library takes the page into a buffer of 260 characters, terminator
// included; a longer path would reach it cut short.
constexpr size_t kLongestPagePath = 259;

void* ShellParent() { return TheApplication ? TheApplication->MainWindow() : nullptr; }
}  // namespace

std::string WelcomeLibraryPath(const std::string& modulePath) {
  const size_t slash = modulePath.rfind('\\');
  if (slash == std::string::npos) return std::string();
  return modulePath.substr(0, slash) + "\\" + kWelcomeLibraryName;
}

std::string WelcomePagePath(const std::string& modulePath, const std::string& page) {
  const size_t slash = modulePath.rfind('\\');
  if (slash == std::string::npos || page.empty()) return std::string();
  // The cut drops the backslash because the page brings its own: "C:\A\m.dll" with "\p.htm" gives
  // "C:\A\p.htm".
  std::string path = modulePath.substr(0, slash) + page;
  if (path.size() > kLongestPagePath) return std::string();
  return path;
}

std::string HelpMovieAddress(const std::string& modulePath, const std::string& movie) {
  if (modulePath.empty() || movie.empty()) return std::string();
  std::string address = "file://" + modulePath;
  address.erase(address.find_last_of("\\/:") + 1);
  return address + movie;
}

int32_t OpenHelpMovie(int32_t id) {
  const std::string address = HelpMovieAddress(ModulePath(), LoadResString(id, 0));
  if (address.empty()) return -1;
  ShellOpen(address, std::string(), ShellParent());
  return 0;
}

void OpenHelpLink(int32_t id) {
  switch (id) {
    case 33021: {
      const std::string address = LoadResString(kTutorialsAddress, 0);
      if (!address.empty()) ShellOpen(address, "open", ShellParent());
      break;
    }
    case 33022:
    case 33023:
      if (OpenHelpMovie(id == 33022 ? kFirstHelpMovie : kSecondHelpMovie) == -1)
        ShowMessageText(kHelpMovieMissing, kMessageInformation);
      break;
    default:
      break;
  }
}
