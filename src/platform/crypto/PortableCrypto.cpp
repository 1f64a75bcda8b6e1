/*
 * Hashes bytes, derives keys and converts Base64, with no state kept between calls. A streaming
 * SHA-1 object is the base: the one-shot hash runs it once, while the keyed form holds two of them
 * that have already absorbed the key's pads. Key derivation copies that pair for each round
 * instead of hashing the key again. A hash object takes any number of updates and then a single
 * finish, which leaves its state spent. The Base64 functions share nothing with the hashing.
 */
#include "platform/crypto/PortableCrypto.hpp"

#include <cassert>
#include <cstring>

namespace platform::crypto::portable {
namespace {

// n must be 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit value.
// The callers use 1, 5 and 30.
std::uint32_t rotl(std::uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

// Streams bytes through SHA-1's 64-byte blocks.
class Sha1 {
 public:
  void update(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
      block_[fill_++] = b;
      // compress() sets fill_ back to 0, so between calls fill_ stays below 64 and the write above
      // cannot leave block_.
      if (fill_ == 64) compress();
    }
    length_ += bytes.size();
  }

  // Pads with 0x80, zeros up to byte 56 of a block and the bit length in 8 big-endian bytes, which
  // fills the last block exactly and so compresses it. For 3 bytes of input that is 3 + 1 + 52 + 8
  // = 64. For 60 bytes, fill_ is 61 after the 0x80, so the zeros finish that block and run on to
  // byte 56 of another.
  std::array<std::uint8_t, 20> finish() {
    // Must be taken before the padding goes in, since update() counts padding bytes into length_
    // as well.
    const std::uint64_t bits = length_ * 8;
    const std::uint8_t one = 0x80;
    update({&one, 1});
    const std::uint8_t zero = 0;
    while (fill_ != 56) update({&zero, 1});
    std::array<std::uint8_t, 8> tail{};
    for (int i = 0; i < 8; ++i)
      tail[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    update(tail);
    std::array<std::uint8_t, 20> digest{};
    for (std::size_t i = 0; i < 20; ++i)
      digest[i] = static_cast<std::uint8_t>(h_[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
  }

 private:
  void compress() {
    std::array<std::uint32_t, 80> w{};
    for (std::size_t i = 0; i < 16; ++i)
      w[i] = std::uint32_t{block_[4 * i]} << 24 | std::uint32_t{block_[4 * i + 1]} << 16 |
             std::uint32_t{block_[4 * i + 2]} << 8 | std::uint32_t{block_[4 * i + 3]};
    for (std::size_t i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
    for (std::size_t i = 0; i < 80; ++i) {
      std::uint32_t f = 0, k = 0;
      if (i < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999;
      } else if (i < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
      } else if (i < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
      }
      // The sums here and below rely on unsigned arithmetic wrapping modulo 2^32, as SHA-1 defines
      // them.
      const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
      e = d;
      d = c;
      c = rotl(b, 30);
      b = a;
      a = t;
    }
    // Adding to the old state instead of replacing it chains this block to the ones before it.
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
    fill_ = 0;
  }

  std::array<std::uint32_t, 5> h_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::array<std::uint8_t, 64> block_{};
  std::size_t fill_ = 0;
  std::uint64_t length_ = 0;
};

// HMAC with the key's pads worked out once, for PBKDF2's many rounds under one key.
class HmacSha1 {
 public:
  // A key over 64 bytes is replaced by its 20-byte hash; a shorter one is filled up with zeros.
  // Each pad is exactly one block, so both states end here with the pad compressed and fill_ at 0,
  // ready to be copied.
  explicit HmacSha1(std::span<const std::uint8_t> key) {
    std::array<std::uint8_t, 64> k{};
    if (key.size() > 64) {
      const auto hashed = sha1(key);
      std::memcpy(k.data(), hashed.data(), hashed.size());
    } else if (!key.empty()) {
      // An empty key may have a null data pointer, which memcpy must not be given; k then simply
      // stays zero.
      std::memcpy(k.data(), key.data(), key.size());
    }
    std::array<std::uint8_t, 64> pad{};
    for (std::size_t i = 0; i < 64; ++i) pad[i] = k[i] ^ 0x36;
    inner_.update(pad);
    for (std::size_t i = 0; i < 64; ++i) pad[i] = k[i] ^ 0x5c;
    outer_.update(pad);
    cleanse(k);
    cleanse(pad);
  }

  std::array<std::uint8_t, 20> mac(std::span<const std::uint8_t> a,
                                   std::span<const std::uint8_t> b = {}) const {
    // Works on copies, so that the prepared states stay as they were for the next call. The
    // message is a followed by b, which spares callers joining the two.
    Sha1 inner = inner_;
    inner.update(a);
    inner.update(b);
    const auto innerDigest = inner.finish();
    Sha1 outer = outer_;
    outer.update(innerDigest);
    return outer.finish();
  }

 private:
  Sha1 inner_;
  Sha1 outer_;
};

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::array<std::uint8_t, 20> sha1(std::span<const std::uint8_t> bytes) {
  Sha1 s;
  s.update(bytes);
  return s.finish();
}

std::array<std::uint8_t, 20> hmacSha1(std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> message) {
  return HmacSha1(key).mac(message);
}

std::vector<std::uint8_t> pbkdf2HmacSha1(std::string_view passphrase, std::span<const std::uint8_t> salt,
                                         int iterations, std::size_t length) {
  assert(iterations >= 1 && length >= 1);
  const HmacSha1 prf({reinterpret_cast<const std::uint8_t*>(passphrase.data()), passphrase.size()});
  std::vector<std::uint8_t> key;
  // With the full length reserved, the inserts below never reallocate and leave no partial key
  // behind in freed memory.
  key.reserve(length);
  // Block numbers start at 1, as the standard requires. For 32 bytes, block 1 gives 20 and block 2
  // the remaining 12.
  for (std::uint32_t block = 1; key.size() < length; ++block) {
    const std::array<std::uint8_t, 4> index{
        static_cast<std::uint8_t>(block >> 24), static_cast<std::uint8_t>(block >> 16),
        static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)};
    auto u = prf.mac(salt, index);
    auto t = u;
    // Starts at 1 because the MAC over salt and index was already the first iteration: 1000
    // iterations make 999 passes here.
    for (int i = 1; i < iterations; ++i) {
      u = prf.mac(u);
      for (std::size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
    }
    const std::size_t take = std::min(t.size(), length - key.size());
    key.insert(key.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(take));
    cleanse(u);
    cleanse(t);
  }
  return key;
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes become one 24-bit number, read out six bits at a time from the top: "Man" is
    // 0x4D616E, giving 19, 22, 5, 46 and so "TWFu".
    const std::uint32_t v = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6) text.push_back(kAlphabet[(v >> s) & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Absent bytes count as zero bits: "M" alone is 0x4D0000, giving 19 and 16, so "TQ==".
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= std::uint32_t{bytes[i + 1]} << 8;
    text.push_back(kAlphabet[(v >> 18) & 63]);
    text.push_back(kAlphabet[(v >> 12) & 63]);
    text.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    text.push_back('=');
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    std::uint32_t v = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      // Only the counted '=' at the very end are taken as zero bits. Anywhere else '=' reaches
      // base64Sextet, which returns -1, so "====" is refused.
      const bool pad = last && j >= 4 - padding;
      const int s = pad ? 0 : base64Sextet(text[at + j]);
      if (s < 0) return std::nullopt;
      v = v << 6 | static_cast<std::uint32_t>(s);
    }
    // The bits that fall into the padding must be zero, as the encoder writes them.
    if (last && padding == 2 && (v & 0xFFFF) != 0) return std::nullopt;
    // "TWE=" gives 0x4D6100 and passes; "TWF=" gives 0x4D6140 and is refused, so two texts cannot
    // decode to the same bytes.
    if (last && padding == 1 && (v & 0xFF) != 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(v >> 16));
    if (!last || padding < 2) bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    if (!last || padding < 1) bytes.push_back(static_cast<std::uint8_t>(v));
  }
  return bytes;
}

int base64Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

void cleanse(std::span<std::uint8_t> bytes) {
  volatile std::uint8_t* p = bytes.data();
  for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

}  // namespace platform::crypto::portable
