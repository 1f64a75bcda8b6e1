// Ad-configuration documents: any plain text is read as a document or refused with one line, with and
// without an earlier document to fall back on, through every document type.
#include <string>
#include <string_view>

#include "platform/core/Log.hpp"
#include "platform/core/Random.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (platform::log::setStderr(false), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  publisher::QuorvaneAds ads;
  ads.android = true;
  ads.installedAppQuery = [](const std::string& package) { return package.size() % 2 == 0; };
  (void)ads.temp_parsingxml(text);
  (void)ads.temp_parsingxml(
      "<R><IDs NativePopupCount='1' Package1='h://x/p.a.png' DN='d' UR='u' AUR='a'/></R>");
  ads.isadIDS_loadcounter = 2;
  (void)ads.setDataObj(text);
  platform::Random random;
  (void)ads.getaddsurlpackage(random);
  return 0;
}
