#pragma once
// Encrypts a publisher file (ad-configuration document, loading text, user content) into the format
// the game decrypts (platform/crypto/StringCipher.hpp), with a fresh random salt and IV, and checks the
// result decrypts back to the same text before anything is written.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/Result.hpp"

namespace publisher_pack {

// The encrypted text of `plain`. Errors: the passphrase is empty, the random source failed, or the
// round-trip check failed.
platform::Result<std::string> pack(std::string_view plain, std::string_view passphrase);

// Reads `input` whole, packs it and writes `output` whole or not at all. Error texts name the files,
// never the passphrase.
platform::Result<void> packFile(const std::filesystem::path& input, const std::filesystem::path& output,
                                std::string_view passphrase);

}  // namespace publisher_pack
