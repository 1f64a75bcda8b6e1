#include "platform/crypto/StringCipher.hpp"

#include <vector>

#include "platform/crypto/Base64.hpp"
#include "platform/crypto/Pbkdf2.hpp"
#include "platform/crypto/PortableCrypto.hpp"
#include "platform/crypto/Rijndael.hpp"

namespace platform::crypto {
namespace {

bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The Base64 text without its white space: the publisher's tools wrap lines (at 76 columns, with CR LF
// or LF) and files end in a line break, and the platform's decoder skips white space wherever it is.
std::string withoutWhitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    if (!isAsciiSpace(c)) out.push_back(c);
  return out;
}

// The derived key lives only as long as the cipher needs it.
struct Key {
  std::vector<std::uint8_t> bytes;
  ~Key() { portable::cleanse(bytes); }
};

}  // namespace

Result<std::string> decryptText(std::string_view cipherText, std::string_view passphrase) {
  const auto bytes = base64Decode(withoutWhitespace(cipherText));
  if (!bytes) return Error{"encrypted text is not Base64"};
  constexpr std::size_t header = kCipherSaltBytes + kCipherIvBytes;
  if (bytes->size() < header + kCipherBlockBytes) return Error{"encrypted text is too short"};
  if ((bytes->size() - header) % kCipherBlockBytes != 0)
    return Error{"encrypted text is not a whole number of cipher blocks"};

  const std::span<const std::uint8_t> all(*bytes);
  Key key{pbkdf2HmacSha1(passphrase, all.first(kCipherSaltBytes), kCipherIterations, kCipherKeyBytes)};
  const auto cipher = Rijndael::create(kCipherBlockBytes, key.bytes);
  const auto plain =
      cbcDecryptPkcs7(*cipher, all.subspan(kCipherSaltBytes, kCipherIvBytes), all.subspan(header));
  if (!plain) return Error{"encrypted text does not decrypt (wrong passphrase or damaged data)"};
  return std::string(plain->begin(), plain->end());
}

}  // namespace platform::crypto
