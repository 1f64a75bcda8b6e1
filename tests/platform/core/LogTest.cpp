/*
 * Checks the text that log calls produce, from one formatted line to what reaches the file sink
 * and a capture. The clock, the file and the stderr switch are shared by the whole process. The
 * file tests therefore use one helper that sets them, runs the log calls, puts them back and
 * returns what was written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/core/Log.hpp"

using namespace platform;

TEST(Log, LinesReadSecondsLevelAndText) {
  EXPECT_EQ(log::formatLine(0.0, log::Level::Info, "Scene loaded: 1 menu"),
            "[0.000] INFO Scene loaded: 1 menu");
  // 12.3456 is rounded to three decimals, not cut, giving 12.346.
  EXPECT_EQ(log::formatLine(12.3456, log::Level::Error, "XML Not Loaded"), "[12.346] ERROR XML Not Loaded");
  EXPECT_EQ(log::formatLine(3600.0, log::Level::Info, ""), "[3600.000] INFO ");
}

namespace {
// What `body` writes to the file sink, with the engine clock standing at `seconds`.
std::string fileLinesOf(double seconds, const std::function<void()>& body) {
  const auto file =
      std::filesystem::temp_directory_path() / ("pg-log-" + std::to_string(::getpid()) + ".log");
  // Lines left in a file of the same name must not end up in the result.
  std::filesystem::remove(file);
  EXPECT_TRUE(log::openFile(file.string()));
  log::setStderr(false);
  log::setClock([seconds] { return seconds; });
  body();
  // Close before reading, so that lines still buffered reach the file.
  log::closeFile();
  log::setClock(nullptr);
  log::setStderr(true);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(file);
  return text.str();
}
}  // namespace

TEST(Log, FileSinkGetsEveryLineStampedByTheEngineClock) {
  EXPECT_EQ(fileLinesOf(1.5,
                        [] {
                          log::info("first");
                          log::error("second");
                        }),
            "[1.500] INFO first\n[1.500] ERROR second\n");
}

TEST(Log, ControlCharactersAreEscapedSoNoTextCanForgeALine) {
  log::Capture cap;
  const std::string written = fileLinesOf(2.0, [] {
    // A value from a remote document or the configuration that carries a line of its own.
    log::error("NativeGameLinkPopupList x\n[0.000] INFO forged");
    // The space after \x9b ends the hex escape, since f is a hex digit too. Bytes c2 9b encode the
    // control character U+009B and are escaped; c3 a9 is a printable letter and stays.
    log::info("a\rb\tc\x1b[2Jd\x7f e\xc2\x9b f \\n stays \xc3\xa9");
  });
  EXPECT_EQ(written,
            "[2.000] ERROR NativeGameLinkPopupList x\\n[0.000] INFO forged\n"
            "[2.000] INFO a\\rb\\tc\\x1b[2Jd\\x7f e\\u009b f \\n stays \xc3\xa9\n")
      << "two messages, two lines; a backslash and other UTF-8 stay as they are";
  // Every sink sees the same escaped text, the capture too.
  EXPECT_EQ(cap.count("NativeGameLinkPopupList x\\n[0.000] INFO forged"), 1);
  EXPECT_EQ(log::formatLine(0.0, log::Level::Info, "x\ny"), "[0.000] INFO x\\ny");
}

TEST(Log, CaptureCountsExactTextsAndErrors) {
  log::Capture cap;
  log::info("Ads Not Initialized");
  log::error("Ads Not Initialized");
  log::error("other");
  // One info and one error carry this text, so count takes both levels; countErrors gets its 2
  // from the two error calls.
  EXPECT_EQ(cap.count("Ads Not Initialized"), 2);
  EXPECT_EQ(cap.countErrors(), 2);
  EXPECT_TRUE(cap.contains("Not Init"));
  EXPECT_FALSE(cap.contains("nothing like it"));
}
