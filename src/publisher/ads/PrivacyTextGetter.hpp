#pragma once
// Reads the publisher's user-content text into `privacy_Content` when asked (bound in the scene), and
// off Android also loads the splash picture into G_loadingsplash, keeping the sprite. Missing or
// undecryptable files write one log line and change nothing. Main thread only.
#include <memory>
#include <string>

#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform {
class Sprite;
}

namespace ads {

class PrivacyTextGetter : public platform::Behaviour {
 public:
  static inline std::string privacy_Content;  // the decrypted text, empty until read

  std::string filePath;
  std::string imagePath;
  platform::Ref<platform::GameObject> G_loadingsplash;
  std::shared_ptr<const platform::Sprite> tempaddsprite;  // the last splash picture made

  void onloadprivacycontent();

 private:
  platform::Routine RequestText(std::string address);
};

}  // namespace ads
