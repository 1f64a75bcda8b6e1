// Encrypted publisher files: any text decrypts or is refused with a reason, and any plain text comes
// back unchanged through the encrypting direction.
#include <array>
#include <cstdlib>
#include <string_view>

#include "PackCipher.hpp"
#include "platform/crypto/StringCipher.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::string_view kPassphrase = "FuzzPassphrase16";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto plain = platform::crypto::decryptText(text, kPassphrase); !plain && plain.error().empty())
    std::abort();

  std::array<std::uint8_t, 32> salt{}, iv{};
  for (std::size_t i = 0; i < size && i < 64; ++i) (i < 32 ? salt[i] : iv[i - 32]) = data[i];
  const auto back =
      platform::crypto::decryptText(publisher_pack::encryptText(text, kPassphrase, salt, iv), kPassphrase);
  if (!back || *back != text) std::abort();
  return 0;
}
