/*
 * Encrypts text and proves it can be read back before handing it on. packFile() passes the whole
 * input through pack() and returns at the first error, so a failed read or encryption never
 * touches the output.
 */
#include "Pack.hpp"

#include <array>

#include "PackCipher.hpp"
#include "platform/crypto/StringCipher.hpp"
#include "platform/files/Files.hpp"

namespace publisher_pack {

platform::Result<std::string> pack(std::string_view plain, std::string_view passphrase) {
  if (passphrase.empty()) return platform::Error{"the cipher passphrase is not configured"};
  std::array<std::uint8_t, platform::crypto::kCipherSaltBytes> salt{};
  std::array<std::uint8_t, platform::crypto::kCipherIvBytes> iv{};
  // Going on after a failure could encrypt with the zeros the arrays start with.
  if (!randomSaltAndIv(salt, iv)) return platform::Error{"the random source failed"};
  std::string text = encryptText(plain, passphrase, salt, iv);
  // Decrypting takes only the text and the passphrase, so this also proves that the salt and IV
  // were stored readably.
  const auto back = platform::crypto::decryptText(text, passphrase);
  if (!back || *back != plain) return platform::Error{"the encrypted text did not decrypt back to the input"};
  return text;
}

platform::Result<void> packFile(const std::filesystem::path& input, const std::filesystem::path& output,
                                std::string_view passphrase) {
  const auto plain = platform::files::readWholeFile(input);
  if (!plain) return platform::Error{"cannot read " + input.string()};
  auto text = pack(*plain, passphrase);
  if (!text) return platform::Error{text.error()};
  if (!platform::files::writeWholeFileAtomic(output, *text))
    return platform::Error{"cannot write " + output.string()};
  return {};
}

}  // namespace publisher_pack
