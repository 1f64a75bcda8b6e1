/*
 * Checks the encoder against fixed pairs, then round trips of binary data, then inputs the decoder
 * must refuse. Decoding gives an optional: std::nullopt stands for malformed text, while empty
 * text is valid and decodes to no bytes.
 */
#include "platform/crypto/Base64.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using platform::crypto::base64Decode;
using platform::crypto::base64Encode;

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(Base64, Rfc4648Vectors) {
  const struct {
    std::string_view plain, encoded;
  } vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(base64Encode(bytesOf(v.plain)), v.encoded);
    EXPECT_EQ(base64Decode(v.encoded), bytesOf(v.plain)) << v.encoded;
  }
}

TEST(Base64, EveryByteValueAndLengthRoundTrips) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(base64Decode(base64Encode(all)), all);
  // The bits 11111011 11111111 split into 62, 63 and 60 once two zero bits are added, which gives
  // '+', '/' and '8' and so covers both symbols of the alphabet.
  EXPECT_EQ(base64Encode(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8=");

  // Larger than one internal chunk, with lengths on both sides of a group boundary.
  std::mt19937 rng(7);
  for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{49151},
                                 std::size_t{49152}, std::size_t{49153}, std::size_t{200001}}) {
    std::vector<std::uint8_t> data(size);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    const std::string text = base64Encode(data);
    EXPECT_EQ(text.size(), (size + 2) / 3 * 4);
    // 49153 leaves remainder 1 and needs two '='; 49151 leaves 2 and needs one; 49152 needs none.
    const std::size_t padding = (3 - size % 3) % 3;
    EXPECT_EQ(text.find('='), padding == 0 ? std::string::npos : text.size() - padding) << size;
    EXPECT_EQ(base64Decode(text), data) << size;
  }
}

TEST(Base64, MalformedInputIsRejected) {
  // In "Zh==" the second character is 33, binary 100001, and its low four bits fall outside the
  // one decoded byte. Accepting them would let several texts decode to the same bytes.
  const std::string_view malformed[] = {
      "Z",    "Zg",     "Zg=",   "Zm9vY",  // length not a multiple of 4
      "Zm9*", "Zm9v\n", " Zm9v", "Zm9v ",  // characters outside the alphabet
      "Zm 9", "Pz8_",   "Pz8-",  std::string_view("Zm\0v", 4),
      "Z===", "====",   "Zm=v",  "Zg==Zg==",  // padding in the wrong place
      "=Zm9", "Zg=A",   "Zh==",  "Zm9=",      // non-zero padding bits
  };
  for (const std::string_view text : malformed)
    EXPECT_EQ(base64Decode(text), std::nullopt) << '"' << text << '"';
}

}  // namespace
