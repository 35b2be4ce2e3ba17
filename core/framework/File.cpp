/*
 * Opens files through one common step and moves bytes through whichever file is current. The
 * constructors build a path, from a folder and name or through a dialog, and hand it to OpenPath
 * with their access flags. Reading, writing and seeking dereference FFile::sCurrent unchecked, so
 * it must be set before they are called. Failures in OpenPath, Close, writing and seeking become
 * XFileError.
 */
#include "core/framework/File.h"

#include "core/framework/Messages.h"

FFile* FFile::sCurrent = nullptr;

namespace {
constexpr uint32_t kReadWrite =
    FSystemFile::typeBinary | FSystemFile::modeReadWrite | FSystemFile::modeNoTruncate;
constexpr uint32_t kRead = FSystemFile::typeBinary | FSystemFile::modeRead;
}  // namespace

void FFile::OpenPath(const std::string& path, uint32_t flags) {
  fFile = std::make_unique<FSystemFile>();
  FFileException cause{0};
  if (!fFile->Open(path, flags, &cause)) {
    fFile.reset();
    throw XFileError(cause.osError);
  }
  fPath = path;
}

FFile::FFile(const std::string& folder, const std::string& name, bool create) {
  OpenPath(folder + name, create ? kReadWrite | FSystemFile::modeCreate : kReadWrite);
}

FFile::FFile(const std::string& folder, const std::string& name) {
  OpenPath(folder + name, kRead);
}

FFile::FFile(SaveDialogForm, const std::string& name, const std::string& folder,
             const std::string& filter, void* parentWindow) {
  // The path goes in as the proposal and comes back as the choice; Cancel throws before OpenPath,
  // so nothing is opened or created.
  std::string path = folder + name;
  if (!RunSaveFileDialog(filter, path, parentWindow)) throw XCancel();
  OpenPath(path, kReadWrite | FSystemFile::modeCreate);
}

FFile::FFile(OpenDialogForm, const std::string& folder, const std::string& filter,
             void* parentWindow) {
  std::string path = folder + "*.*";
  if (!RunOpenFileDialog(filter, path, parentWindow)) throw XCancel();
  OpenPath(path, kRead);
}

FFile::~FFile() {
  // Cleared before anything else, so sCurrent does not keep pointing at a destroyed object.
  if (sCurrent == this) sCurrent = nullptr;
  if (!fFile) return;
  try {
    fFile->Close();
  } catch (...) {
    // Nothing may leave a destructor; callers that must know close explicitly.
  }
}

void FFile::Close() {
  if (!fFile || !fFile->IsOpen()) return;
  try {
    fFile->Close();
  } catch (const FFileException& e) {
    throw XFileError(e.osError);
  }
}

uint32_t ReadCurrentFile(void* buffer, uint32_t count) {
  try {
    return FFile::sCurrent->System().Read(buffer, count);
  } catch (const FFileException&) {
    return 1;
  }
}

uint32_t WriteCurrentFile(const void* buffer, uint32_t count) {
  FSystemFile& f = FFile::sCurrent->System();
  try {
    // The shortfall is taken from how far the position moved: with count 100 and a move from 40 to
    // 130, the result is 10.
    int64_t before = f.GetPosition();
    f.Write(buffer, count);
    int64_t after = f.GetPosition();
    return uint32_t(int64_t(count) - (after - before));
  } catch (const FFileException& e) {
    throw XFileError(e.osError);
  }
}

int64_t SeekCurrentFile(int32_t position, FSystemFile::Origin origin) {
  try {
    return FFile::sCurrent->System().Seek(int64_t(position), origin);
  } catch (const FFileException& e) {
    throw XFileError(e.osError);
  }
}

void SetCurrentFileLength(FFile& file, int64_t length) { file.System().SetLength(length); }

std::string DefaultExtensionOfFilter(const std::string& filter) {
  // In "W|*.tsw|" the match is at 1, so the three characters from 4 on, "tsw", are returned;
  // without a match the result is empty.
  std::string::size_type at = filter.find("|*.");
  if (at == std::string::npos) return std::string();
  return filter.substr(at + 3, 3);
}

std::string GetPreferencesFileName() { return LoadResString(1039, 0); }
std::string GetDefaultWorkspaceName() { return LoadResString(1020, 0); }
