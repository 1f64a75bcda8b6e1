#include "platform/crypto/Base64.hpp"

#include <openssl/evp.h>

#include <algorithm>

#include "platform/crypto/PortableCrypto.hpp"

namespace platform::crypto {
namespace {

// Whole groups per OpenSSL call, so lengths stay far below int's range.
constexpr std::size_t kBytesPerChunk = 3 * 16 * 1024;
constexpr std::size_t kCharsPerChunk = 4 * 16 * 1024;

// OpenSSL's decoder is lenient (it skips surrounding whitespace and reads '=' anywhere as zero bits),
// so the strict form is checked here first.
bool isCanonical(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  const std::string_view body = text.substr(0, text.size() - padding);
  if (!std::ranges::all_of(body, [](char c) { return portable::base64Sextet(c) >= 0; })) return false;
  // The bits of the last character that fall into the padding must be zero.
  if (padding == 2) return (portable::base64Sextet(body.back()) & 0x0F) == 0;
  if (padding == 1) return (portable::base64Sextet(body.back()) & 0x03) == 0;
  return true;
}

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::vector<unsigned char> out(kCharsPerChunk + 1);  // EVP_EncodeBlock writes a terminating NUL
  for (std::size_t at = 0; at < bytes.size(); at += kBytesPerChunk) {
    const std::size_t n = std::min(kBytesPerChunk, bytes.size() - at);
    const int written = EVP_EncodeBlock(out.data(), bytes.data() + at, static_cast<int>(n));
    text.append(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(written));
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
  if (!isCanonical(text)) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::vector<unsigned char> out(kCharsPerChunk / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += kCharsPerChunk) {
    const std::string_view chunk = text.substr(at, kCharsPerChunk);
    const int decoded = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(chunk.data()),
                                        static_cast<int>(chunk.size()));
    if (decoded < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes; only the last chunk can carry padding.
    const auto padding = static_cast<std::size_t>(std::ranges::count(chunk.substr(chunk.size() - 2), '='));
    bytes.insert(bytes.end(), out.begin(),
                 out.begin() + (static_cast<std::ptrdiff_t>(decoded) - static_cast<std::ptrdiff_t>(padding)));
  }
  return bytes;
}

}  // namespace platform::crypto
