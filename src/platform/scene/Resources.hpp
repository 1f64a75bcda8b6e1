#pragma once
// Layout assets: JSON files under <assets>/Resources/, loaded by a path without extension
// ("New Folder/Level_3" reads "<assets>/Resources/New Folder/Level_3.json") and instantiated as a tree
// of scene objects. A node reads
//   { "name": "Area_Finish", "active": true, "layer": 0,
//     "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z],
//     "components": [ { "kind": "BoxCollider", ...properties... } ],
//     "children": [ ...nodes... ] }
// where everything but "name" is optional. Component kinds are registered by the layers that provide
// them (physics, render, UI) with a factory that adds and configures the component from its properties.
// A missing file, malformed JSON or a bad node writes one error line and instantiates nothing; an
// unknown component kind or properties its factory refuses write one error line and skip that component.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Result.hpp"

namespace platform {

class GameObject;
class Transform;
class World;

class ComponentKinds {
 public:
  // Adds and configures the component on the object; returns an error text when the properties are bad.
  using Factory = std::function<Result<void>(GameObject&, const nlohmann::json&)>;

  // The world's kinds: world.service<ComponentKinds>(), filled by each layer's register*Kinds(world).
  void add(std::string kind, Factory factory);
  const Factory* find(std::string_view kind) const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

class Resources {
 public:
  // The folder holding Resources/ (the program's --assets).
  static void setAssetsRoot(std::filesystem::path root);
  static const std::filesystem::path& assetsRoot();

  // Bounds on a layout from outside the code: JSON nesting (checked on the text before parsing) and
  // levels of objects (each child one more). The game's layouts nest 10 and 4 deep.
  static constexpr std::size_t kMaxJsonDepth = 256;
  static constexpr std::size_t kMaxObjectLevels = 64;

  // Reads (and caches) the layout's document; an error text when it is missing, unsafe, malformed or
  // nested over the bounds.
  static Result<std::shared_ptr<const nlohmann::json>> document(std::string_view path);
  // Parses and checks a layout's text as document() does (no cache); `origin` names it in errors.
  static Result<std::shared_ptr<const nlohmann::json>> parseDocument(std::string_view text,
                                                                     std::string_view origin);
  // Instantiates the layout under `parent` (nullptr = a root object); nullptr after an error line.
  static GameObject* instantiate(World& world, std::string_view path, Transform* parent = nullptr);
  // Instantiates an already parsed node tree (tests, tools); nullptr after an error line.
  static GameObject* instantiateNode(World& world, const nlohmann::json& node, Transform* parent,
                                     std::string_view origin);
  static void clearCache();

  // Reads a JSON array of 3 numbers; nullopt when absent, an error text when malformed.
  static Result<std::optional<glm::vec3>> readVec3(const nlohmann::json& node, std::string_view key);
};

}  // namespace platform
