// What the application's help and exit commands need of the system: the
// module's help path, a file test, the shell's open, and the question box.
#pragma once

#include <cstdint>
#include <string>

// The module's full path as the system gives it; empty when it is not known.
std::string ModulePath();
// The module's file with the extension .HLP: the folder the help lies beside.
std::string ModuleHelpPath();
bool FileExists(const std::string& path);

// Opens a file with the shell, under a verb, owned by a window. Tests put a
// recorder in its place, so that no test starts another program.
using TShellOpener = void (*)(const std::string& path, const std::string& verb, void* parent);
// Installs an opener (none: the system's); gives the previous one.
TShellOpener SetShellOpener(TShellOpener opener);
void ShellOpen(const std::string& path, const std::string& verb, void* parent);

// A box with Yes, No and Cancel and the exclamation icon, owned by the main
// window; the answer (kAnswerYes, kAnswerNo, kAnswerCancel) or 0 when no
// box could be shown. Tests answer in its place.
using TQuestionBox = int32_t (*)(const std::string& text);
// Installs an answerer (none: the system's box); gives the previous one.
TQuestionBox SetQuestionBox(TQuestionBox box);
int32_t AskYesNoCancel(const std::string& text);
