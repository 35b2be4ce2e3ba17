// The native build has no dialog: tests put the user's answer here.
#include "paths/CreatePathDialog.h"
#include "paths/posix/NativeCreatePathDialog.h"

std::function<bool()>& NativeCreatePathDialog() {
  static std::function<bool()> answer;
  return answer;
}

bool RunCreatePathDialog() {
  std::function<bool()>& answer = NativeCreatePathDialog();
  return answer ? answer() : false;
}
