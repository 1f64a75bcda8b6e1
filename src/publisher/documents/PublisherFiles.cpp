#include "publisher/documents/PublisherFiles.hpp"

#include "game/AGameUtils.hpp"
#include "game/StoredKeys.hpp"
#include "platform/core/Log.hpp"
#include "platform/crypto/StringCipher.hpp"
#include "platform/files/Files.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

namespace publisher::files {
namespace {

std::optional<std::filesystem::path>& folderOverride() {
  static std::optional<std::filesystem::path> folder;
  return folder;
}

}  // namespace

std::filesystem::path shippedAssetFolder() {
  if (folderOverride()) return *folderOverride();
  return platform::Resources::assetsRoot() / "StreamingAssets";
}

void setShippedAssetFolder(std::optional<std::filesystem::path> folder) {
  folderOverride() = std::move(folder);
}

bool onAndroid() {
  return QuorvaneAds::shared().android;
}

std::string gameId(platform::World& world) {
  return game::read(world, game::kGameId);
}

std::optional<std::filesystem::path> shippedFile(platform::World& world, std::string_view name,
                                                 bool withGameId) {
  const std::string joined = (withGameId ? gameId(world) : std::string()) + std::string(name);
  // The game id comes from the settings store: it may not lead the path out of the folder.
  if (!platform::files::isSafeFileName(joined)) {
    platform::log::error("Publisher file name refused (not a plain file name): " + joined);
    return std::nullopt;
  }
  return shippedAssetFolder() / joined;
}

std::string fileAddress(const std::filesystem::path& file) {
  return "file://" + std::filesystem::absolute(file).generic_string();
}

std::string cipherPassphrase(const QuorvaneAds& ads) {
  if (ads.cipherPassphrase) return ads.cipherPassphrase();
  return game::AGameUtils::shared().Cipher_Passwords;
}

platform::Result<std::string> decrypt(std::string_view cipherText, const QuorvaneAds& ads) {
  const std::string key = cipherPassphrase(ads);
  if (key.empty()) return platform::Error{"the cipher passphrase is not configured"};
  return platform::crypto::decryptText(cipherText, key);
}

std::vector<std::string> splitAtLineFeeds(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find('\n', from);
    if (at == std::string::npos) {
      lines.push_back(text.substr(from));
      return lines;
    }
    lines.push_back(text.substr(from, at - from));
    from = at + 1;
  }
}

}  // namespace publisher::files
