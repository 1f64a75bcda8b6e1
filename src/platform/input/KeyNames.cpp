/*
 * Pairs key names with SDL key codes in one table and searches it both ways. findKey goes from a
 * name to a position and keyFromSdl from a code to a position, so an SDL event and a name used by
 * the game meet at the same number. Both scan from the front and stop at the first match.
 */
#include "platform/input/KeyNames.hpp"

#include <SDL.h>

namespace platform {

// SDL key codes follow the user's keyboard layout, so "a" is the key that types an a.
const std::vector<KeyName>& keyNames() {
  // The lambda runs on the first call only; later calls return the same vector, so references to
  // it stay valid.
  static const std::vector<KeyName> table = [] {
    std::vector<KeyName> t;
    static const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    // SDL's letter codes are consecutive, as in ASCII: i = 2 pairs "c" with SDLK_a + 2, which is
    // SDLK_c.
    for (int i = 0; i < 26; ++i) t.push_back({letters[i], SDLK_a + i});
    static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int i = 0; i < 10; ++i) t.push_back({digits[i], SDLK_0 + i});
    static const char* functions[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                      "f7", "f8", "f9", "f10", "f11", "f12"};
    // Matched to the names by position, so both arrays must keep the same order.
    static const SDL_Keycode functionCodes[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                                SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};
    for (int i = 0; i < 12; ++i) t.push_back({functions[i], functionCodes[i]});
    const KeyName others[] = {
        {"space", SDLK_SPACE},
        {"return", SDLK_RETURN},
        {"escape", SDLK_ESCAPE},
        {"back", SDLK_AC_BACK},  // a phone's or a remote's Back key
        {"tab", SDLK_TAB},
        {"backspace", SDLK_BACKSPACE},
        {"delete", SDLK_DELETE},
        {"up", SDLK_UP},
        {"down", SDLK_DOWN},
        {"left", SDLK_LEFT},
        {"right", SDLK_RIGHT},
        {"left shift", SDLK_LSHIFT},
        {"right shift", SDLK_RSHIFT},
        {"left ctrl", SDLK_LCTRL},
        {"right ctrl", SDLK_RCTRL},
        {"left alt", SDLK_LALT},
        {"right alt", SDLK_RALT},
        {"insert", SDLK_INSERT},
        {"home", SDLK_HOME},
        {"end", SDLK_END},
        {"page up", SDLK_PAGEUP},
        {"page down", SDLK_PAGEDOWN},
        {"enter", SDLK_KP_ENTER},
        {"-", SDLK_MINUS},
        {"=", SDLK_EQUALS},
        {"[", SDLK_LEFTBRACKET},
        {"]", SDLK_RIGHTBRACKET},
        {";", SDLK_SEMICOLON},
        {"'", SDLK_QUOTE},
        {",", SDLK_COMMA},
        {".", SDLK_PERIOD},
        {"/", SDLK_SLASH},
        {"\\", SDLK_BACKSLASH},
        {"`", SDLK_BACKQUOTE},
    };
    // These follow 26 letters, 10 digits and 12 function keys, so "space" gets index 48.
    for (const auto& k : others) t.push_back(k);
    return t;
  }();
  return table;
}

// The match is exact and case-sensitive: "a" gives 0, "A" gives -1.
int findKey(std::string_view name) {
  const auto& table = keyNames();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (name == table[i].name) return static_cast<int>(i);
  return -1;
}

// Caps Lock, for one, has no entry and gives -1.
int keyFromSdl(std::int32_t code) {
  const auto& table = keyNames();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].code == code) return static_cast<int>(i);
  return -1;
}

}  // namespace platform
