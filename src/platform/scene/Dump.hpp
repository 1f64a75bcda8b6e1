#pragma once
// The scene part of the program's --dump document: the active scene and every live object with its
// path of names, active flag, enabled scripts and what each component describes of itself.
#include <nlohmann/json.hpp>

namespace platform {

class World;
class GameObject;

nlohmann::json dumpScene(const World& world);
// "Root/Child/Grandchild".
std::string objectPath(const GameObject& object);

}  // namespace platform
