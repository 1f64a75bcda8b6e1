/*
 * Tests the file helpers against a real temporary folder, created before and deleted after each
 * fixture test. Writes are judged by what is left on disk: the content read back and the list of
 * names in the folder, which reveals a stray temporary file. Failures are also judged by the
 * number of errors logged. File names and the data folder need no disk, so their tests are plain
 * ones.
 */
#include "platform/files/Files.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ScopedEnv.hpp"
#include "platform/core/Log.hpp"

namespace fs = std::filesystem;
using platform::files::defaultDataDir;
using platform::files::ensureDir;
using platform::files::isSafeFileName;
using platform::files::readWholeFile;
using platform::files::writeWholeFileAtomic;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the string must be writable and holds the
    // real path only after the call.
    std::string pattern = (fs::temp_directory_path() / "pg-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> namesInDir() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting makes the list comparable.
    std::ranges::sort(names);
    return names;
  }

  fs::path dir_;
};

TEST_F(FilesTest, WriteReplacesWholeContentAndLeavesNoTemporaryFile) {
  const fs::path file = dir_ / "data.bin";
  // The explicit length of 16 keeps the bytes after the NUL: 5, the NUL itself, and 10 more.
  const std::string first("first\0with a NUL", 16);
  ASSERT_TRUE(writeWholeFileAtomic(file, first));
  EXPECT_EQ(readWholeFile(file), first);

  ASSERT_TRUE(writeWholeFileAtomic(file, "second"));
  EXPECT_EQ(readWholeFile(file), "second");
  ASSERT_TRUE(writeWholeFileAtomic(file, ""));
  EXPECT_EQ(readWholeFile(file), "");
  EXPECT_EQ(namesInDir(), std::vector<std::string>{"data.bin"});
}

TEST_F(FilesTest, ReadGivesNothingForAbsentFileOrFolder) {
  EXPECT_EQ(readWholeFile(dir_ / "absent"), std::nullopt);
  EXPECT_EQ(readWholeFile(dir_), std::nullopt);
}

TEST_F(FilesTest, FailedWriteLogsOnceAndLeavesTargetAndFolderAsTheyWere) {
  platform::log::Capture cap;
  // The parent folder is missing and must not be created by the write.
  EXPECT_FALSE(writeWholeFileAtomic(dir_ / "missing-folder" / "data.bin", "x"));
  EXPECT_EQ(cap.countErrors(), 1);
  EXPECT_TRUE(namesInDir().empty());

  // The rename fails after the temporary file was written: it must be removed again.
  const fs::path occupied = dir_ / "occupied";
  fs::create_directory(occupied);
  ASSERT_TRUE(writeWholeFileAtomic(occupied / "inside", "kept"));
  // Clearing drops the first failure's error, so the next count covers the rename alone.
  cap.clear();
  EXPECT_FALSE(writeWholeFileAtomic(occupied, "new"));
  EXPECT_EQ(cap.countErrors(), 1);
  EXPECT_TRUE(cap.contains("rename"));
  EXPECT_EQ(namesInDir(), std::vector<std::string>{"occupied"});
  EXPECT_EQ(readWholeFile(occupied / "inside"), "kept");
}

TEST(FileNames, AllowListAcceptsOnlyPlainNames) {
  // Only the exact names "." and ".." are special, so three dots pass. The percent sign is refused
  // as a character, without any decoding, and the last entry has an explicit length so that its
  // NUL reaches the check.
  const struct {
    std::string_view name;
    bool safe;
  } cases[] = {
      {"icon.png", true},
      {"Level_12.json", true},
      {"a-b_c.D9", true},
      {"...", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../x", false},
      {"a/b", false},
      {"/etc", false},
      {"a\\b", false},
      {"name with space", false},
      {"caf\xC3\xA9", false},
      {"x\ny", false},
      {"%2e%2e", false},
      {std::string_view("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSafeFileName(c.name), c.safe) << '"' << c.name << '"';
}

TEST(DataDir, FollowsXdgDataHomeElseHome) {
  ScopedEnv home("HOME", "/home/player");
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(defaultDataDir(), fs::path("/data/xdg/parking-game"));
  }
  // The cast gives the braced list one element type; a bare nullptr beside string literals would
  // not compile here. A relative path is ignored just like an empty one.
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(defaultDataDir(), fs::path("/home/player/.local/share/parking-game"));
  }
}

TEST_F(FilesTest, EnsureDirCreatesNestedFoldersAndRefusesAFile) {
  EXPECT_TRUE(ensureDir(dir_ / "a" / "b" / "c"));
  EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b" / "c"));
  // A folder that already exists counts as success.
  EXPECT_TRUE(ensureDir(dir_ / "a"));

  ASSERT_TRUE(writeWholeFileAtomic(dir_ / "file", "x"));
  platform::log::Capture cap;
  EXPECT_FALSE(ensureDir(dir_ / "file"));
  EXPECT_FALSE(ensureDir(dir_ / "file" / "below"));
  // One error for each refusal: the path is a file, and a parent of the path is a file.
  EXPECT_EQ(cap.countErrors(), 2);
}

}  // namespace
