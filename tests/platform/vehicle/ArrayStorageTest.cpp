/*
 * Checks how float arrays and colours are kept as text in a settings store: one kind byte, 0 for
 * floats, then four little-endian bytes per float, the whole in Base64. A colour is simply an
 * array of four floats, so both pairs of store and read calls share the format and its error
 * handling. Reads do not fail outwardly: an absent key gives an empty result silently, and damaged
 * text gives the same result with one log line.
 */
#include "platform/vehicle/ArrayStorage.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.hpp"
#include "platform/crypto/Base64.hpp"
#include "platform/prefs/Prefs.hpp"

namespace fs = std::filesystem;
using namespace platform::vehicle;

namespace {

// Each test works on a fresh settings file behind a store of its own.
class ArrayStorageTest : public ::testing::Test {
 protected:
  // mkdtemp writes the final folder name into pattern, so dir_ can be taken from it only
  // afterwards.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pg-arrays-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(store_.open(dir_ / "settings.db"));
  }
  void TearDown() override {
    // Closed first, so the settings file is no longer open when its folder is removed.
    store_.close();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  platform::Prefs store_;
};

TEST_F(ArrayStorageTest, ColourIsStoredAs24CharactersOfBase64) {
  // 00 | 00 00 80 3F | 00 00 00 00 | 00 00 00 00 | 00 00 80 3F: kind 0, then 1.0f, 0, 0, 1.0f
  // little-endian. In groups of three bytes: 000000 803F00 000000 000000 000000 803F -> "AAAA" "gD8A"
  // "AAAA" "AAAA" "AAAA" "gD8=".
  ASSERT_TRUE(storeColor(store_, "cpp", {1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(store_.getString("cpp"), "AAAAgD8AAAAAAAAAAAAAgD8=");

  const glm::vec4 colours[] = {{0.5f, 0.25f, 1.0f, 1.0f},
                               {0.1f, 0.2f, 0.3f, 0.4f},
                               {-0.0f, 1e-38f, std::numeric_limits<float>::max(), 0.0f}};
  for (const glm::vec4& c : colours) {
    ASSERT_TRUE(storeColor(store_, "cpp", c));
    const std::string text = store_.getString("cpp");
    EXPECT_EQ(text.size(), 24u);
    // 17 bytes are five groups of three and two bytes over: 20 characters, then three more and a
    // single '=' at index 23.
    EXPECT_EQ(text.find('='), 23u);
    EXPECT_EQ(readColor(store_, "cpp"), c);
  }
  EXPECT_EQ(encodeFloatArray(std::vector<float>{0.5f, 0.25f, 1.0f, 1.0f}), "AAAAAD8AAIA+AACAPwAAgD8=");
}

// The second argument names the machine's byte order, which lets both cases run on one machine.
// Little-endian input passes through unchanged and big-endian input is reversed; reversing twice
// restores it, so one function serves writing and reading.
TEST(FloatByteOrder, StoredBytesAreLittleEndianOnEitherMachine) {
  // 1.0f is 0x3F800000: in memory 00 00 80 3F on a little-endian machine, 3F 80 00 00 on a big-endian one.
  const std::array<std::uint8_t, 4> little{0x00, 0x00, 0x80, 0x3F};
  const std::array<std::uint8_t, 4> big{0x3F, 0x80, 0x00, 0x00};
  EXPECT_EQ(swapToLittleEndian(little, std::endian::little), little);
  EXPECT_EQ(swapToLittleEndian(big, std::endian::big), little);
  // Reading is the same step taken back.
  EXPECT_EQ(swapToLittleEndian(little, std::endian::big), big);
  EXPECT_EQ(swapToLittleEndian(swapToLittleEndian(big, std::endian::big), std::endian::big), big);
}

// The empty array is stored too, as the kind byte alone. Each round overwrites the same key, so
// the last check sees the seven floats: 29 bytes fill ten groups of four characters.
TEST_F(ArrayStorageTest, FloatArraysOfAnyLengthRoundTrip) {
  for (const std::vector<float>& values :
       {std::vector<float>{}, std::vector<float>{2.5f}, std::vector<float>{1, 2, 3, 4, 5, 6, 7}}) {
    ASSERT_TRUE(storeFloatArray(store_, "arr", values));
    EXPECT_EQ(readFloatArray(store_, "arr"), values);
  }
  EXPECT_EQ(store_.getString("arr").size(), 40u);  // 1 + 7 * 4 = 29 bytes
}

// A key that was never written is a normal state. Empty text stored under a key is different and
// is logged as unreadable.
TEST_F(ArrayStorageTest, AbsentKeyReadsAsEmptyWithoutALogLine) {
  platform::log::Capture cap;
  EXPECT_TRUE(readFloatArray(store_, "cpp").empty());
  EXPECT_EQ(readColor(store_, "cpp"), glm::vec4(0.0f));
  EXPECT_EQ(cap.entries().size(), 0u);
}

// Three floats are still a valid array, so reading them as a colour falls back to zeros without an
// error. With five, the fifth is ignored.
TEST_F(ArrayStorageTest, ShortArraysReadAsTransparentBlackAndLongOnesUseTheFirstFour) {
  platform::log::Capture cap;
  const struct {
    std::vector<float> stored;
    glm::vec4 colour;
  } cases[] = {
      {{}, glm::vec4(0.0f)},
      {{1, 2, 3}, glm::vec4(0.0f)},
      {{1, 2, 3, 4, 5}, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(storeFloatArray(store_, "cpp", c.stored));
    EXPECT_EQ(readColor(store_, "cpp"), c.colour);
  }
  EXPECT_EQ(cap.countErrors(), 0);
}

// The text is put in the store directly, past the encoder. Lengths are judged after decoding: 24
// characters without padding are 18 bytes, and 18 - 1 is no multiple of 4. The kind cases have a
// valid length, 17 and 5 bytes, so only the first byte is at fault.
TEST_F(ArrayStorageTest, UnreadableTextIsRejectedWithOneLogLine) {
  const auto encoded = [](std::vector<std::uint8_t> block) { return platform::crypto::base64Encode(block); };
  const struct {
    const char* what;
    std::string text;
    std::string_view reason;
  } cases[] = {
      {"not Base64", "not base64!", "not Base64"},
      {"bad Base64 length", "AAAAgD8AAAAAAAAAAAAAgD8", "not Base64"},
      {"empty text", "", "length 0 is not 1 + 4n bytes"},
      {"one byte too many", "AAAAgD8AAAAAAAAAAAAAgD8A", "length 18 is not 1 + 4n bytes"},
      {"a float cut short", encoded({0, 0, 0, 0x80}), "length 4 is not 1 + 4n bytes"},
      {"kind 1", "AQAAgD8AAAAAAAAAAAAAgD8=", "kind 1 is not a float array"},
      {"kind 255", encoded({0xFF, 0, 0, 0, 0}), "kind 255 is not a float array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(store_.setString("cpp", c.text));
    platform::log::Capture cap;
    EXPECT_TRUE(readFloatArray(store_, "cpp").empty());
    EXPECT_EQ(
        cap.count("ArrayStorage: the array stored under \"cpp\" is unreadable: " + std::string(c.reason)), 1);
    EXPECT_EQ(cap.entries().size(), 1u);

    // Cleared so that the colour read is counted alone; it decodes the text again and logs its own
    // line.
    cap.clear();
    EXPECT_EQ(readColor(store_, "cpp"), glm::vec4(0.0f));
    EXPECT_EQ(cap.countErrors(), 1);
  }
}

}  // namespace
