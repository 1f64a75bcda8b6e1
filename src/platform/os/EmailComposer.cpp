/*
 * Builds a mailto: link for product feedback and passes it to the link opener. sendEmail logs a
 * line, lets feedbackLink assemble recipient, subject and body, and returns the opener's answer.
 * Each text goes through percentEncode, so the link's own separators stay distinct from characters
 * in the texts. No state is kept between calls.
 */
#include "platform/os/EmailComposer.hpp"

#include <string>

#include "platform/core/Log.hpp"
#include "platform/os/Os.hpp"

namespace platform::os {

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 0x7F as well.
    const auto b = static_cast<unsigned char>(c);
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                            b == '-' || b == '.' || b == '_' || b == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      // High half first: a space (0x20) becomes %20, and a UTF-8 "é" (0xC3 0xA9) becomes %C3%A9.
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

std::string EmailComposer::feedbackLink(std::string_view productName, std::string_view packageName,
                                        std::string_view version, std::string_view recipient) {
  // The address keeps its "@"; everything else of it is encoded like the other texts.
  std::string to;
  for (const char c : recipient) to += c == '@' ? std::string("@") : percentEncode(std::string_view(&c, 1));
  const std::string subject = std::string(productName) + " feedback (version " + std::string(version) + ")";
  const std::string body = "Product: " + std::string(productName) + "\nPackage: " + std::string(packageName) +
                           "\nVersion: " + std::string(version) + "\n\n";
  // Only the encoded texts vary; a "&" in a product name becomes %26 and cannot start a new field,
  // and the body's line breaks become %0A.
  return "mailto:" + to + "?subject=" + percentEncode(subject) + "&body=" + percentEncode(body);
}

bool EmailComposer::sendEmail(std::string_view productName, std::string_view packageName,
                              std::string_view version, std::string_view recipient) {
  log::info("Feedback mail: composing to " + std::string(recipient) + " about " + std::string(productName) +
            " " + std::string(version));
  return openLink(feedbackLink(productName, packageName, version, recipient));
}

}  // namespace platform::os
