#pragma once
// The desktop's feedback e-mail composer: it builds a mailto: link to the recipient with a subject
// naming the product and its version and a body naming the package, every text percent-encoded
// (RFC 3986 unreserved characters kept, everything else as %XX of its UTF-8 bytes), and hands it to
// the link opener (Os.hpp), which opens the desktop's mail program. Writes one line saying what it
// composes. Nothing is returned; a refused link writes the opener's error line. One per world
// (world.service<EmailComposer>()). Main thread only.
#include <string>
#include <string_view>

namespace platform::os {

// Every byte that is not an ASCII letter, digit or one of "-._~" as %XX (upper-case hex).
std::string percentEncode(std::string_view text);

class EmailComposer {
 public:
  // The link sendEmail opens.
  static std::string feedbackLink(std::string_view productName, std::string_view packageName,
                                  std::string_view version, std::string_view recipient);
  // Returns whether the link was handed to a mail program (never headless).
  bool sendEmail(std::string_view productName, std::string_view packageName, std::string_view version,
                 std::string_view recipient);
};

}  // namespace platform::os
