// The help links of the Help menu (the tutorials page and the two help
// movies) and the paths of the welcome screen's library and page, all found
// beside the module.
#pragma once

#include <cstdint>
#include <string>

enum : int32_t {
  kHelpMovieMissing = 4034,
  kWelcomeTitle = 4036,
  kWelcomePage = 4037,
  kFirstHelpMovie = 4038,
  kSecondHelpMovie = 4039,
  kTutorialsAddress = 12411,
};

// The welcome-dialog library's file beside the module.
inline constexpr const char kWelcomeLibraryName[] = "QuorvelWelcomeDialog.dll";

// The module's folder (up to its last backslash, which is dropped) and the
// library's name; empty without a folder, so the library is never looked
// for by a bare name.
std::string WelcomeLibraryPath(const std::string& modulePath);
// The module's path cut before its last backslash, followed by the page row
// (which starts with its own backslash); empty when either is missing or the
// result would not fit the library's 259 characters.
std::string WelcomePagePath(const std::string& modulePath, const std::string& page);
// "file://" and the module path with everything after its last "\", "/" or
// ":" replaced by the movie row; empty when either is missing.
std::string HelpMovieAddress(const std::string& modulePath, const std::string& movie);

// Hands the movie of row id to the shell with an empty verb (the default
// action of its file type): 0, or -1 when its row or the module's path is
// missing. The shell's answer is not looked at.
int32_t OpenHelpMovie(int32_t id);
// 33021 opens the tutorials page with "open"; 33022 and 33023 the two help
// movies, with box 4034 (information) when one cannot be named; other ids
// do nothing.
void OpenHelpLink(int32_t id);
