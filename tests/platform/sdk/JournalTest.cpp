/*
 * Checks appendJournalLine against real files: the bytes and mode it leaves, and whether a call
 * writes, skips for want of a folder, or fails. The data folder is shared state that TempDataDir
 * sets when built and clears when destroyed, so each test that writes keeps one alive for its
 * whole body.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <string>

#include "platform/sdk/Journal.hpp"
#include "platform/sdk/JournalFixture.hpp"

using namespace platform::sdk;

TEST(Journal, AppendsWholeLinesToAPrivateFileOfTheDataFolder) {
  sdktest::TempDataDir data;
  ASSERT_TRUE(appendJournalLine("test.jsonl", R"({"a":1})").ok());
  ASSERT_TRUE(appendJournalLine("test.jsonl", R"({"a":2})").ok());
  EXPECT_EQ(data.text("test.jsonl"), "{\"a\":1}\n{\"a\":2}\n");
  struct stat st {};
  ASSERT_EQ(::stat((data.path() / "test.jsonl").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Journal, WithoutADataFolderNothingIsWrittenAndAnUnusableFolderIsAnError) {
  setDataDir({});
  auto none = appendJournalLine("test.jsonl", "{}");
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*none, Appended::NoDataDir);

  sdktest::TempDataDir data;
  const auto notAFolder = data.path() / "plain-file";
  std::ofstream(notAFolder) << "x";
  setDataDir(notAFolder);
  auto refused = appendJournalLine("test.jsonl", "{}");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("plain-file"), std::string::npos) << refused.error();
}

TEST(Journal, ALineThatDoesNotFitIsTakenBackOffTheFile) {
  sdktest::TempDataDir data;
  ASSERT_TRUE(appendJournalLine("test.jsonl", R"({"first":true})").ok());
  const auto before = data.text("test.jsonl");

  // Only a few more bytes may be written: the next line is cut short by the system.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // At the size limit the default action of SIGXFSZ ends the process; with the signal ignored, the
  // write comes back short or fails instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = saved;
  // The first line takes 15 bytes with its newline, so the limit is 20 and five more bytes fit.
  // Only the soft limit drops, which lets it be raised again without privileges.
  tight.rlim_cur = before.size() + 5;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  auto cut = appendJournalLine("test.jsonl", R"({"second":"a line far longer than five bytes"})");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(cut.ok());
  EXPECT_EQ(data.text("test.jsonl"), before) << "half a line stayed in the file";
}

TEST(Journal, TimesAreRoundedToMilliseconds) {
  EXPECT_DOUBLE_EQ(journalSeconds(4.7000000000000028), 4.7);
  EXPECT_DOUBLE_EQ(journalSeconds(12.3454), 12.345);
  EXPECT_DOUBLE_EQ(journalSeconds(0.0), 0.0);
}
