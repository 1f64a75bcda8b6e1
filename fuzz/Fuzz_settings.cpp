// Values read back from the settings store: every key the game keeps, holding any typed value (an int,
// a float of any bits, any text, a colour-shaped text, in any mix of types), reads back through the
// game's own readers without a fault, and the stored game id never leads a publisher file out of its
// folder.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "game/StoredKeys.hpp"
#include "platform/core/Log.hpp"
#include "platform/crypto/Base64.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/World.hpp"
#include "platform/vehicle/ArrayStorage.hpp"
#include "publisher/documents/PublisherFiles.hpp"

namespace {

constexpr game::IntKey kInts[] = {game::kCurrentLevel,
                                  game::kTokenBalance,
                                  game::kOnetime,
                                  game::kSkipCount,
                                  game::kDay,
                                  game::kConsent,
                                  game::kIsPicking,
                                  game::kCb,
                                  game::kSteerPosition,
                                  game::kControl,
                                  game::kAutoTopCamera,
                                  game::kConsentAd,
                                  game::kPrivacyAccepted,
                                  game::kCoins,
                                  game::kDiamonds,
                                  game::kGems};
constexpr std::string_view kTexts[] = {game::kCarColorSelected.name, game::kCpp.name, game::kGameId.name};

// Takes bytes off the front of the input; zeros once it is used up.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::uint32_t word() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return v;
  }
  std::string text(std::size_t n) {
    n = std::min(n, size);
    std::string s(reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
    return s;
  }
};

// Stores one value of a type the input picks under `key`.
void storeAny(platform::Prefs& store, Input& in, std::string_view key) {
  switch (in.byte() % 4) {
    case 0:
      store.setInt(key, static_cast<int>(in.word()));
      break;
    case 1:
      store.setFloat(key, std::bit_cast<float>(in.word()));
      break;
    case 2:
      store.setString(key, in.text(in.byte()));
      break;
    default: {
      // Base64 of any block, which reaches inside the colour decoder.
      const std::string block = in.text(in.byte() % 40);
      store.setString(key, platform::crypto::base64Encode(
                               {reinterpret_cast<const std::uint8_t*>(block.data()), block.size()}));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (platform::log::setStderr(false), true);
  (void)quiet;
  // The store the game reads, a fresh world's: in memory, since the fuzz target opens no file.
  platform::World world;
  platform::Prefs& store = world.service<platform::Prefs>();
  Input in{data, size};
  for (const auto& key : kInts) storeAny(store, in, key.name);
  for (const auto key : kTexts) storeAny(store, in, key);

  for (const auto& key : kInts) (void)game::read(world, key);
  (void)game::read(world, game::kCarColorSelected, game::read(world, game::kCb));
  (void)game::read(world, game::kCpp);
  (void)platform::vehicle::readFloatArray(store, game::kCpp.name);
  for (const auto& entry : store.entries()) (void)entry.valueText();

  // The game id prefixes every publisher file name: it may never name a file outside the folder.
  if (auto file = publisher::files::shippedFile(world, "UserDetails.xml"))
    if (file->parent_path() != publisher::files::shippedAssetFolder()) std::abort();
  return 0;
}
