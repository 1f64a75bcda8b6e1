#pragma once
// Puts the publisher's user-content text (<game id>UserContent.txt, encrypted) into the privacy labels.
// The text is read and decrypted at most once per process and kept in `result`: in the start-up scene
// only while consent is not yet stored, elsewhere on the first start of any such script; a later script
// shows the kept text without reading the file again. A text that cannot be read or decrypted leaves the
// labels as laid out (one log line). Main thread only.
#include <string>
#include <vector>

#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform::ui {
class Label;
}

namespace ads {

class Privacy_PolicyUIText : public platform::Behaviour {
 public:
  static inline std::string result;  // the decrypted text, empty until read
  static inline bool check = false;  // the text was requested in this process

  std::vector<platform::Ref<platform::ui::Label>> privacyUI;
  std::string filePath;  // location of the text, once requested

  void start() override;
  // Bound in the scene; writes "PrivacyEnd".
  void PrivacyEnd();

 private:
  void showResult();
  void takeText(const std::string& cipherText);
  platform::Routine RequestText(std::string address);
};

}  // namespace ads
