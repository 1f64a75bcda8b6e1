// The publisher's encrypted text files (the loading text, the privacy text, the local document): any
// file content decrypts or is refused with a reason; any plain text, encrypted as the publisher's tool
// does, comes back unchanged and goes through what the game does with it: split into loading lines and
// read as the ad-configuration document.
// Input: byte 0 even = the rest is a file's content as shipped; odd = the rest is a plain text.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "PackCipher.hpp"
#include "platform/core/Log.hpp"
#include "platform/crypto/StringCipher.hpp"
#include "publisher/documents/PublisherFiles.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (platform::log::setStderr(false), true);
  (void)quiet;
  static constexpr std::string_view kPassphrase = "FuzzPassphrase16";
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  publisher::QuorvaneAds ads;
  ads.android = true;
  ads.cipherPassphrase = [] { return std::string(kPassphrase); };
  ads.installedAppQuery = [](const std::string&) { return false; };

  std::string content = rest;
  if (data[0] & 1) {
    std::array<std::uint8_t, 32> salt{}, iv{};
    for (std::size_t i = 0; i < rest.size() && i < 64; ++i)
      (i < 32 ? salt[i] : iv[i - 32]) = static_cast<std::uint8_t>(rest[i]);
    content = publisher_pack::encryptText(rest, kPassphrase, salt, iv);
  }
  auto plain = publisher::files::decrypt(content, ads);
  if (!plain) {
    if (data[0] & 1 || plain.error().empty()) std::abort();
    return 0;
  }
  if (data[0] & 1 && *plain != rest) std::abort();

  // The loading text: its lines joined again give the text back.
  const auto lines = publisher::files::splitAtLineFeeds(*plain);
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
  if (joined != *plain) std::abort();
  // The local document.
  (void)ads.temp_parsingxml(*plain);
  return 0;
}
