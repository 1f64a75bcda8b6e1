// make-icon: writes the game's application icon as a PNG.
//   make-icon SIZE OUTPUT.png
// Exit 0 when written, 1 when the file cannot be written, 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "IconArt.hpp"
#include "platform/files/Files.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-icon SIZE OUTPUT.png\n");
    return 2;
  }
  char* end = nullptr;
  const long size = std::strtol(argv[1], &end, 10);
  if (*end != '\0' || size < 16 || size > 1024) {
    std::fprintf(stderr, "make-icon: SIZE must be a number from 16 to 1024\n");
    return 2;
  }
  const std::vector<std::uint8_t> png = platform::encodePng(icon::drawIcon(static_cast<int>(size)));
  const std::string bytes(png.begin(), png.end());
  if (!platform::files::writeWholeFileAtomic(argv[2], bytes)) {
    std::fprintf(stderr, "make-icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
