#pragma once
// Inside the input layer only: the names the game and the automation script use for keys ("a", "space",
// "left shift", "f1", ...), each with the SDL key code it stands for. A key's index in keyNames() is
// its slot in Input's held/down/up tables; the table is built once and never changes.

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

struct KeyName {
  const char* name;
  std::int32_t code;  // SDL_Keycode
};

const std::vector<KeyName>& keyNames();
// The index of the key called `name`, or -1.
int findKey(std::string_view name);
// The index of the key with SDL key code `code`, or -1 for a key the game has no name for.
int keyFromSdl(std::int32_t code);

}  // namespace platform
