// Where a run's results go: the document's name and the output folders made
// before the run.
#include "minihost/OutputPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Both kinds of slash end a folder part, even mixed in one path, so the name is what follows the
// last of either: mixed/folder\cup.jpg gives cup.jpg. A path with no slash is its own name.
TEST(OutputPaths, TheDocumentIsNamedByItsFileName) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"../../../samples/coffee.pam", "coffee.pam"},
               {"C:\\photos\\Beach at dusk.png", "Beach at dusk.png"},
               {"mixed/folder\\cup.jpg", "cup.jpg"},
               {"alone.pam", "alone.pam"}};
  for (const auto& c : cases) EXPECT_EQ(minihost::DocumentNameOf(c.path), c.name) << c.path;
}

TEST(OutputPaths, MissingFoldersAreMadeAndAFileInTheWayIsRefused) {
  const std::filesystem::path root = std::filesystem::path(testing::TempDir()) / "output-paths";
  // A tree left by a run that stopped early would let the first creation pass without making
  // anything.
  std::filesystem::remove_all(root);
  std::string error;
  const std::string shots = (root / "shots" / "deeper").string();
  EXPECT_TRUE(minihost::PrepareOutputFolder(shots, error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(shots));
  EXPECT_TRUE(minihost::PrepareOutputFolder(shots, error)) << "already there";
  const std::string mask = (root / "masks" / "cup.png").string();
  EXPECT_TRUE(minihost::PrepareFolderOf(mask, error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(root / "masks"));
  EXPECT_FALSE(std::filesystem::exists(mask)) << "only the folder";
  // Neither a file name without a folder nor an empty folder name is an error.
  EXPECT_TRUE(minihost::PrepareFolderOf("bare.png", error));
  EXPECT_TRUE(minihost::PrepareOutputFolder("", error));

  // The stream is a temporary, so the file is on disk and closed before the next statement needs
  // it in the way.
  std::ofstream((root / "taken").string()) << "a file";
  error.clear();
  const std::string blocked = (root / "taken" / "shots").string();
  EXPECT_FALSE(minihost::PrepareOutputFolder(blocked, error));
  EXPECT_EQ(error, "cannot create " + blocked);
  EXPECT_FALSE(minihost::PrepareFolderOf((root / "taken" / "mask.png").string(), error));
  // The message names the folder that could not be made, not the file meant to go into it.
  EXPECT_EQ(error, "cannot create " + (root / "taken").string());
  std::filesystem::remove_all(root);
}

}  // namespace
