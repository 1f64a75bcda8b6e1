// Which addresses a web request may name; the same on every platform.
#include "platform/net/WebRequest.hpp"

#include <algorithm>
#include <cctype>

namespace platform::net {
namespace {

// The length test comes first because std::equal reads prefix.size() characters of `text`, which a
// shorter text does not have.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           // std::tolower is undefined for negative values, which bytes above 0x7F would be where
           // char is signed.
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

bool isRequestableAddress(std::string_view url, bool allowFile) {
  if (std::any_of(url.begin(), url.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }))
    return false;
  for (std::string_view scheme : {"http://", "https://", "file://"}) {
    if (scheme == "file://" && !allowFile) continue;
    if (startsWithNoCase(url, scheme) && url.size() > scheme.size()) return true;
  }
  return false;
}

}  // namespace platform::net
