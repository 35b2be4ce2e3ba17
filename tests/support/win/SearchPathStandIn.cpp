/*
 * Copies a library and two builds of its helper into place and deletes the three copies on
 * destruction. The constructor records whether all the copies succeeded; HelperBuild then asks a
 * library the caller has loaded which build it found.
 */
#include "tests/support/win/SearchPathStandIn.h"

namespace {

const char kHelper[] = "TessarySearchHelper.dll";

// Without a separator, npos + 1 wraps to 0 and the folder is empty.
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of("\\/") + 1); }

}  // namespace

std::string TSearchPathStandIn::ProgramFolder() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return FolderOf(std::string(path, n));
}

TSearchPathStandIn::TSearchPathStandIn(const std::string& libraryPath)
    : fLibrary(libraryPath), fBeside(FolderOf(libraryPath) + kHelper), fHostCopy(ProgramFolder() + kHelper) {
  const std::string bin = ProgramFolder();
  // The chain stops at the first copy that fails; files already there are overwritten.
  fPlaced = CopyFileA((bin + "TessarySearchLibrary.dll").c_str(), fLibrary.c_str(), FALSE) &&
            CopyFileA((bin + "search-helper-1\\" + kHelper).c_str(), fBeside.c_str(), FALSE) &&
            CopyFileA((bin + "search-helper-2\\" + kHelper).c_str(), fHostCopy.c_str(), FALSE);
}

TSearchPathStandIn::~TSearchPathStandIn() {
  for (const std::string* p : {&fLibrary, &fBeside, &fHostCopy}) DeleteFileA(p->c_str());
}

int TSearchPathStandIn::HelperBuild(HMODULE library) {
  using Entry = int (*)();
  const Entry entry = reinterpret_cast<Entry>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "TessarySearchLibraryHelperBuild")));
  return entry ? entry() : 0;
}

bool TSearchPathStandIn::HelperLoaded() { return GetModuleHandleA(kHelper) != nullptr; }
