// The optional-library search stand-in placed for one test: the stand-in
// library under the path the test names, build 1 of its helper library beside
// it and build 2 beside this program, as a host program's folder may hold a
// library of the same name. Everything placed is taken away again.
#pragma once

#include <windows.h>

#include <string>

class TSearchPathStandIn {
 public:
  explicit TSearchPathStandIn(const std::string& libraryPath);
  ~TSearchPathStandIn();
  TSearchPathStandIn(const TSearchPathStandIn&) = delete;
  TSearchPathStandIn& operator=(const TSearchPathStandIn&) = delete;

  bool Placed() const { return fPlaced; }
  // The helper build a loaded stand-in answers: 1 beside it, 2 beside the
  // program; 0 without the entry.
  static int HelperBuild(HMODULE library);
  // Whether any build of the helper is still loaded.
  static bool HelperLoaded();
  // This program's folder, ending in a backslash.
  static std::string ProgramFolder();

 private:
  std::string fLibrary, fBeside, fHostCopy;
  bool fPlaced = false;
};
