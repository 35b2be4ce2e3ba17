// Files of the program: the owner of one open file, the current file that the
// preferences engine and the record readers and writers act on, and the
// per-user folders and names.
#pragma once

#include "base/Exceptions.h"
#include "core/framework/SystemFile.h"

#include <cstdint>
#include <memory>
#include <string>

class FFile {
 public:
  struct SaveDialogForm {};
  struct OpenDialogForm {};

  // In a folder (the folder ends with its separator), for reading and writing;
  // creates the file when asked.
  FFile(const std::string& folder, const std::string& name, bool create);
  // In a folder, for reading.
  FFile(const std::string& folder, const std::string& name);
  // Through the save dialog: proposes folder + name. Cancel throws XCancel.
  FFile(SaveDialogForm, const std::string& name, const std::string& folder,
        const std::string& filter, void* parentWindow);
  // Through the open dialog. Cancel throws XCancel.
  FFile(OpenDialogForm, const std::string& folder, const std::string& filter, void* parentWindow);
  // Closes quietly: a destructor must not throw into the host. Call Close
  // where a failure to close must be reported.
  ~FFile();
  FFile(const FFile&) = delete;
  FFile& operator=(const FFile&) = delete;

  // Closes the file; a failure becomes XFileError.
  void Close();
  FSystemFile& System() { return *fFile; }
  const std::string& Path() const { return fPath; }

  static FFile* sCurrent;

 private:
  void OpenPath(const std::string& path, uint32_t flags);
  std::unique_ptr<FSystemFile> fFile;
  std::string fPath;
};

// The current file (FFile::sCurrent).
// Read: a failure reads as 1 byte, which every caller asking for more takes
// as a short read.
uint32_t ReadCurrentFile(void* buffer, uint32_t count);
// Write: returns the number of bytes not written; a failure is XFileError.
uint32_t WriteCurrentFile(const void* buffer, uint32_t count);
// Seek: a failure is XFileError.
int64_t SeekCurrentFile(int32_t position, FSystemFile::Origin origin);
// Set length: the framework's file exception passes on unchanged.
void SetCurrentFileLength(FFile& file, int64_t length);

// Makes FFile::sCurrent point at a file for one scope.
class TCurrentFile {
 public:
  explicit TCurrentFile(FFile& file) : fPrevious(FFile::sCurrent) { FFile::sCurrent = &file; }
  ~TCurrentFile() { FFile::sCurrent = fPrevious; }
  TCurrentFile(const TCurrentFile&) = delete;
  TCurrentFile& operator=(const TCurrentFile&) = delete;

 private:
  FFile* fPrevious;
};

// Dialogs: true with the chosen path on OK, false on Cancel.
bool RunSaveFileDialog(const std::string& filter, std::string& path, void* parentWindow);
bool RunOpenFileDialog(const std::string& filter, std::string& path, void* parentWindow);
// The three characters after the filter's first "|*." ("tsw" for workspaces).
std::string DefaultExtensionOfFilter(const std::string& filter);

// Per-user folders, each with its trailing separator and created on every call
// (a failure to create is ignored: the open that follows reports it).
std::string GetUserDataFolder();
std::string GetPreferencesFileName();
std::string GetWorkspaceFolder();
std::string GetDefaultWorkspaceName();
// The platform's folder separator.
char FolderSeparator();
