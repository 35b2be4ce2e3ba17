// The native build's stand-ins for the shell: a module path that tests set,
// and files found with backslashes read as the folder separator. Opens are
// recorded (a test may install its own opener); questions go to the message
// log with the exclamation kind and are answered 0, as a box not shown.
#pragma once

#include <string>
#include <vector>

void SetNativeModulePath(const std::string& path);
struct TNativeShellOpen {
  std::string path, verb;
  void* parent;
};
std::vector<TNativeShellOpen>& NativeShellOpens();
