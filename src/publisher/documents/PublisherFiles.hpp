#pragma once
// Where the publisher's files lie on the device and how their paths and addresses are formed; shared by
// the start-up loader and the consent and privacy screens.
//
// The files ship in the shipped-asset folder (<assets>/StreamingAssets, read-only: the game never
// writes there). Every file name but the desktop's loading text starts with the game id, the stored
// text "GameId" (empty when absent), followed directly by the file's own name. The game id is stored
// text, so the joined name must pass platform::files::isSafeFileName; a name that does not is refused
// with one error line and the file counts as missing. Encrypted files are decrypted with the cipher
// passphrase (a secret, never logged). Main thread only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.hpp"

namespace platform {
class World;
}

namespace publisher {

class QuorvaneAds;

namespace files {

// <assets>/StreamingAssets, unless a folder was set (tests).
std::filesystem::path shippedAssetFolder();
void setShippedAssetFolder(std::optional<std::filesystem::path> folder);

// Whether the Android branches run (QuorvaneAds::shared().android, set by the program from --platform).
bool onAndroid();

// The "GameId" in the world's settings store.
std::string gameId(platform::World& world);

// The shipped-asset path of a publisher file: folder / (game id + name), or folder / name when
// withGameId is false. nullopt after one error line when the joined name is not a safe file name.
std::optional<std::filesystem::path> shippedFile(platform::World& world, std::string_view name,
                                                 bool withGameId = true);

// The web-request address of a local file: "file://" followed by its absolute path.
std::string fileAddress(const std::filesystem::path& file);

// The cipher passphrase: the SDK state's hook (the start-up loader points it at the app settings) or,
// unset, the app settings' Cipher_Passwords.
std::string cipherPassphrase(const QuorvaneAds& ads);
// Decrypts a publisher file's text with that passphrase. The error says why, never the passphrase.
platform::Result<std::string> decrypt(std::string_view cipherText, const QuorvaneAds& ads);

// The lines of a decrypted text file: split at every line feed (the only separator); empty pieces stay,
// so "a\nb\n" gives "a", "b", "".
std::vector<std::string> splitAtLineFeeds(const std::string& text);

}  // namespace files
}  // namespace publisher
