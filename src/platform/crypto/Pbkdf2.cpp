#include "platform/crypto/Pbkdf2.hpp"

#include <openssl/evp.h>

#include <cassert>
#include <climits>
#include <stdexcept>

namespace platform::crypto {

std::vector<std::uint8_t> pbkdf2HmacSha1(std::string_view passphrase, std::span<const std::uint8_t> salt,
                                         int iterations, std::size_t length) {
  assert(iterations >= 1 && length >= 1);
  assert(passphrase.size() <= INT_MAX && salt.size() <= INT_MAX && length <= INT_MAX);
  std::vector<std::uint8_t> key(length);
  const int ok =
      PKCS5_PBKDF2_HMAC_SHA1(passphrase.data(), static_cast<int>(passphrase.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, static_cast<int>(length), key.data());
  // OpenSSL fails here only when it cannot allocate; that is not bad data, so it is not a Result.
  if (ok != 1) throw std::runtime_error("PBKDF2 failed inside OpenSSL");
  return key;
}

}  // namespace platform::crypto
